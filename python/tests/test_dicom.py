"""The series reader: the program's reader's values, the pixels as pydicom reads them plus the
rescale intercept, slices in position order, one series at a time."""

import numpy as np
import pydicom
import pytest

import kestrave


def test_reads_the_lowest_series_in_position_order(dicom_folder):
    folder, slice_pixels = dicom_folder
    series = kestrave.read_series(str(folder))
    assert series.series_number == 7 and series.other_series == [12]
    assert series.volume.shape == (3, 512, 512) and series.volume.dtype == np.int16
    assert [h["slicePosition"] for h in series.headers] == [-12.5, -10.0, -7.5]
    assert series.slice_spacing == 2.5 and series.pixel_spacing == 0.5 and series.aspect == 5.0
    for z, header in enumerate(series.headers):
        stored = pydicom.dcmread(header["filePath"]).pixel_array.astype(np.int32)
        assert np.array_equal(series.volume[z], stored - 1024)
    # Slices b, a, c carry the salts 1, 2, 3.
    assert np.array_equal(series.volume[0], slice_pixels(1).astype(np.int32) - 1024)


def test_reads_a_big_endian_series_by_number(dicom_folder):
    folder, slice_pixels = dicom_folder
    series = kestrave.read_series(str(folder), series=12)
    assert series.volume.shape == (1, 512, 512) and series.slice_spacing == 0.0 and series.aspect == 1.0
    assert np.array_equal(series.volume[0], slice_pixels(0).astype(np.int32) - 1024)
    # The reader keeps the tube voltage as a whole number: 99.5 kV rounds to the even 100.
    assert series.headers[0]["transferSyntaxKind"] == 2 and series.headers[0]["kv"] == 100


def test_missing_series_and_empty_folders_are_named(dicom_folder, tmp_path):
    folder, _ = dicom_folder
    with pytest.raises(ValueError, match=r"series 5 is not in .*\[7, 12\]"):
        kestrave.read_series(str(folder), series=5)
    (tmp_path / "text.txt").write_text("nothing here")
    with pytest.raises(FileNotFoundError, match="no DICOM slices"):
        kestrave.read_series(str(tmp_path))
    with pytest.raises(FileNotFoundError, match="not a folder"):
        kestrave.read_series(str(tmp_path / "absent"))
