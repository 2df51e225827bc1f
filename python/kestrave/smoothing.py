"""Frequency-domain smoothing of 512 x 512 slices and the FFT underneath (tessik).

Transfer functions are float32 arrays of shape (512, 512) laid out like the slice's spectrum:
index i stands for frequency i * df up to 256 and (512 - i) * df beyond, df = 1 / (512 pixel),
so with the pixel size in millimetres frequencies are in cycles per millimetre.
"""

import numpy as np

from ._library import check_array, check_distinct, check_float, check_int, library_lock, output_array, tessik

__all__ = ["GAUSSIAN", "BUTTERWORTH", "ALL_PASS", "HIGH_PASS", "transfer_function", "transfer_function_from_curve",
           "smooth", "smooth_with_curve", "fft"]

SLICE = (512, 512)
GAUSSIAN, BUTTERWORTH, ALL_PASS, HIGH_PASS = 0, 1, 2, 3


def _shape_arguments(pixel, f0, order, kind):
    pixel = check_float(pixel, "pixel", above=0.0)
    f0 = check_float(f0, "f0", above=0.0)
    order = check_float(order, "order", above=0.0)
    kind = check_int(kind, "kind", 0, 3)
    return pixel, f0, order, kind


def transfer_function(pixel, f0, order, kind=GAUSSIAN, out=None):
    """The 512 x 512 transfer function of an analytic shape (cttf): GAUSSIAN exp(-(r e)^p)
    equal to 0.1 at f0, BUTTERWORTH 1 / ((r/f0)^p + 1), ALL_PASS 1, HIGH_PASS 1 - GAUSSIAN.
    `pixel` is the pixel size, `order` the power p."""
    pixel, f0, order, kind = _shape_arguments(pixel, f0, order, kind)
    out = output_array(out, "out", np.float32, SLICE)
    tessik.cttf(out, pixel, f0, order, kind)
    return out


def curve_length(pixel):
    """Entries a curve needs for `transfer_function_from_curve` at this pixel size."""
    pixel = check_float(pixel, "pixel", above=0.0)
    # The largest index the library reads, at the corner frequency (256, 256), in its float arithmetic.
    with np.errstate(over="ignore"):
        step = np.float32(1.0) / (np.float32(pixel) * np.float32(512.0))
        corner = np.float32(256.0) * step
        radial = np.sqrt(corner * corner + corner * corner, dtype=np.float32) * np.float32(100.0)
    if not np.isfinite(radial) or radial > 2 ** 30:
        raise ValueError("pixel %g is too small for a curve" % pixel)
    return int(radial) + 2


def transfer_function_from_curve(pixel, curve, out=None):
    """The 512 x 512 transfer function interpolated from a 1-D float32 curve sampled every 0.01
    frequency units (cttf1d2d); the curve needs `curve_length(pixel)` entries."""
    pixel = check_float(pixel, "pixel", above=0.0)
    check_array(curve, "curve", np.float32, ndim=1)
    if curve.size < curve_length(pixel):
        raise ValueError("curve needs at least %d entries for pixel %g, not %d" % (curve_length(pixel), pixel, curve.size))
    out = output_array(out, "out", np.float32, SLICE)
    check_distinct(("out", out), ("curve", curve))
    tessik.cttf1d2d(out, pixel, curve)
    return out


def smooth(source, pixel, f0, order, kind=GAUSSIAN, out=None, overwrite_source=False):
    """A slice smoothed with an analytic transfer function (ctsmooth_wtf): forward FFT, product
    with `transfer_function(pixel, f0, order, kind)`, inverse FFT, roundf rounding. The library
    also writes the result into its source; the caller's `source` is left alone unless
    `overwrite_source` is true (which saves one copy)."""
    check_array(source, "source", np.int16, SLICE, writable=overwrite_source)
    pixel, f0, order, kind = _shape_arguments(pixel, f0, order, kind)
    out = output_array(out, "out", np.int16, SLICE)
    check_distinct(("out", out), ("source", source))
    work = source if overwrite_source else source.copy()
    with library_lock:  # the transform's tables live in the library while it runs
        tessik.ctsmooth_wtf(work, out, pixel, f0, order, kind)
    return out


def smooth_with_curve(source, pixel, curve, out=None, overwrite_source=False):
    """A slice smoothed with the transfer function of a 1-D curve (ctsmooth_tf1dset,
    ctsmooth_wotf, ctsmooth_tffree)."""
    check_array(source, "source", np.int16, SLICE, writable=overwrite_source)
    pixel = check_float(pixel, "pixel", above=0.0)
    check_array(curve, "curve", np.float32, ndim=1)
    if curve.size < curve_length(pixel):
        raise ValueError("curve needs at least %d entries for pixel %g, not %d" % (curve_length(pixel), pixel, curve.size))
    out = output_array(out, "out", np.int16, SLICE)
    check_distinct(("out", out), ("source", source))
    work = source if overwrite_source else source.copy()
    with library_lock:  # the transfer function is held by the library between the three calls
        tessik.ctsmooth_tf1dset(pixel, curve)
        try:
            tessik.ctsmooth_wotf(work, out)
        finally:
            tessik.ctsmooth_tffree()
    return out


def fft(real, imaginary, inverse=False):
    """In-place radix-2 FFT of the complex vector (real, imaginary), two float32 arrays of one
    power-of-2 length up to 16384 (cfft). The inverse includes the factor 1/n. Returns the two
    arrays."""
    check_array(real, "real", np.float32, ndim=1, writable=True)
    check_array(imaginary, "imaginary", np.float32, real.shape, writable=True)
    n = real.size
    if n < 2 or n > 16384 or n & (n - 1):
        raise ValueError("the length must be a power of 2 in 2..16384, not %d" % n)
    check_distinct(("real", real), ("imaginary", imaginary))
    with library_lock:
        tessik.cfft(real, imaginary, n, -1 if inverse else 1, 1)
    return real, imaginary
