"""Projection tools of tessik: forward and back projection of slices, flat-panel logarithm and
smoothing along z. Angles are in radians; a point (x, y) about the image centre projects onto
detector coordinate x cos(angle) + y sin(angle)."""

import numpy as np

from ._library import check_array, check_distinct, check_float, check_int, output_array, tessik

__all__ = ["SINOGRAM_BINS", "forward_project", "sinogram", "forward_project_big", "back_project", "flat_panel_log",
           "smooth_along_z"]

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
