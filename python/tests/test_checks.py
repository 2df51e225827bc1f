"""Bad arguments raise ValueError naming the argument, and nothing reaches the C library."""

import numpy as np
import pytest

import kestrave
import kestrave._library as library

SLICE = np.zeros((512, 512), np.int16)
VOLUME = np.zeros((9, 512, 512), np.int16)
SMALL_VOLUME = np.zeros((16, 16, 16), np.int16)
RAMP = kestrave.colour_ramp()
VIEW = kestrave.view_parameters()
MATERIAL = np.array([60.0, 0.95, 0.5], np.float32)
RENDER = dict(colours=RAMP, width=32, height=32, low=150.0, high=400.0, angles=(0.0, 0.0, 0.0), view=VIEW,
              ambient=0.35, material=MATERIAL)

# (call, words the message must contain)
BAD_CALLS = {
    "float slice": (lambda: kestrave.bilateral(SLICE.astype(np.float32), 40.0, 1.0, 1.0), "dtype int16"),
    "big-endian slice": (lambda: kestrave.bilateral(SLICE.astype(">i2"), 40.0, 1.0, 1.0), "dtype int16"),
    "list for a slice": (lambda: kestrave.median3([[1, 2, 3]]), "numpy array"),
    "slice too small": (lambda: kestrave.bilateral(SLICE[:256].copy(), 40.0, 1.0, 1.0), "shape (512, 512)"),
    "non-contiguous slice": (lambda: kestrave.bilateral(np.zeros((512, 1024), np.int16)[:, ::2], 40.0, 1.0, 1.0),
                             "C-contiguous"),
    "unaligned slice": (lambda: kestrave.bilateral(np.frombuffer(bytearray(2 * 512 * 512 + 1), np.int16, 512 * 512, 1)
                                                   .reshape(512, 512), 40.0, 1.0, 1.0), "aligned"),
    "transposed slice": (lambda: kestrave.non_local_means(SLICE.T, 2, 1, 1.0, 40.0), "C-contiguous"),
    "guide of another size": (lambda: kestrave.bilateral(SLICE, 40.0, 1.0, 1.0, guide=SLICE[:, :500].copy()),
                              "guide"),
    "kernel over 256 weights": (lambda: kestrave.bilateral(SLICE, 40.0, 6.0, 6.0), "256 weights"),
    "radius over 7": (lambda: kestrave.bilateral_radius(SLICE, 40.0, 8, 2.0), "radius"),
    "zero range scale": (lambda: kestrave.bilateral(SLICE, 0.0, 1.0, 1.0), "sigma_range"),
    "NaN scale": (lambda: kestrave.bilateral(SLICE, float("nan"), 1.0, 1.0), "finite"),
    "out aliasing the source": (lambda: kestrave.bilateral(SLICE, 40.0, 1.0, 1.0, out=SLICE), "overlap"),
    "nlm reach over 10": (lambda: kestrave.non_local_means(SLICE, 8, 3, 1.0, 40.0), "exceed 10"),
    "nlm3d slices missing": (lambda: kestrave.non_local_means_volume_slice(VOLUME, 2, 2, 1, 1.0, 40.0), "z"),
    "slice index beyond volume": (lambda: kestrave.bilateral_volume_slice(VOLUME, 9, 40.0, 1, 1.0, 1, 1.0), "z"),
    "region reaching outside": (lambda: kestrave.bilateral_volume_region(VOLUME, 4, (1, 300, 50, 200), 40.0, 1.0, 2,
                                                                         1), "outside"),
    "fft length not a power of 2": (lambda: kestrave.fft(np.zeros(100, np.float32), np.zeros(100, np.float32)),
                                    "power of 2"),
    "fft parts of two lengths": (lambda: kestrave.fft(np.zeros(64, np.float32), np.zeros(32, np.float32)),
                                 "imaginary"),
    "transfer kind 4": (lambda: kestrave.transfer_function(0.5, 0.7, 2.0, 4), "kind"),
    "curve too short": (lambda: kestrave.transfer_function_from_curve(0.5, np.ones(100, np.float32)),
                        "curve needs"),
    "view beyond the sinogram": (lambda: kestrave.forward_project(SLICE, 12, 12), "view"),
    "sinogram of other size": (lambda: kestrave.forward_project(SLICE, 12, 1, np.zeros((12, 2048), np.float32)),
                               "sinogram"),
    "projection too short": (lambda: kestrave.back_project(np.zeros(1024, np.float32), 0.0), "projection"),
    "z smoothing a = 0": (lambda: kestrave.smooth_along_z(VOLUME, 0), "a must"),
    "window width beyond 16 bits": (lambda: kestrave.window_slice(SLICE, 40000, 40), "width"),
    "window of an int32 image": (lambda: kestrave.window_image(np.zeros((4, 4), np.int32), 400, 40), "dtype"),
    "integer given as float": (lambda: kestrave.window_slice(SLICE, 400.5, 40), "integer"),
    "render volume of floats": (lambda: kestrave.depth_render(SMALL_VOLUME.astype(np.float32), **RENDER), "dtype"),
    "render volume flat": (lambda: kestrave.depth_render(SLICE, **RENDER), "dimensions"),
    "render width 1": (lambda: kestrave.depth_render(SMALL_VOLUME, **dict(RENDER, width=1)), "width"),
    "high not above low": (lambda: kestrave.depth_render(SMALL_VOLUME, **dict(RENDER, high=150.0)), "high"),
    "ramp of 256 floats": (lambda: kestrave.depth_render(SMALL_VOLUME, **dict(RENDER, colours=RAMP[0].copy())),
                           "colours"),
    "view too short": (lambda: kestrave.depth_render(SMALL_VOLUME, **dict(RENDER, view=VIEW[:100].copy())), "view"),
    "zero zoom": (lambda: kestrave.depth_render(SMALL_VOLUME, **dict(RENDER, view=np.zeros(103, np.float32))),
                  "zoom"),
    "material of doubles": (lambda: kestrave.depth_render(SMALL_VOLUME, **dict(RENDER, material=MATERIAL.astype(
        np.float64))), "material"),
    "no workers": (lambda: kestrave.depth_render(SMALL_VOLUME, workers=0, **RENDER), "workers"),
    "picture of other size": (lambda: kestrave.depth_render(SMALL_VOLUME, picture=np.zeros((32, 31, 4), np.uint8),
                                                            **RENDER), "picture"),
    "map side 1": (lambda: kestrave.photo_real_render(SMALL_VOLUME, map_side=1, **RENDER), "map_side"),
    "map side 513": (lambda: kestrave.photo_real_render(SMALL_VOLUME, map_side=513, **RENDER), "map_side"),
    "magnify RGB picture": (lambda: kestrave.magnify(np.zeros((8, 8, 3), np.uint8), 16, 16), "picture"),
    "cut a read-only volume": (lambda: kestrave.cut_region(np.broadcast_to(SMALL_VOLUME, (16, 16, 16)), (0, 0, 0),
                                                           (0, 1), (0, 1)), "volume"),
    "restore from other shape": (lambda: kestrave.restore(SMALL_VOLUME.copy(), SMALL_VOLUME[:8].copy()), "saved"),
    "streak map with high = low": (lambda: kestrave.streak_map(np.zeros(512, np.float32), 5.0, 5.0, 0.0), "differ"),
    "streak blend of a read-only slice": (lambda: kestrave.streak_blend(
        np.broadcast_to(SLICE, (512, 512)), SLICE, np.zeros((256, 256), np.int16), np.zeros(512, np.float32), 1.0,
        0.0, 10.0, 0.5, 0.3, 0.0), "writable"),
    "streak blend with an empty map range": (lambda: kestrave.streak_blend(
        SLICE.copy(), SLICE, np.zeros((256, 256), np.int16), np.zeros(512, np.float32), 1.0, 0.0, 10.0, 1.0, 0.3,
        0.0), "no range"),
    "render spin NaN": (lambda: kestrave.render(SMALL_VOLUME, spin=float("nan")), "spin"),
    "render zoom 4": (lambda: kestrave.render(SMALL_VOLUME, zoom=4.0), "zoom"),
}


class _Spy:
    def __init__(self):
        self.called = []

    def __call__(self, name):
        def record(*arguments):
            self.called.append(name)

        return record


@pytest.fixture
def no_library_calls(monkeypatch):
    """Every export the package binds replaced by a recorder."""
    spy = _Spy()
    for dll, names in ((library.tessik, library._TESSIK_EXPORTS), (library.lumra, library._LUMRA_EXPORTS)):
        for name in names:
            monkeypatch.setattr(dll, name, spy(name))
    return spy


@pytest.mark.parametrize("name", sorted(BAD_CALLS))
def test_bad_arguments_raise_before_the_library(name, no_library_calls):
    call, words = BAD_CALLS[name]
    with pytest.raises(ValueError) as raised:
        call()
    assert words in str(raised.value)
    assert no_library_calls.called == []


def test_read_only_out_is_refused(no_library_calls):
    out = np.zeros((512, 512), np.int16)
    out.setflags(write=False)
    with pytest.raises(ValueError, match="out must be writable"):
        kestrave.median3(SLICE, out=out)
    assert no_library_calls.called == []


def test_good_arguments_do_reach_the_library(no_library_calls):
    # The spy sees calls, so the empty lists above mean something.
    kestrave.bilateral(SLICE, 40.0, 1.0, 1.0)
    kestrave.depth_render(SMALL_VOLUME, **RENDER)
    assert no_library_calls.called == ["bilate2dct", "vr3dz1ms"]
