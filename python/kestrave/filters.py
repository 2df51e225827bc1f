"""Edge-preserving filters of tessik on 16-bit CT slices and volumes.

Slices are numpy int16 arrays of shape (512, 512), row-major (element [y, x]); volumes are
int16 arrays of shape (nz, 512, 512), slice z at volume[z]. The guide of a joint bilateral
filter has the layout of the source and decides the range weights; by default it is the
source itself (the ordinary bilateral filter). Pixels a filter does not write (its border)
keep the source's values in a new output, or what `out` held.
"""

import numpy as np

from ._library import check_array, check_distinct, check_float, check_int, output_array, tessik

__all__ = ["bilateral", "bilateral_radius", "bilateral_image", "bilateral_volume_slice", "bilateral_volume_region",
           "non_local_means", "non_local_means_volume_slice", "median3", "circle_fade"]

SLICE = (512, 512)


def _slice_pair(source, guide, out):
    check_array(source, "source", np.int16, SLICE)
    guide = source if guide is None else check_array(guide, "guide", np.int16, SLICE)
    out = output_array(out, "out", np.int16, SLICE, initial=source)
    check_distinct(("out", out), ("source", source), ("guide", guide))
    return guide, out


def bilateral(source, sigma_range, sigma_x, sigma_y, guide=None, out=None):
    """Joint bilateral filter of a slice with separate spatial scales (bilate2dct).

    Weights are exp(-d^2/sigma^2); the radius along x is 1 + trunc(1.4306 * sigma_x) (0 for
    sigma_x = 0, which filters along y only), likewise along y. The window may hold at most 256
    weights. The border of the radii is not written. Returns `out` (new by default)."""
    sigma_range = check_float(sigma_range, "sigma_range", above=0.0)
    sigma_x = check_float(sigma_x, "sigma_x", low=0.0)
    sigma_y = check_float(sigma_y, "sigma_y", low=0.0)
    # The radii as the library derives them from the single-precision scales.
    radius_x = 1 + int(1.430615164520744 * float(np.float32(sigma_x))) if sigma_x > 0 else 0
    radius_y = 1 + int(1.430615164520744 * float(np.float32(sigma_y))) if sigma_y > 0 else 0
    if (2 * radius_x + 1) * (2 * radius_y + 1) > 256:
        raise ValueError("sigma_x %g and sigma_y %g give a window of more than 256 weights" % (sigma_x, sigma_y))
    guide, out = _slice_pair(source, guide, out)
    tessik.bilate2dct(source, guide, out, sigma_range, sigma_x, sigma_y)
    return out


def bilateral_radius(source, sigma_range, radius, sigma_spatial, guide=None, out=None):
    """Joint bilateral filter of a slice with a given radius and one spatial scale
    (bilate2dcts); (2 radius + 1)^2 must not exceed 256. The border of width `radius` is not
    written. Returns `out`."""
    sigma_range = check_float(sigma_range, "sigma_range", above=0.0)
    radius = check_int(radius, "radius", 0, 7)
    sigma_spatial = check_float(sigma_spatial, "sigma_spatial", above=0.0)
    guide, out = _slice_pair(source, guide, out)
    tessik.bilate2dcts(source, guide, out, sigma_range, radius, sigma_spatial)
    return out


def bilateral_image(image, sigma_range, radius, sigma_spatial, guide=None, out=None):
    """Joint bilateral filter of an int16 image of any shape (height, width) with replicated
    edges, on 4 threads (bilate2dms). Every pixel is written. Returns `out`."""
    check_array(image, "image", np.int16, ndim=2)
    height, width = image.shape
    if height < 1 or width < 1:
        raise ValueError("image must not be empty, not %s" % (image.shape,))
    sigma_range = check_float(sigma_range, "sigma_range", above=0.0)
    radius = check_int(radius, "radius", 0, 255)
    sigma_spatial = check_float(sigma_spatial, "sigma_spatial", above=0.0)
    guide = image if guide is None else check_array(guide, "guide", np.int16, image.shape)
    out = output_array(out, "out", np.int16, image.shape)
    check_distinct(("out", out), ("image", image), ("guide", guide))
    tessik.bilate2dms(image, guide, out, width, height, sigma_range, radius, sigma_spatial)
    return out


def _volume_pair(volume, guide):
    check_array(volume, "volume", np.int16, (None, 512, 512))
    if volume.shape[0] < 1:
        raise ValueError("volume must hold at least one slice")
    guide = volume if guide is None else check_array(guide, "guide", np.int16, volume.shape)
    return guide


def bilateral_volume_slice(volume, z, sigma_range, radius_xy, sigma_spatial, radius_z, sigma_z, guide=None,
                           out=None, threads=True):
    """Slice z of the 3-D joint bilateral filter of a volume (nz, 512, 512) with every edge
    replicated (bilate3dctms on 8 threads, or bilate3dcti on the calling thread; the results
    are identical). Returns the (512, 512) slice `out`."""
    guide = _volume_pair(volume, guide)
    nz = check_int(volume.shape[0], "volume slices", 1, 32767)
    z = check_int(z, "z", 0, nz - 1)
    sigma_range = check_float(sigma_range, "sigma_range", above=0.0)
    radius_xy = check_int(radius_xy, "radius_xy", 0, 255)
    sigma_spatial = check_float(sigma_spatial, "sigma_spatial", above=0.0)
    radius_z = check_int(radius_z, "radius_z", 0, 255)
    sigma_z = check_float(sigma_z, "sigma_z", above=0.0)
    out = output_array(out, "out", np.int16, SLICE)
    check_distinct(("out", out), ("volume", volume), ("guide", guide))
    call = tessik.bilate3dctms if threads else tessik.bilate3dcti
    call(volume, guide, out, nz, sigma_range, radius_xy, sigma_spatial, radius_z, sigma_z, z)
    return out


def bilateral_volume_region(volume, z, rectangle, sigma_range, sigma_spatial, radius_xy, radius_z, guide=None,
                            out=None):
    """Slice z of the 3-D joint bilateral filter inside rectangle (x0, x1, y0, y1), inclusive,
    without edge handling (bilate3dct; sigma_z = 0.6 radius_z). The window must stay inside
    the volume: x0 - radius_xy >= 0, x1 + radius_xy <= 511 (likewise y) and z +- radius_z
    inside the slices. Pixels outside the rectangle shrunk by radius_xy are not written."""
    guide = _volume_pair(volume, guide)
    nz = volume.shape[0]
    radius_xy = check_int(radius_xy, "radius_xy", 0, 255)
    radius_z = check_int(radius_z, "radius_z", 1, 255)
    z = check_int(z, "z", radius_z, nz - 1 - radius_z)
    if len(rectangle) != 4:
        raise ValueError("rectangle must be (x0, x1, y0, y1)")
    x0, x1, y0, y1 = (check_int(v, n, 0, 511) for v, n in zip(rectangle, ("x0", "x1", "y0", "y1")))
    if x0 - radius_xy < 0 or y0 - radius_xy < 0 or x1 + radius_xy > 511 or y1 + radius_xy > 511:
        raise ValueError("rectangle %s with radius_xy %d reaches outside the slice" % (tuple(rectangle), radius_xy))
    sigma_range = check_float(sigma_range, "sigma_range", above=0.0)
    sigma_spatial = check_float(sigma_spatial, "sigma_spatial", above=0.0)
    out = output_array(out, "out", np.int16, SLICE, initial=volume[z])
    check_distinct(("out", out), ("volume", volume), ("guide", guide))
    tessik.bilate3dct(volume, guide, out, sigma_range, sigma_spatial, x0, x1, y0, y1, z, radius_xy, radius_z)
    return out


def _check_nlm(search, patch, h, k):
    search = check_int(search, "search", 0, 10)
    patch = check_int(patch, "patch", 0, 10)
    if search + patch > 10:
        raise ValueError("search + patch must not exceed 10, not %d" % (search + patch))
    return search, patch, check_float(h, "h", above=0.0), check_float(k, "k", above=0.0)


def non_local_means(source, search, patch, h, k, out=None):
    """Non-local means of a slice over rows and columns 10..500 (nlm2dct): candidates within
    `search` pixels, patches of radius `patch` (search + patch <= 10), differences scaled by
    1/k, squared and capped at 1, weights exp(-dist/h). Other pixels are not written."""
    check_array(source, "source", np.int16, SLICE)
    search, patch, h, k = _check_nlm(search, patch, h, k)
    out = output_array(out, "out", np.int16, SLICE, initial=source)
    check_distinct(("out", out), ("source", source))
    tessik.nlm2dct(source, out, search, patch, h, k)
    return out


def non_local_means_volume_slice(volume, z, search, patch, h, k, out=None):
    """Non-local means of slice z of a volume with 3-D search and patches (nlm3dct); slices
    z - search - patch .. z + search + patch must exist."""
    check_array(volume, "volume", np.int16, (None, 512, 512))
    search, patch, h, k = _check_nlm(search, patch, h, k)
    reach = search + patch
    z = check_int(z, "z", reach, volume.shape[0] - 1 - reach)
    out = output_array(out, "out", np.int16, SLICE, initial=volume[z])
    check_distinct(("out", out), ("volume", volume))
    tessik.nlm3dct(volume, out, search, patch, h, k, z)
    return out


def median3(image, out=None):
    """Median of three horizontal neighbours of an int16 image (rows, width), edges using
    their own value twice (mediantd)."""
    check_array(image, "image", np.int16, ndim=2)
    out = output_array(out, "out", np.int16, image.shape)
    check_distinct(("out", out), ("image", image))
    tessik.mediantd(out, image, image.shape[1], image.shape[0])
    return out


def circle_fade(source, edge, offset_code=-1024, out=None):
    """Fades a slice to 0 outside the centred field-of-view circle of radius 255.5 over `edge`
    pixels (ctcircleblur). offset_code -1024 or 0 names the slice's offset convention and
    shifts air to about 0 first (any other code shifts nothing)."""
    check_array(source, "source", np.int16, SLICE)
    edge = check_float(edge, "edge")
    offset_code = check_int(offset_code, "offset_code", -32768, 32767)
    out = output_array(out, "out", np.int16, SLICE)
    check_distinct(("out", out), ("source", source))
    tessik.ctcircleblur(out, source, offset_code, edge)
    return out
