"""Shared fixtures: the libraries opened a second time for direct calls, test slices and
volumes, and a small DICOM folder written by pydicom."""

import ctypes
import importlib.util
import os
import warnings

import numpy as np
import pytest

import kestrave
import kestrave._library as library

REPOSITORY = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def pointer(array):
    return array.ctypes.data_as(ctypes.c_void_p)


class Direct:
    """A library's exports called straight through ctypes with explicit C types: the reference
    each wrapper must equal on the same buffers."""

    def __init__(self, path):
        self._library = ctypes.CDLL(path)

    def __getattr__(self, name):
        function = getattr(self._library, name)

        def call(*arguments):
            converted = []
            for argument in arguments:
                if isinstance(argument, np.ndarray):
                    converted.append(pointer(argument))
                elif isinstance(argument, float):
                    converted.append(ctypes.c_float(argument))
                else:
                    converted.append(ctypes.c_int32(argument))
            return function(*converted)

        return call


@pytest.fixture(scope="session")
def tessik_direct():
    return Direct(library.tessik._name)


@pytest.fixture(scope="session")
def lumra_direct():
    return Direct(library.lumra._name)


@pytest.fixture(scope="session")
def phantom_slice():
    """A CT-like slice: a disc of soft tissue with a bright ring and noise, in air."""
    random = np.random.default_rng(7)
    y, x = np.mgrid[0:512, 0:512]
    radius = np.hypot(x - 256.0, y - 240.0)
    values = np.where(radius < 180, 40.0, -1000.0) + np.where(np.abs(radius - 120) < 6, 900.0, 0.0)
    return (values + random.normal(0.0, 25.0, values.shape)).astype(np.int16)


@pytest.fixture(scope="session")
def phantom_volume():
    """A (48, 48, 48) volume: a ball of bone in a box of soft tissue, in air."""
    z, y, x = np.mgrid[0:48, 0:48, 0:48].astype(np.float32)
    ball = np.hypot(np.hypot(x - 24, y - 22), z - 25) < 9
    box = (np.abs(x - 24) < 16) & (np.abs(y - 24) < 14) & (np.abs(z - 24) < 18)
    return np.where(ball, 1200, np.where(box, 60, -1000)).astype(np.int16)


def _fixture_writer():
    found = importlib.util.spec_from_file_location(
        "make_dicom_fixtures", os.path.join(REPOSITORY, "tests", "fixtures", "make_dicom_fixtures.py"))
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


@pytest.fixture(scope="session")
def dicom_folder(tmp_path_factory):
    """Series 7: three explicit little-endian slices written out of position order; series 12:
    one explicit big-endian slice; and a file that is not DICOM."""
    from pydicom.uid import ExplicitVRBigEndian, ExplicitVRLittleEndian

    writer = _fixture_writer()
    folder = tmp_path_factory.mktemp("dicom")
    warnings.simplefilter("ignore")
    for name, salt, position in (("a.dcm", 2, "-10.0"), ("b.dcm", 1, "-12.5"), ("c.dcm", 3, "-7.5")):
        writer.write(str(folder), name, writer.base_dataset(
            ExplicitVRLittleEndian, dict(writer.EXPLICIT, Salt=salt, SliceLocation=position)))
    writer.write(str(folder), "d.dcm", writer.base_dataset(ExplicitVRBigEndian, writer.BIG))
    (folder / "notes.txt").write_text("not a DICOM file\n")
    return folder, writer.slice_pixels
