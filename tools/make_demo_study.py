#!/usr/bin/python3
"""Writes a small synthetic CT study of the phantom as real DICOM files (written by pydicom).

usage: make_demo_study.py --slices-tool PATH_TO_make_demo_slices OUTPUT_FOLDER [--slices N]
       make_demo_study.py --slices-tool PATH_TO_make_demo_slices OUTPUT_FOLDER --compressed-only N

OUTPUT_FOLDER/study      two series of N slices (512 x 512, 0.5 mm pixels, 1.0 mm apart):
                         series 2 (kernel FC13, explicit VR little endian, CT0001.dcm ...) and
                         series 3 (kernel FC30, implicit VR little endian, CT1001.dcm ...)
OUTPUT_FOLDER/bigendian  one slice of series 2 in explicit VR big endian (series 5)
OUTPUT_FOLDER/raw        the slices of series 2 as headerless raw files (CT numbers)
OUTPUT_FOLDER/compressed series 6: series 2's planes compressed by GDCM's gdcmconv, JPEG Lossless
                         but for one JPEG 2000 and one RLE slice (CT6001.dcm ...)
OUTPUT_FOLDER/multiframe series 7: series 3's planes as one Enhanced CT file of N frames, JPEG
                         Lossless, each frame with its own plane position (CT_MULTIFRAME.dcm)
--compressed-only N      only OUTPUT_FOLDER/compressed, N JPEG Lossless slices 1.0 mm apart (N <= 200)
"""
import argparse
import datetime
import os
import shutil
import subprocess
import sys

import numpy
import pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.sequence import Sequence
from pydicom.uid import ExplicitVRBigEndian, ExplicitVRLittleEndian, ImplicitVRLittleEndian

CT_IMAGE_STORAGE = "1.2.840.10008.5.1.4.1.1.2"
ENHANCED_CT_STORAGE = "1.2.840.10008.5.1.4.1.1.2.1"
UID_ROOT = "1.2.826.0.1.3680043.9.7433.7"
PIXEL_SIZE = 0.5
SLICE_STEP_PLANES = 2  # planes of the 0.5 mm phantom between slices: 1.0 mm
INTERCEPT = -1024

SERIES = [
    # number, kernel, syntax, first phantom plane, file number base, description
    (2, "FC13", ExplicitVRLittleEndian, 160, 0, "Chest 1.0 FC13"),
    (3, "FC30", ImplicitVRLittleEndian, 300, 1000, "Abdomen 1.0 FC30"),
]


def slice_location(plane):
    return plane * 0.5 - 128.0


def make_dataset(pixels_ct, series, kernel, syntax, plane, instance, description):
    sop_uid = f"{UID_ROOT}.3.{series}.{instance}"
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = CT_IMAGE_STORAGE
    meta.MediaStorageSOPInstanceUID = sop_uid
    meta.TransferSyntaxUID = syntax
    meta.ImplementationClassUID = f"{UID_ROOT}.1"
    ds = Dataset()
    ds.file_meta = meta
    ds.preamble = b"\0" * 128
    ds.is_little_endian = syntax != ExplicitVRBigEndian
    ds.is_implicit_VR = syntax == ImplicitVRLittleEndian
    today = datetime.date(2026, 1, 15).strftime("%Y%m%d")
    ds.SpecificCharacterSet = "ISO_IR 100"
    ds.ImageType = ["ORIGINAL", "PRIMARY", "AXIAL"]
    ds.SOPClassUID = CT_IMAGE_STORAGE
    ds.SOPInstanceUID = sop_uid
    ds.StudyDate = today
    ds.SeriesDate = today
    ds.StudyTime = "093000"
    ds.Modality = "CT"
    ds.Manufacturer = "Kestrave Demo"
    ds.InstitutionName = "Synthetic Phantom Lab"
    ds.StudyDescription = "Phantom torso"
    ds.SeriesDescription = description
    ds.PatientName = "PHANTOM^TORSO"
    ds.PatientID = "KSTR0001"
    ds.PatientBirthDate = "19700101"
    ds.PatientSex = "O"
    chest = series != 3
    ds.BodyPartExamined = "CHEST" if chest else "ABDOMEN"
    ds.SliceThickness = "1.0"
    ds.KVP = "120"
    ds.SpacingBetweenSlices = "1.0"
    ds.DataCollectionDiameter = "500"
    ds.ReconstructionDiameter = "256"
    ds.GantryDetectorTilt = "0"
    ds.TableHeight = "150"
    ds.RotationDirection = "CW"
    ds.ExposureTime = "500"
    ds.XRayTubeCurrent = "300" if chest else "280"
    ds.Exposure = "150" if chest else "140"
    ds.FilterType = "BODY"
    ds.ConvolutionKernel = kernel
    ds.PatientPosition = "FFS"
    ds.add_new((0x0018, 0x9345), "FD", 9.87 if chest else 8.64)
    ds.StudyInstanceUID = f"{UID_ROOT}.2"
    ds.SeriesInstanceUID = f"{UID_ROOT}.4.{series}"
    ds.StudyID = "1"
    ds.SeriesNumber = str(series)
    ds.InstanceNumber = str(instance)
    location = slice_location(plane)
    ds.ImagePositionPatient = ["-128", "-128", f"{location:.1f}"]
    ds.ImageOrientationPatient = ["1", "0", "0", "0", "1", "0"]
    ds.FrameOfReferenceUID = f"{UID_ROOT}.5"
    ds.SliceLocation = f"{location:.1f}"
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.Rows = 512
    ds.Columns = 512
    ds.PixelSpacing = [f"{PIXEL_SIZE}", f"{PIXEL_SIZE}"]
    ds.BitsAllocated = 16
    ds.BitsStored = 12
    ds.HighBit = 11
    ds.PixelRepresentation = 0
    ds.WindowCenter = "40"
    ds.WindowWidth = "400"
    ds.RescaleIntercept = str(INTERCEPT)
    ds.RescaleSlope = "1"
    stored = (pixels_ct.astype(numpy.int32) - INTERCEPT).clip(0, 4095).astype(numpy.uint16)
    ds.PixelData = stored.astype(">u2" if syntax == ExplicitVRBigEndian else "<u2").tobytes()
    ds["PixelData"].VR = "OW"
    return ds


def read_raw(path):
    return numpy.fromfile(path, dtype="<i2").reshape(512, 512)


def run_converters(commands):
    """Runs the converter commands two at a time (they are independent)."""
    running = []
    for command in commands:
        running.append(subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        if len(running) >= 2:
            if running.pop(0).wait() != 0:
                raise SystemExit("converter failed: " + " ".join(command))
    for process in running:
        if process.wait() != 0:
            raise SystemExit("converter failed")


def write_compressed_series(folder, raw_folder, count, first_plane, mixed):
    """Series 6: the planes compressed by gdcmconv, JPEG Lossless; with `mixed`, one slice
    JPEG 2000 and one RLE among them."""
    shutil.rmtree(folder, ignore_errors=True)
    staging = folder + ".plain"
    shutil.rmtree(staging, ignore_errors=True)
    os.makedirs(folder)
    os.makedirs(staging)
    commands = []
    for k in range(count):
        plane = first_plane + k * SLICE_STEP_PLANES
        pixels = read_raw(os.path.join(raw_folder, f"slice_{k:03d}.raw"))
        ds = make_dataset(pixels, 6, "FC13", ExplicitVRLittleEndian, plane, k + 1, "Chest 1.0 FC13 compressed")
        name = f"CT{6000 + k + 1:04d}.dcm"
        pydicom.dcmwrite(os.path.join(staging, name), ds, write_like_original=True)
        option = "--jpeg"
        if mixed and k == count // 3:
            option = "--j2k"
        elif mixed and k == (2 * count) // 3:
            option = "--rle"
        commands.append(["gdcmconv", option, os.path.join(staging, name), os.path.join(folder, name)])
    run_converters(commands)
    shutil.rmtree(staging)


def write_multiframe(folder, raw_folder, count, first_plane):
    """Series 7: one Enhanced CT file, shared pixel measures and intercept, per-frame positions."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    frames = [read_raw(os.path.join(raw_folder, f"slice_{k:03d}.raw")) for k in range(count)]
    ds = make_dataset(frames[0], 7, "FC30", ExplicitVRLittleEndian, first_plane, 1, "Abdomen 1.0 FC30 multi-frame")
    ds.SOPClassUID = ENHANCED_CT_STORAGE
    ds.file_meta.MediaStorageSOPClassUID = ENHANCED_CT_STORAGE
    for keyword in ("SliceLocation", "ImagePositionPatient", "SliceThickness", "PixelSpacing", "RescaleIntercept",
                    "RescaleSlope", "SpacingBetweenSlices"):
        delattr(ds, keyword)
    ds.NumberOfFrames = count
    measures = Dataset()
    measures.PixelSpacing = [f"{PIXEL_SIZE}", f"{PIXEL_SIZE}"]
    measures.SliceThickness = "1.0"
    transformation = Dataset()
    transformation.RescaleIntercept = str(INTERCEPT)
    transformation.RescaleSlope = "1"
    transformation.RescaleType = "HU"
    shared = Dataset()
    shared.PixelMeasuresSequence = Sequence([measures])
    shared.PixelValueTransformationSequence = Sequence([transformation])
    ds.SharedFunctionalGroupsSequence = Sequence([shared])
    per_frame = []
    for k in range(count):
        position = Dataset()
        position.ImagePositionPatient = ["-128", "-128", f"{slice_location(first_plane + k * SLICE_STEP_PLANES):.1f}"]
        item = Dataset()
        item.PlanePositionSequence = Sequence([position])
        per_frame.append(item)
    ds.PerFrameFunctionalGroupsSequence = Sequence(per_frame)
    stored = [(f.astype(numpy.int32) - INTERCEPT).clip(0, 4095).astype("<u2") for f in frames]
    ds.PixelData = numpy.stack(stored).tobytes()
    plain = os.path.join(folder, "plain.dcm")
    pydicom.dcmwrite(plain, ds, write_like_original=False)
    run_converters([["gdcmconv", "--jpeg", plain, os.path.join(folder, "CT_MULTIFRAME.dcm")]])
    os.remove(plain)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--slices-tool", required=True)
    parser.add_argument("--slices", type=int, default=40)
    parser.add_argument("--compressed-only", type=int, default=0)
    parser.add_argument("output")
    args = parser.parse_args()
    if not 1 <= args.slices <= 100:
        parser.error("--slices must be 1..100")
    if not 0 <= args.compressed_only <= 200:
        parser.error("--compressed-only must be 1..200")

    out = os.path.abspath(args.output)
    if args.compressed_only:
        # Planes 100, 102, ... stay inside the 512-plane phantom for 200 slices.
        staging = os.path.join(out, ".compressed-raw")
        shutil.rmtree(staging, ignore_errors=True)
        subprocess.run([args.slices_tool, str(SLICE_STEP_PLANES), f"{staging}:100:{args.compressed_only}"], check=True)
        write_compressed_series(os.path.join(out, "compressed"), staging, args.compressed_only, 100, False)
        shutil.rmtree(staging)
        return 0

    study = os.path.join(out, "study")
    raw = os.path.join(out, "raw")
    big = os.path.join(out, "bigendian")
    staging = os.path.join(out, ".series3-raw")
    for folder in (study, raw, big, staging):
        shutil.rmtree(folder, ignore_errors=True)

    # Series 2's planes go straight into the raw folder; series 3's are staged and removed after.
    raw_folders = {2: raw, 3: staging}
    groups = [f"{raw_folders[s[0]]}:{s[3]}:{args.slices}" for s in SERIES]
    subprocess.run([args.slices_tool, str(SLICE_STEP_PLANES)] + groups, check=True)

    os.makedirs(study)
    os.makedirs(big)
    for number, kernel, syntax, first, base, description in SERIES:
        for k in range(args.slices):
            plane = first + k * SLICE_STEP_PLANES
            pixels = read_raw(os.path.join(raw_folders[number], f"slice_{k:03d}.raw"))
            ds = make_dataset(pixels, number, kernel, syntax, plane, k + 1, description)
            pydicom.dcmwrite(os.path.join(study, f"CT{base + k + 1:04d}.dcm"), ds, write_like_original=True)
            if number == 2 and k == args.slices // 2:
                be = make_dataset(pixels, 5, kernel, ExplicitVRBigEndian, plane, 1, "Big-endian copy")
                pydicom.dcmwrite(os.path.join(big, "BE0001.dcm"), be, write_like_original=True)
    write_compressed_series(os.path.join(out, "compressed"), raw, args.slices, SERIES[0][3], True)
    write_multiframe(os.path.join(out, "multiframe"), staging, args.slices, SERIES[1][3])
    shutil.rmtree(staging)
    print(f"demo study written to {out}: {len(SERIES) * args.slices} DICOM slices in study/, "
          f"1 big-endian slice in bigendian/, {args.slices} raw slices in raw/, {args.slices} compressed "
          f"slices in compressed/, a {args.slices}-frame file in multiframe/")
    return 0


if __name__ == "__main__":
    sys.exit(main())
