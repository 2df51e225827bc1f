#!/usr/bin/python3
"""Overhead of the kestrave Python wrapper against the same tessik calls made from C.

usage (from the repository, after building): PYTHONPATH=build/python bench/python/wrapper_overhead.py [BUILD=build]

Small call: mediantd on a 4 x 16 image (the library's work is negligible: the figure is the
per-call cost of checks, ctypes and the result array). Large call: bilate2dct on a 512 x 512
slice. Each figure is the median of many single calls; the C program is built against the
build's headers and libraries and run in the same session.
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np

import kestrave
from kestrave import _library

REPEATS = 2001


def median_ns(call, repeats):
    times = []
    for _ in range(repeats):
        start = time.perf_counter_ns()
        call()
        times.append(time.perf_counter_ns() - start)
    return statistics.median(times)


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    here = os.path.dirname(os.path.abspath(__file__))
    repository = os.path.dirname(os.path.dirname(here))
    with tempfile.TemporaryDirectory() as folder:
        program = os.path.join(folder, "call_timing")
        subprocess.run(["cc", "-O2", "-std=c11", os.path.join(here, "call_timing.c"), "-I",
                        os.path.join(repository, "tessik", "include"), "-L", os.path.join(build, "bin"), "-ltessik",
                        "-Wl,-rpath," + os.path.join(build, "bin"), "-o", program], check=True)
        output = subprocess.run([program, str(REPEATS)], check=True, stdout=subprocess.PIPE, text=True).stdout
    c_times = {name: float(value) for name, value in (line.split() for line in output.splitlines())}

    slice_ = ((np.arange(512 * 512, dtype=np.int64) * 7919) % 2000 - 1000).astype(np.int16).reshape(512, 512)
    small = slice_.reshape(-1)[:64].copy().reshape(4, 16)
    small_out = np.zeros_like(small)
    filtered = np.zeros_like(slice_)
    direct = _library.tessik  # the same exports with the package's argument types, without the checks
    large_repeats = max(5, REPEATS // 20)
    figures = {
        "small": (median_ns(lambda: kestrave.median3(small), REPEATS),
                  median_ns(lambda: kestrave.median3(small, out=small_out), REPEATS),
                  median_ns(lambda: direct.mediantd(small_out, small, 16, 4), REPEATS)),
        "large": (median_ns(lambda: kestrave.bilateral(slice_, 40.0, 1.5, 1.5), large_repeats),
                  median_ns(lambda: kestrave.bilateral(slice_, 40.0, 1.5, 1.5, out=filtered), large_repeats),
                  median_ns(lambda: direct.bilate2dct(slice_, slice_, filtered, 40.0, 1.5, 1.5), large_repeats)),
    }
    print("%-6s %14s %14s %14s %14s %10s" % ("call", "C (ns)", "wrapper (ns)", "wrapper+out", "ctypes only",
                                               "overhead"))
    for name, (wrapped, wrapped_out, ctypes_only) in figures.items():
        c = c_times[name]
        print("%-6s %14.0f %14.0f %14.0f %14.0f %9.2fx" % (name, c, wrapped, wrapped_out, ctypes_only, wrapped / c))


if __name__ == "__main__":
    main()
