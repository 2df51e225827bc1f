"""Loading of the two libraries and the checks every wrapper makes before calling C.

The C exports check nothing: an array of the wrong type or size would be read or written out
of bounds. Every wrapper therefore checks dtype, shape, contiguity and value ranges first and
raises ValueError with the argument's name. Calls go through ctypes, which releases the GIL for
the duration of each foreign call, so other Python threads run while a filter or a renderer
works.
"""

import ctypes
import os
import threading

import numpy as np

try:
    from . import _location
except ImportError:  # the sources, not a built or installed copy
    _location = None

__all__ = ["tessik", "lumra", "program_folder", "library_lock"]

# Calls that use a library-held buffer (the light volume, the retained transfer function and
# twiddle tables) must not interleave; every other call runs freely.
library_lock = threading.Lock()


def _package_relative(path):
    if os.path.isabs(path):
        return path
    return os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), path))


def library_folder():
    """The folder the libraries are loaded from: $KESTRAVE_LIBRARY_DIR, else the one this
    copy of the package was built or installed with, else None (the system's search path)."""
    folder = os.environ.get("KESTRAVE_LIBRARY_DIR")
    if folder:
        return folder
    if _location is not None and _location.LIBRARY_FOLDER:
        return _package_relative(_location.LIBRARY_FOLDER)
    return None


def program_folder():
    """The folder holding kestrave-cli for this copy of the package, or None (found on PATH)."""
    folder = os.environ.get("KESTRAVE_PROGRAM_DIR")
    if folder:
        return folder
    if _location is not None and _location.PROGRAM_FOLDER:
        return _package_relative(_location.PROGRAM_FOLDER)
    return None


def _soversion():
    return _location.SOVERSION if _location is not None else "0"


def _open(name):
    file_name = "lib%s.so.%s" % (name, _soversion())
    folder = library_folder()
    candidates = [os.path.join(folder, file_name)] if folder else []
    candidates.append(file_name)  # the loader's search path (an installed package)
    errors = []
    for candidate in candidates:
        try:
            return ctypes.CDLL(candidate)
        except OSError as error:
            errors.append(str(error))
    raise ImportError("cannot load %s (use the package built into BUILD/python or installed, or set "
                      "KESTRAVE_LIBRARY_DIR): %s" % (file_name, "; ".join(errors)))


_i16p = np.ctypeslib.ndpointer(dtype=np.int16, flags="C_CONTIGUOUS")
_u16p = np.ctypeslib.ndpointer(dtype=np.uint16, flags="C_CONTIGUOUS")
_u8p = np.ctypeslib.ndpointer(dtype=np.uint8, flags="C_CONTIGUOUS")
_f32p = np.ctypeslib.ndpointer(dtype=np.float32, flags="C_CONTIGUOUS")
_i32 = ctypes.c_int32
_f32 = ctypes.c_float

# Argument lists of the exports the package wraps, as the headers declare them.
_TESSIK_EXPORTS = {
    "var2trn": (_i16p, _i16p, _i32),
    "ct2trn": (_i16p, _u8p, _i32, _i32, _i32),
    "ct2trn2x": (_i16p, _u8p, _i32, _i32, _i32, _i32, _i32),
    "ct4trn": (_f32p, _u8p, _i32, _i32, _i32),
    "dr2trn": (_u8p, _i16p, _i32, _i32, _i32, _i32),
    "dr4trn": (_u8p, _f32p, _i32, _i32, _i32, _i32),
    "bilate2dct": (_i16p, _i16p, _i16p, _f32, _f32, _f32),
    "bilate2dcts": (_i16p, _i16p, _i16p, _f32, _i32, _f32),
    "bilate2dms": (_i16p, _i16p, _i16p, _i32, _i32, _f32, _i32, _f32),
    "bilate3dct": (_i16p, _i16p, _i16p, _f32, _f32, _i32, _i32, _i32, _i32, _i32, _i32, _i32),
    "bilate3dcti": (_i16p, _i16p, _i16p, _i32, _f32, _i32, _f32, _i32, _f32, _i32),
    "bilate3dctms": (_i16p, _i16p, _i16p, _i32, _f32, _i32, _f32, _i32, _f32, _i32),
    "nlm2dct": (_i16p, _i16p, _i32, _i32, _f32, _f32),
    "nlm3dct": (_i16p, _i16p, _i32, _i32, _f32, _f32, _i32),
    "mediantd": (_i16p, _i16p, _i32, _i32),
    "ctcircleblur": (_i16p, _i16p, _i32, _f32),
    "cfft": (_f32p, _f32p, _i32, _i32, _i32),
    "cttf": (_f32p, _f32, _f32, _f32, _i32),
    "cttf1d2d": (_f32p, _f32, _f32p),
    "ctsmooth_wtf": (_i16p, _i16p, _f32, _f32, _f32, _i32),
    "ctsmooth_tf1dset": (_f32, _f32p),
    "ctsmooth_wotf": (_i16p, _i16p),
    "ctsmooth_tffree": (),
    "fpj": (_f32p, _i16p, _i32, _i32),
    "fpjbig": (_f32p, _i16p, _f32),
    "bpj": (_f32p, _f32p, _f32, _f32),
    "fpdlogms": (_i16p, _i16p, _i16p, _f32, _i32, _i32),
    "ctzwait": (_i16p, _i16p, _i32, _i32),
    "strkfpj": (_f32p, _i16p, _i16p, _f32p, _f32),
    "strkrmap": (_i16p, _f32p, _f32, _f32, _f32p, _f32),
    "strkwaitsum": (_i16p, _i16p, _i16p, _f32p, _f32, _f32, _f32, _f32, _f32, _f32),
    "CRC16": (_u8p, _i32),
}

_LUMRA_EXPORTS = {
    "vr3dtst": (ctypes.POINTER(_i32), ctypes.POINTER(_i32)),
    "vr3dz1ms": (_u8p, _i16p, _f32p, _i32, _i32, _i32, _i32, _i32, _f32, _f32, _f32, _f32, _f32, _f32p, _f32,
                 _f32p, _i32),
    "vr3dsdms": (_u8p, _i16p, _i32, _i32, _i32, _i32, _i32, _i32, _f32, _f32, _f32, _f32, _f32, _f32p, _i32),
    "vr3dzxms": (_u8p, _i16p, _f32p, _i32, _i32, _i32, _i32, _i32, _i32, _f32, _f32, _f32, _f32, _f32, _f32p,
                 _f32, _f32p, _i32),
    "ucharcubicmag": (_u8p, _u8p, _i32, _i32, _i32, _i32),
    "cutroi": (_i16p, _i32, _i32, _i32, _f32, _f32, _f32, _f32, _f32, _f32, _f32),
    "cut3dexec": (_i16p, _i32, _i32, _i32, _f32, _f32, _f32, _i32),
    "cut3drestore": (_i16p, _i16p, _i32, _i32, _i32),
}


def _bind(library, exports):
    for name, arguments in exports.items():
        function = getattr(library, name)
        function.argtypes = list(arguments)
        function.restype = _i32 if name == "CRC16" else None
    return library


tessik = _bind(_open("tessik"), _TESSIK_EXPORTS)
lumra = _bind(_open("lumra"), _LUMRA_EXPORTS)


# ---- checks -------------------------------------------------------------------------------------

def check_array(value, name, dtype, shape=None, ndim=None, writable=False):
    """`value` as it is, after checking that it is an aligned, C-contiguous numpy array of exactly
    `dtype` (native byte order) with the given shape (None entries match any size) or dimension
    count."""
    if not isinstance(value, np.ndarray):
        raise ValueError("%s must be a numpy array of %s, not %s" % (name, np.dtype(dtype).name, type(value).__name__))
    if value.dtype != np.dtype(dtype):
        raise ValueError("%s must have dtype %s, not %s" % (name, np.dtype(dtype).name, value.dtype))
    if shape is not None:
        if value.ndim != len(shape) or any(want is not None and have != want for have, want in zip(value.shape, shape)):
            wanted = "(" + ", ".join("any" if s is None else str(s) for s in shape) + ")"
            raise ValueError("%s must have shape %s, not %s" % (name, wanted, value.shape))
    elif ndim is not None and value.ndim != ndim:
        raise ValueError("%s must have %d dimensions, not %d" % (name, ndim, value.ndim))
    if not value.flags.c_contiguous:
        raise ValueError("%s must be C-contiguous (use numpy.ascontiguousarray)" % name)
    if not value.flags.aligned:
        raise ValueError("%s must be aligned to its element size (use numpy.array to copy it)" % name)
    if writable and not value.flags.writeable:
        raise ValueError("%s must be writable" % name)
    if value.size >= 2 ** 31:
        raise ValueError("%s has %d elements, more than a 32-bit count can address" % (name, value.size))
    return value


def check_distinct(written, *read):
    """Raises when the (name, array) pair `written` shares memory with one of the `read` pairs:
    the C exports' destinations must not overlap their sources."""
    written_name, written_array = written
    for read_name, read_array in read:
        if np.shares_memory(written_array, read_array):
            raise ValueError("%s must not overlap %s" % (written_name, read_name))


def check_int(value, name, low=None, high=None):
    """`value` as an int within low..high (inclusive)."""
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, (int, np.integer)):
        raise ValueError("%s must be an integer, not %r" % (name, value))
    value = int(value)
    if (low is not None and value < low) or (high is not None and value > high):
        raise ValueError("%s must lie in %s..%s, not %d" % (name, low, high, value))
    return value


def check_float(value, name, low=None, high=None, above=None):
    """`value` as a finite float within low..high (inclusive) and greater than `above`."""
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, (int, float, np.integer, np.floating)):
        raise ValueError("%s must be a number, not %r" % (name, value))
    value = float(value)
    if not np.isfinite(value):
        raise ValueError("%s must be finite, not %r" % (name, value))
    if (low is not None and value < low) or (high is not None and value > high):
        raise ValueError("%s must lie in %s..%s, not %g" % (name, low, high, value))
    if above is not None and value <= above:
        raise ValueError("%s must be greater than %g, not %g" % (name, above, value))
    return value


def output_array(out, name, dtype, shape, initial=None):
    """The caller's `out` after checks, or a new array (zeros, or a copy of `initial` for calls
    that leave some elements untouched)."""
    if out is None:
        return np.zeros(shape, dtype=dtype) if initial is None else np.array(initial, dtype=dtype, order="C")
    return check_array(out, name, dtype, shape=shape, writable=True)
