"""lumra: ray casting of int16 CT volumes, magnification of pictures and cutting.

A volume is an int16 array of shape (nz, ny, nx), C-contiguous (sample [z, y, x]). At zero
angles rays run along +y, picture columns follow x and picture rows follow z. Angles given
to the low-level calls are in radians; `render` takes degrees as the program does. Pictures
of the renderers are uint8 arrays (height, width, 4) of blue, green, red and a fourth byte the
renderers never write.
"""

import math

import numpy as np

from ._library import check_array, check_distinct, check_float, check_int, library_lock, lumra, output_array

__all__ = ["VIEW_ENTRIES", "view_parameters", "colour_ramp", "depth_render", "photo_real_render", "magnify",
           "cut_region", "cut_depth", "restore", "render"]

VIEW_ENTRIES = 103  # light slopes at 0..9, zoom at 100, pan at 101 and 102
# The program's single-precision pi, which its angles are converted with.
_PI = np.float32(4.0) * np.arctan(np.float32(1.0), dtype=np.float32)


def _radians(degrees):
    return float(np.float32(degrees) * _PI / np.float32(180.0))


def _slope(degrees):
    # The angle is formed in single precision, its tangent in double and kept single.
    return float(np.float32(math.tan(_radians(degrees))))


def view_parameters(lights=((5.0, -15.0),), zoom=1.0, pan=(0.0, 0.0)):
    """The float32 view array: up to five lights given as (horizontal, vertical) angles in
    degrees (their tangents are the slopes the renderers read), the zoom (1 to 3; the array
    holds 1 / zoom) and the pan in volume samples."""
    if not 1 <= len(lights) <= 5:
        raise ValueError("lights must hold one to five (horizontal, vertical) angle pairs")
    view = np.zeros(VIEW_ENTRIES, dtype=np.float32)
    for index, light in enumerate(lights):
        if len(light) != 2:
            raise ValueError("light %d must be a (horizontal, vertical) pair of angles" % index)
        view[2 * index] = _slope(check_float(light[0], "light angle", -89.0, 89.0))
        view[2 * index + 1] = _slope(check_float(light[1], "light angle", -89.0, 89.0))
    view[100] = np.float32(1.0) / np.float32(check_float(zoom, "zoom", 1.0, 3.0))
    view[101] = check_float(pan[0], "pan")
    view[102] = check_float(pan[1], "pan")
    return view


def colour_ramp(red=150.0, green=70.0, blue=0.0, factor=0.5):
    """The (3, 256) float32 colour ramp the program makes from its tint: channel value
    tint + (255 - tint) * (i / 255) ** factor, rounded to the nearest integer (ties to even)."""
    tint = [check_float(v, n, 0.0, 255.0) for v, n in ((red, "red"), (green, "green"), (blue, "blue"))]
    factor = check_float(factor, "factor", above=0.0)
    g = np.power(np.arange(256, dtype=np.float64) / 255.0, factor).astype(np.float32)
    ramp = np.empty((3, 256), dtype=np.float32)
    ramp[0] = np.float32(tint[0]) + (np.float32(255.0) - np.float32(tint[0])) * g
    ramp[1] = np.float32(tint[1]) + g * (np.float32(255.0) - np.float32(tint[1]))
    ramp[2] = np.float32(tint[2]) + g * (np.float32(255.0) - np.float32(tint[2]))
    return np.rint(ramp)


def _volume(volume, name="volume", writable=False):
    check_array(volume, name, np.int16, ndim=3, writable=writable)
    if min(volume.shape) < 2:
        raise ValueError("%s must be at least 2 samples along each axis, not %s" % (name, volume.shape))
    return volume.shape[::-1]  # nx, ny, nz


def _renderer_arguments(volume, colours, width, height, low, high, angles, view, ambient, material, workers):
    nx, ny, nz = _volume(volume)
    check_array(colours, "colours", np.float32, (3, 256))
    width = check_int(width, "width", 2, 16384)
    height = check_int(height, "height", 2, 16384)
    low = check_float(low, "low")
    high = check_float(high, "high", above=low)
    if len(angles) != 3:
        raise ValueError("angles must be (a1, a2, a3) in radians")
    a1, a2, a3 = (check_float(a, "angle") for a in angles)
    check_array(view, "view", np.float32, ndim=1)
    if view.size < VIEW_ENTRIES:
        raise ValueError("view must hold at least %d floats, not %d" % (VIEW_ENTRIES, view.size))
    if not np.isfinite(view[:VIEW_ENTRIES]).all() or view[100] <= 0:
        raise ValueError("view must be finite with a positive zoom entry (view[100])")
    ambient = check_float(ambient, "ambient", 0.0, 1.0)
    check_array(material, "material", np.float32, (3,))
    if not np.isfinite(material).all():
        raise ValueError("material must be finite")
    workers = check_int(workers, "workers", 1, 256)
    return nx, ny, nz, width, height, low, high, a1, a2, a3, ambient, workers


def depth_render(volume, colours, width, height, low, high, angles, view, ambient, material, workers=8,
                 picture=None):
    """The depth ray caster with one light (vr3dz1ms): opacity rises from `low` to `high` (CT
    numbers), colours from the (3, 256) ramp, shading by the gradient with view[0:2] as the
    light, ambient fraction and material (exponent, diffuse, specular). Rows from
    workers * (height // workers) on are not written. Returns the (height, width, 4) picture
    (new and zero by default)."""
    nx, ny, nz, width, height, low, high, a1, a2, a3, ambient, workers = _renderer_arguments(
        volume, colours, width, height, low, high, angles, view, ambient, material, workers)
    picture = output_array(picture, "picture", np.uint8, (height, width, 4))
    check_distinct(("picture", picture), ("volume", volume))
    lumra.vr3dz1ms(picture, volume, colours, nx, ny, nz, width, height, low, high, a1, a2, a3, view, ambient,
                   material, workers)
    return picture


def photo_real_render(volume, colours, width, height, low, high, angles, view, ambient, material, map_side=200,
                      workers=8, picture=None):
    """The photo-real pair: the light volume of the five lights in view[0:10] is built
    (vr3dsdms, map side `map_side`), then the picture is cast lit through it (vr3dzxms), which
    frees it. Returns the (height, width, 4) picture."""
    nx, ny, nz, width, height, low, high, a1, a2, a3, ambient, workers = _renderer_arguments(
        volume, colours, width, height, low, high, angles, view, ambient, material, workers)
    map_side = check_int(map_side, "map_side", 2, 512)  # the light volume takes map_side^2 KiB
    picture = output_array(picture, "picture", np.uint8, (height, width, 4))
    check_distinct(("picture", picture), ("volume", volume))
    with library_lock:  # the light volume lives in the library between the two calls
        lumra.vr3dsdms(picture, volume, nx, ny, nz, width, height, map_side, low, high, a1, a2, a3, view, workers)
        lumra.vr3dzxms(picture, volume, colours, nx, ny, nz, width, height, map_side, low, high, a1, a2, a3, view,
                       ambient, material, workers)
    return picture


def magnify(picture, width, height, out=None):
    """A (h, w, 4) uint8 picture resized to (height, width, 4) with Catmull-Rom bicubic
    interpolation (ucharcubicmag); the fourth byte is neither read nor written."""
    check_array(picture, "picture", np.uint8, (None, None, 4))
    source_height, source_width = picture.shape[:2]
    if source_width < 1 or source_height < 1:
        raise ValueError("picture must not be empty")
    width = check_int(width, "width", 2, 16384)
    height = check_int(height, "height", 2, 16384)
    out = output_array(out, "out", np.uint8, (height, width, 4))
    check_distinct(("out", out), ("picture", picture))
    lumra.ucharcubicmag(out, picture, width, height, source_width, source_height)
    return out


def cut_region(volume, angles, u_range, v_range):
    """Sets to -1000 (air), in place, every sample whose projection on the view plane of the
    angles (radians) falls in u_range x v_range (volume units about the centre) (cutroi).
    Returns the volume."""
    nx, ny, nz = _volume(volume, writable=True)
    a1, a2, a3 = (check_float(a, "angle") for a in angles)
    u_min, u_max = (check_float(u, "u_range") for u in u_range)
    v_min, v_max = (check_float(v, "v_range") for v in v_range)
    lumra.cutroi(volume, nx, ny, nz, a1, a2, a3, u_min, v_min, u_max, v_max)
    return volume


def cut_depth(volume, angles, depth):
    """Removes, in place, everything in front of the view-aligned plane at `depth` (volume
    steps along the view, as the ray depth counts them), with a soft transition over three
    steps (cut3dexec, 4 threads). Rows y from 4 * (ny // 4) on are left as they are. Returns
    the volume."""
    nx, ny, nz = _volume(volume, writable=True)
    a1, a2, a3 = (check_float(a, "angle") for a in angles)
    depth = check_int(depth, "depth", -32768, 32767)
    with library_lock:  # the depth map is held by the library during the call
        lumra.cut3dexec(volume, nx, ny, nz, a1, a2, a3, depth)
    return volume


def restore(volume, saved):
    """Copies `saved` back over `volume` (cut3drestore); both of one shape. Returns volume."""
    nx, ny, nz = _volume(volume, writable=True)
    check_array(saved, "saved", np.int16, volume.shape)
    check_distinct(("volume", volume), ("saved", saved))
    lumra.cut3drestore(volume, saved, nx, ny, nz)
    return volume


def render(volume, spin=0.0, tilt=0.0, ramp=None, rotation=0.0, low=150.0, high=400.0, size=512, light=(5.0, -15.0),
           ambient=0.7, material=(60.0, 0.95, 0.5), zoom=1.0, pan=(0.0, 0.0), photo_real=False, spread=(30.0, 30.0),
           aspect=1.0, workers=8):
    """The volume rendered as the program's "VR" does, as an RGB picture.

    `spin`, `tilt` and `rotation` are the view angles in degrees; `ramp` is the (3, 256) colour
    ramp (default `colour_ramp()`, the program's); `low` and `high` the CT numbers where opacity
    starts and becomes full; `light` the main light's angles in degrees; `ambient` the shade
    fraction (the depth renderer gets half of it, as in the program); `material` the specular
    exponent, diffuse and specular weights. `size` is the picture's width or (width, height);
    the height defaults to the width scaled by nz * aspect / nx so the picture keeps the volume's
    shape (`aspect`: slice spacing over pixel spacing, `Series.aspect`), rounded to a multiple
    of `workers`. `photo_real` adds four lights spread by `spread`
    degrees around the main one and casts shadows. Returns a (height, width, 3) uint8 RGB array.
    """
    nx, ny, nz = _volume(volume)
    if isinstance(size, (tuple, list)):
        width, height = size
    else:
        width = size
        aspect = check_float(aspect, "aspect", above=0.0)
        workers = check_int(workers, "workers", 1, 256)
        height = max(workers, int(round(check_int(size, "size", 2, 16384) * nz * aspect / nx / workers)) * workers)
    colours = colour_ramp() if ramp is None else ramp
    ambient = check_float(ambient, "ambient", 0.0, 1.0)
    angles = (_radians(check_float(spin, "spin")), _radians(check_float(tilt, "tilt")),
              _radians(check_float(rotation, "rotation")))
    material = np.asarray(material, dtype=np.float32)
    if photo_real:
        h, w = check_float(spread[0], "spread") / 2.0, check_float(spread[1], "spread") / 2.0
        lights = [light] + [(light[0] + dx, light[1] + dy) for dx, dy in ((-h, -w), (h, -w), (-h, w), (h, w))]
        view = view_parameters(lights, zoom, pan)
        picture = photo_real_render(volume, colours, width, height, low, high, angles, view, ambient, material,
                                    workers=workers)
    else:
        view = view_parameters([light], zoom, pan)
        picture = depth_render(volume, colours, width, height, low, high, angles, view,
                               float(np.float32(ambient) / np.float32(2.0)), material, workers=workers)
    return picture[:, :, 2::-1].copy()  # blue, green, red -> red, green, blue
