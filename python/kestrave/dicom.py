"""Reading a DICOM series into a numpy volume with the program's own DICOM reader.

The headers are parsed by `kestrave-cli header` (the reader the program uses, so a file the
program accepts is read here with the same values); the pixels are then taken from the byte
offset that reader found. The volume holds CT numbers: stored value + rescale intercept.
"""

import json
import os
import shutil
import subprocess
from dataclasses import dataclass, field

import numpy as np

from ._library import program_folder

__all__ = ["Series", "read_headers", "read_series"]

# Transfer-syntax kinds of the reader: implicit and explicit VR little endian, explicit VR big
# endian; anything else was not recognised or was rejected.
_BYTE_ORDER = {0: "<i2", 1: "<i2", 2: ">i2"}
_BATCH = 256  # files per kestrave-cli run


def _tool():
    folder = program_folder()
    path = os.path.join(folder, "kestrave-cli") if folder else shutil.which("kestrave-cli")
    if not path or not os.access(path, os.X_OK):
        raise FileNotFoundError("kestrave-cli not found (%s)" % (path or "not on PATH"))
    return path


def read_headers(paths):
    """The header values the program's reader takes from each file, one dict per file in the
    order given (keys as `kestrave-cli header` prints them: seriesNumber, slicePosition,
    rows, columns, pixelSpacing, rescaleIntercept, pixelDataOffset, transferSyntaxKind, ...)."""
    paths = [os.fspath(p) for p in paths]
    headers = []
    tool = _tool()
    for start in range(0, len(paths), _BATCH):
        batch = paths[start:start + _BATCH]
        result = subprocess.run([tool, "header"] + batch, stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
        lines = result.stdout.decode("utf-8").splitlines()
        # Status 1 says some files were not read; their lines say so too and are kept.
        if result.returncode not in (0, 1) or len(lines) != len(batch):
            raise OSError("kestrave-cli header failed (status %d, %d lines for %d files): %s" % (
                result.returncode, len(lines), len(batch), result.stderr.decode(errors="replace").strip()))
        headers.extend(json.loads(line) for line in lines)
    return headers


@dataclass
class Series:
    """One series: `volume` int16 (slices, rows, columns) of CT numbers, slice 0 at the lowest
    slice position; `headers` the reader's values of each slice in that order."""
    volume: np.ndarray
    headers: list
    series_number: int
    pixel_spacing: float  # millimetres between pixel centres within a slice
    slice_spacing: float  # median millimetres between neighbouring slices (0 for one slice)
    other_series: list = field(default_factory=list)  # numbers of the other series in the folder

    @property
    def aspect(self):
        """Slice spacing over pixel spacing: how much taller a voxel is than wide."""
        if self.pixel_spacing <= 0 or self.slice_spacing <= 0:
            return 1.0
        return self.slice_spacing / self.pixel_spacing


def _usable(header):
    # Only files the program's own reader parses have their pixels at a plain offset; files it
    # reads otherwise (compressed, multi-frame) are passed over.
    # Values that are not finite come as null.
    if any(header.get(key) is None for key in ("slicePosition", "rescaleIntercept", "pixelSpacing", "rows",
                                               "columns", "pixelDataOffset", "pixelDataLength")):
        return False
    return (header["transferSyntaxKind"] in _BYTE_ORDER and header["rows"] > 0 and header["columns"] > 0
            and header["pixelDataLength"] >= 2 * header["rows"] * header["columns"])


def read_series(folder, series=None):
    """Reads every uncompressed single-frame DICOM file of `folder` the program's reader accepts
    and returns one series as a `Series`: the one numbered `series`, or else the lowest series
    number found. Other files are passed over.

    Raises FileNotFoundError when the folder holds no readable slice, ValueError when the
    chosen series mixes slice sizes or CT numbers leave the 16-bit range."""
    if not os.path.isdir(folder):
        raise FileNotFoundError("%s is not a folder" % folder)
    names = sorted(name for name in os.listdir(folder) if os.path.isfile(os.path.join(folder, name)))
    headers = [h for h in read_headers(os.path.join(folder, n) for n in names) if _usable(h)]
    if not headers:
        raise FileNotFoundError("no DICOM slices the reader accepts in %s" % folder)
    numbers = sorted({h["seriesNumber"] for h in headers})
    chosen = numbers[0] if series is None else series
    if chosen not in numbers:
        raise ValueError("series %r is not in %s (series there: %s)" % (series, folder, numbers))
    slices = sorted((h for h in headers if h["seriesNumber"] == chosen), key=lambda h: h["slicePosition"])
    shape = (slices[0]["rows"], slices[0]["columns"])
    if any((h["rows"], h["columns"]) != shape for h in slices):
        raise ValueError("series %d mixes slice sizes" % chosen)
    volume = np.empty((len(slices),) + shape, dtype=np.int16)
    count = shape[0] * shape[1]
    for z, header in enumerate(slices):
        stored = np.fromfile(header["filePath"], dtype=_BYTE_ORDER[header["transferSyntaxKind"]], count=count,
                             offset=header["pixelDataOffset"])
        if stored.size != count:
            raise ValueError("%s ends inside its pixel data" % header["filePath"])
        numbers_ct = stored.astype(np.int32) + int(round(header["rescaleIntercept"]))
        if numbers_ct.min() < -32768 or numbers_ct.max() > 32767:
            raise ValueError("%s: CT numbers beyond the 16-bit range" % header["filePath"])
        volume[z] = numbers_ct.reshape(shape)
    positions = np.array([h["slicePosition"] for h in slices], dtype=np.float64)
    slice_spacing = float(np.median(np.diff(positions))) if len(slices) > 1 else 0.0
    return Series(volume=volume, headers=slices, series_number=chosen, pixel_spacing=float(slices[0]["pixelSpacing"]),
                  slice_spacing=slice_spacing, other_series=[n for n in numbers if n != chosen])
