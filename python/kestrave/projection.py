"""Projection tools of tessik: forward and back projection of slices, flat-panel logarithm and
smoothing along z. Angles are in radians; a point (x, y) about the image centre projects onto
detector coordinate x cos(angle) + y sin(angle)."""

import numpy as np

from ._library import check_array, check_distinct, check_float, check_int, output_array, tessik

__all__ = ["SINOGRAM_BINS", "forward_project", "sinogram", "forward_project_big", "back_project", "flat_panel_log",
           "smooth_along_z", "streak_project", "streak_map", "streak_blend"]

SLICE = (512, 512)
SINOGRAM_BINS = 2050


def forward_project(slice_, views, view, sinogram_=None):
    """Row `view` of a sinogram of `views` rows of 2050 float32 bins (fpj): the row is cleared,
    then the slice's parallel projection at angle view * 3.141592 / views is added (bins 0..511,
    centre on bin 256). Returns the (views, 2050) sinogram (new by default)."""
    check_array(slice_, "slice", np.int16, SLICE)
    views = check_int(views, "views", 1, 32767)
    view = check_int(view, "view", 0, views - 1)
    sinogram_ = output_array(sinogram_, "sinogram", np.float32, (views, SINOGRAM_BINS))
    tessik.fpj(sinogram_, slice_, views, view)
    return sinogram_


def sinogram(slice_, views):
    """All `views` rows of the slice's sinogram, (views, 2050) float32."""
    result = output_array(None, "sinogram", np.float32, (check_int(views, "views", 1, 32767), SINOGRAM_BINS))
    for view in range(views):
        forward_project(slice_, views, view, result)
    return result


def forward_project_big(image, angle, projection=None):
    """Adds the 1024-bin projection of a (2048, 2048) int16 image at `angle` into
    projection[512:1536] of a 2050-float32 projection (fpjbig; nearest sampling, bins 2 pixels
    wide). Returns the projection (new and zero by default)."""
    check_array(image, "image", np.int16, (2048, 2048))
    angle = check_float(angle, "angle")
    projection = output_array(projection, "projection", np.float32, (SINOGRAM_BINS,))
    tessik.fpjbig(projection, image, angle)
    return projection


def back_project(projection, angle, weight=1.0, image=None):
    """Adds the back projection of one 2050-bin projection (bin 1024 on the centre, half-pixel
    bins), times `weight`, into a (512, 512) float32 image (bpj). Returns the image (new and
    zero by default)."""
    check_array(projection, "projection", np.float32, (SINOGRAM_BINS,))
    angle = check_float(angle, "angle")
    weight = check_float(weight, "weight")
    image = output_array(image, "image", np.float32, SLICE)
    check_distinct(("image", image), ("projection", projection))
    tessik.bpj(image, projection, angle, weight)
    return image


def flat_panel_log(data, dark, gain, air):
    """Converts detector counts in place to line integrals, 5000 per decade of attenuation,
    limited to 0..32000, on 4 threads (fpdlogms): q = (data - dark) * gain / 4096 / air,
    data = trunc(-5000 log10 q). Rows from 4 * (height // 4) on are left as they are.
    `data`, `dark` and `gain` are int16 arrays of one shape (height, width). Returns `data`."""
    check_array(data, "data", np.int16, ndim=2, writable=True)
    check_array(dark, "dark", np.int16, data.shape)
    check_array(gain, "gain", np.int16, data.shape)
    air = check_float(air, "air", above=0.0)
    check_distinct(("data", data), ("dark", dark), ("gain", gain))
    height, width = data.shape
    tessik.fpdlogms(data, dark, gain, air, width, height)
    return data


def smooth_along_z(volume, a, out=None):
    """Gaussian smoothing along z of a volume (nz, 512, 512) with weights exp(-(k-a)^2 /
    (0.6 a)^2) over 2a + 1 slices, the first and last slices repeated beyond the ends (ctzwait).
    Returns the smoothed volume (new by default)."""
    check_array(volume, "volume", np.int16, (None, 512, 512))
    nz = check_int(volume.shape[0], "volume slices", 1, 8191)
    a = check_int(a, "a", 1, 32767)
    out = output_array(out, "out", np.int16, volume.shape)
    check_distinct(("out", out), ("volume", volume))
    tessik.ctzwait(out, volume, a, nz)
    return out


# ---- streak tools: a half-resolution projection, a weight map built from it over many angles,
# and a blend of two slices under projection and map. Projections hold 512 float32 values in
# half-resolution pixels, element 256 on the centre; the map is (256, 256) int16.

def streak_project(slice_, angle):
    """The slice's half-resolution image (every second pixel of every second row) and its
    projection at `angle` (strkfpj). Returns (projection, half, largest value of
    projection[60:450] and 0)."""
    check_array(slice_, "slice", np.int16, SLICE)
    angle = check_float(angle, "angle")
    projection = np.zeros(512, np.float32)
    half = np.zeros((256, 256), np.int16)
    largest = np.zeros(1, np.float32)
    tessik.strkfpj(projection, slice_, half, largest, angle)
    return projection, half, float(largest[0])


def _window(high, low):
    high, low = check_float(high, "high"), check_float(low, "low")
    if high == low:
        raise ValueError("high and low must differ, both are %g" % high)
    return high, low


def streak_map(projection, high, low, angle, map_=None):
    """Adds the back projection of the projection, normalised to 0..1 between low and high and
    scaled by 100, into the (256, 256) int16 weight map (strkrmap). Returns (map, its largest
    value after the call, at least 0)."""
    check_array(projection, "projection", np.float32, (512,))
    high, low = _window(high, low)
    angle = check_float(angle, "angle")
    map_ = output_array(map_, "map", np.int16, (256, 256))
    check_distinct(("map", map_), ("projection", projection))
    largest = np.zeros(1, np.float32)
    tessik.strkrmap(map_, projection, high, low, largest, angle)
    return map_, float(largest[0])


def streak_blend(slice_, other, map_, projection, high, low, map_high, map_fraction, floor, angle):
    """Blends `other` into `slice_` in place (strkwaitsum, 4 threads): the weight is the
    projection normalised between low and high, reduced where the map is high (between
    map_high * map_fraction and map_high) to `floor` times itself. Column 511 is left as it is.
    Returns `slice_`."""
    check_array(slice_, "slice", np.int16, SLICE, writable=True)
    check_array(other, "other", np.int16, SLICE)
    check_array(map_, "map", np.int16, (256, 256))
    check_array(projection, "projection", np.float32, (512,))
    high, low = _window(high, low)
    map_high = check_float(map_high, "map_high")
    map_fraction = check_float(map_fraction, "map_fraction")
    if map_high - map_high * map_fraction == 0:
        raise ValueError("map_high %g and map_fraction %g leave no range for the map" % (map_high, map_fraction))
    floor = check_float(floor, "floor")
    angle = check_float(angle, "angle")
    check_distinct(("slice", slice_), ("other", other), ("map", map_), ("projection", projection))
    tessik.strkwaitsum(slice_, other, map_, projection, high, low, map_high, map_fraction, floor, angle)
    return slice_
