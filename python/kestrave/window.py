"""CT window transfers of tessik: 16-bit or float CT images to 8-bit grey pictures.

A value v maps through the window (width, level) with bounds lo, hi: v >= hi gives 255, v <= lo
gives 0, else trunc((v - lo) / (hi - lo) * 255 + 0.5). The library stores pictures bottom-up;
the functions here return them top-down as a view of that buffer (row 0 at the top, no copy)."""

import numpy as np

from ._library import check_array, check_int, output_array, tessik

__all__ = ["window_slice", "window_slice_magnified", "window_image"]

SLICE = (512, 512)


def _window(width, level):
    return check_int(width, "width", -32768, 32767), check_int(level, "level", -32768, 32767)


def window_slice(slice_, width, level, offset=0):
    """A (512, 512) int16 or float32 slice through the window, after adding `offset` (ct2trn,
    ct4trn; half the width taken in integers). Returns the (512, 512) uint8 picture, top-down."""
    width, level = _window(width, level)
    offset = check_int(offset, "offset", -32768, 32767)
    check_array(slice_, "slice", slice_.dtype if isinstance(slice_, np.ndarray) and slice_.dtype in
                (np.dtype(np.int16), np.dtype(np.float32)) else np.int16, SLICE)
    picture = output_array(None, "picture", np.uint8, SLICE)
    call = tessik.ct2trn if slice_.dtype == np.int16 else tessik.ct4trn
    call(slice_, picture, width, level, offset)
    return picture[::-1]


def window_slice_magnified(slice_, width, level, x0, y0, offset=0):
    """The 256 x 256 region at column x0, row y0 (0..255) of a (512, 512) int16 slice, magnified
    2x bilinearly through the window (ct2trn2x). Returns the (512, 512) uint8 picture, top-down."""
    check_array(slice_, "slice", np.int16, SLICE)
    width, level = _window(width, level)
    offset = check_int(offset, "offset", -32768, 32767)
    x0 = check_int(x0, "x0", 0, 255)
    y0 = check_int(y0, "y0", 0, 255)
    picture = output_array(None, "picture", np.uint8, SLICE)
    tessik.ct2trn2x(slice_, picture, width, level, offset, x0, y0)
    return picture[::-1]


def window_image(image, width, level):
    """An int16 or float32 image of any shape (height, width) through the window (dr2trn,
    dr4trn; half the width taken in float). Returns the uint8 picture, top-down."""
    width, level = _window(width, level)
    dtype = image.dtype if isinstance(image, np.ndarray) and image.dtype in (np.dtype(np.int16),
                                                                            np.dtype(np.float32)) else np.int16
    check_array(image, "image", dtype, ndim=2)
    height, columns = image.shape
    picture = output_array(None, "picture", np.uint8, image.shape)
    call = tessik.dr2trn if image.dtype == np.int16 else tessik.dr4trn
    call(picture, image, columns, height, width, level)
    return picture[::-1]
