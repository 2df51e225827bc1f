"""The library calls release the GIL: other Python threads run while a filter works."""

import threading
import time

import numpy as np

import kestrave


def test_python_runs_during_a_library_call(phantom_slice):
    # A call of a tenth of a second or more, so that a pause of this thread on a busy machine stays short beside it.
    image = np.tile(phantom_slice, (6, 6))
    window = {}

    def filter_in_thread():
        window["start"] = time.perf_counter()
        kestrave.bilateral_image(image, 40.0, 3, 2.0)
        window["end"] = time.perf_counter()

    worker = threading.Thread(target=filter_in_thread)
    ticks = []
    worker.start()
    while worker.is_alive():
        ticks.append(time.perf_counter())
    worker.join()
    duration = window["end"] - window["start"]
    inside = [window["start"]] + [t for t in ticks if window["start"] < t < window["end"]] + [window["end"]]
    longest_pause = max(b - a for a, b in zip(inside, inside[1:]))
    # Holding the GIL, the call would stop this thread for its whole length.
    assert longest_pause < duration / 2, (longest_pause, duration)
