"""Every wrapped call gives exactly what the C export gives when called directly on copies of
the same buffers with the same values."""

import math

import numpy as np
import pytest

import kestrave


def _slices(phantom_slice):
    guide = np.ascontiguousarray(phantom_slice[::-1])  # a guide that differs from the source
    return phantom_slice.copy(), guide


# Each case: (wrapped call, direct call filling and returning its own output) on one slice.
SLICE_CASES = {
    "bilate2dct": (lambda s, g: kestrave.bilateral(s, 40.0, 1.0, 1.5, guide=g),
                   lambda c, s, g: (lambda d: (c.bilate2dct(s, g, d, 40.0, 1.0, 1.5), d)[1])(s.copy())),
    "bilate2dct along y": (lambda s, g: kestrave.bilateral(s, 40.0, 0.0, 2.0),
                           lambda c, s, g: (lambda d: (c.bilate2dct(s, s, d, 40.0, 0.0, 2.0), d)[1])(s.copy())),
    "bilate2dcts": (lambda s, g: kestrave.bilateral_radius(s, 30.0, 3, 2.0, guide=g),
                    lambda c, s, g: (lambda d: (c.bilate2dcts(s, g, d, 30.0, 3, 2.0), d)[1])(s.copy())),
    "bilate2dms": (lambda s, g: kestrave.bilateral_image(s[:300, :200].copy(), 50.0, 2, 1.5),
                   lambda c, s, g: (lambda i, d: (c.bilate2dms(i, i, d, 200, 300, 50.0, 2, 1.5), d)[1])(
                       s[:300, :200].copy(), np.zeros((300, 200), np.int16))),
    "nlm2dct": (lambda s, g: kestrave.non_local_means(s, 2, 1, 0.8, 40.0),
                lambda c, s, g: (lambda d: (c.nlm2dct(s, d, 2, 1, 0.8, 40.0), d)[1])(s.copy())),
    "mediantd": (lambda s, g: kestrave.median3(s[:7]),
                 lambda c, s, g: (lambda i, d: (c.mediantd(d, i, 512, 7), d)[1])(s[:7].copy(),
                                                                                 np.zeros((7, 512), np.int16))),
    "ctcircleblur": (lambda s, g: kestrave.circle_fade(s, 12.0, -1024),
                     lambda c, s, g: (lambda d: (c.ctcircleblur(d, s, -1024, 12.0), d)[1])(np.zeros_like(s))),
    "ctsmooth_wtf": (lambda s, g: kestrave.smooth(s, 0.5, 0.6, 2.0, kestrave.BUTTERWORTH),
                     lambda c, s, g: (lambda w, d: (c.ctsmooth_wtf(w, d, 0.5, 0.6, 2.0, 1), d)[1])(
                         s.copy(), np.zeros_like(s))),
    "ct2trn": (lambda s, g: kestrave.window_slice(s, 400, 40, 24)[::-1],
               lambda c, s, g: (lambda p: (c.ct2trn(s, p, 400, 40, 24), p)[1])(np.zeros((512, 512), np.uint8))),
    "ct2trn2x": (lambda s, g: kestrave.window_slice_magnified(s, 1500, -500, 100, 30)[::-1],
                 lambda c, s, g: (lambda p: (c.ct2trn2x(s, p, 1500, -500, 0, 100, 30), p)[1])(
                     np.zeros((512, 512), np.uint8))),
    "ct4trn": (lambda s, g: kestrave.window_slice(s.astype(np.float32), 400, 40)[::-1],
               lambda c, s, g: (lambda f, p: (c.ct4trn(f, p, 400, 40, 0), p)[1])(
                   s.astype(np.float32), np.zeros((512, 512), np.uint8))),
    "dr2trn": (lambda s, g: kestrave.window_image(s[:100, :300].copy(), 80, 30)[::-1],
               lambda c, s, g: (lambda i, p: (c.dr2trn(p, i, 300, 100, 80, 30), p)[1])(
                   s[:100, :300].copy(), np.zeros((100, 300), np.uint8))),
    "dr4trn": (lambda s, g: kestrave.window_image(s[:100].astype(np.float32), 80, 30)[::-1],
               lambda c, s, g: (lambda i, p: (c.dr4trn(p, i, 512, 100, 80, 30), p)[1])(
                   s[:100].astype(np.float32), np.zeros((100, 512), np.uint8))),
    "fpj": (lambda s, g: kestrave.forward_project(s, 12, 5),
            lambda c, s, g: (lambda q: (c.fpj(q, s, 12, 5), q)[1])(np.zeros((12, 2050), np.float32))),
    "bpj": (lambda s, g: kestrave.back_project(np.linspace(0, 5, 2050, dtype=np.float32), 0.7, 0.25),
            lambda c, s, g: (lambda q, i: (c.bpj(i, q, 0.7, 0.25), i)[1])(
                np.linspace(0, 5, 2050, dtype=np.float32), np.zeros((512, 512), np.float32))),
}


@pytest.mark.parametrize("name", sorted(SLICE_CASES))
def test_slice_calls_equal_the_direct_call(name, phantom_slice, tessik_direct):
    wrapped_call, direct_call = SLICE_CASES[name]
    source, guide = _slices(phantom_slice)
    before = source.copy()
    wrapped = wrapped_call(source, guide)
    direct = direct_call(tessik_direct, *_slices(phantom_slice))
    assert wrapped.dtype == direct.dtype and wrapped.shape == direct.shape
    difference = np.argwhere(wrapped != direct)
    assert difference.size == 0, "first difference at %s" % (difference[0],)
    assert np.array_equal(source, before), "the caller's source changed"


def test_filters_change_the_slice(phantom_slice):
    # Guards the comparisons above against two calls that both did nothing.
    assert np.count_nonzero(kestrave.bilateral(phantom_slice, 40.0, 1.0, 1.0) != phantom_slice) > 100000
    assert np.count_nonzero(kestrave.smooth(phantom_slice, 0.5, 0.6, 2.0) != phantom_slice) > 100000
    assert kestrave.forward_project(phantom_slice, 12, 5)[5].any()


def test_volume_filters_equal_the_direct_call(phantom_slice, tessik_direct):
    volume = np.stack([np.roll(phantom_slice, 3 * k, axis=1) for k in range(7)])
    slice_direct = np.zeros((512, 512), np.int16)
    tessik_direct.bilate3dcti(volume, volume, slice_direct, 7, 40.0, 1, 1.0, 1, 0.8, 3)
    assert np.array_equal(kestrave.bilateral_volume_slice(volume, 3, 40.0, 1, 1.0, 1, 0.8, threads=False),
                          slice_direct)
    assert np.array_equal(kestrave.bilateral_volume_slice(volume, 3, 40.0, 1, 1.0, 1, 0.8), slice_direct)

    region_direct = volume[3].copy()
    tessik_direct.bilate3dct(volume, volume, region_direct, 40.0, 1.0, 100, 300, 50, 200, 3, 2, 1)
    assert np.array_equal(kestrave.bilateral_volume_region(volume, 3, (100, 300, 50, 200), 40.0, 1.0, 2, 1),
                          region_direct)

    nlm_direct = volume[3].copy()
    tessik_direct.nlm3dct(volume, nlm_direct, 1, 1, 0.8, 40.0, 3)
    assert np.array_equal(kestrave.non_local_means_volume_slice(volume, 3, 1, 1, 0.8, 40.0), nlm_direct)

    z_direct = np.zeros_like(volume)
    tessik_direct.ctzwait(z_direct, volume, 2, 7)
    assert np.array_equal(kestrave.smooth_along_z(volume, 2), z_direct)


def test_frequency_and_detector_calls_equal_the_direct_call(phantom_slice, tessik_direct):
    tf_direct = np.zeros((512, 512), np.float32)
    tessik_direct.cttf(tf_direct, 0.5, 0.7, 3.0, 0)
    assert np.array_equal(kestrave.transfer_function(0.5, 0.7, 3.0, kestrave.GAUSSIAN), tf_direct)

    curve = np.linspace(1.0, 0.0, kestrave.curve_length(0.5), dtype=np.float32)
    curve_direct = np.zeros((512, 512), np.float32)
    tessik_direct.cttf1d2d(curve_direct, 0.5, curve)
    assert np.array_equal(kestrave.transfer_function_from_curve(0.5, curve), curve_direct)
    smoothed_direct = np.zeros_like(phantom_slice)
    work = phantom_slice.copy()
    tessik_direct.ctsmooth_tf1dset(0.5, curve)
    tessik_direct.ctsmooth_wotf(work, smoothed_direct)
    tessik_direct.ctsmooth_tffree()
    assert np.array_equal(kestrave.smooth_with_curve(phantom_slice, 0.5, curve), smoothed_direct)

    random = np.random.default_rng(3)
    real, imaginary = random.normal(size=(2, 256)).astype(np.float32)
    signal = real + 1j * imaginary
    real_direct, imaginary_direct = real.copy(), imaginary.copy()
    tessik_direct.cfft(real_direct, imaginary_direct, 256, 1, 1)
    kestrave.fft(real, imaginary)
    assert np.array_equal(real, real_direct) and np.array_equal(imaginary, imaginary_direct)
    assert np.allclose(real + 1j * imaginary, np.fft.fft(signal), atol=1e-3)
    kestrave.fft(real, imaginary, inverse=True)
    assert np.allclose(real + 1j * imaginary, signal, atol=1e-5)

    counts = random.integers(200, 4000, size=(10, 64)).astype(np.int16)
    dark = np.full_like(counts, 100)
    gain = np.full_like(counts, 4096)
    counts_direct = counts.copy()
    tessik_direct.fpdlogms(counts_direct, dark, gain, 3000.0, 64, 10)
    assert np.array_equal(kestrave.flat_panel_log(counts, dark, gain, 3000.0), counts_direct)

    big = np.tile(phantom_slice, (4, 4))
    projection_direct = np.zeros(2050, np.float32)
    tessik_direct.fpjbig(projection_direct, big, 0.3)
    assert np.array_equal(kestrave.forward_project_big(big, 0.3), projection_direct)


def test_streak_tools_equal_the_direct_calls(phantom_slice, tessik_direct):
    phantom_slice = phantom_slice + np.int16(1024)  # air at about 0, as the streak tools expect
    projection, half, largest = kestrave.streak_project(phantom_slice, 0.6)
    projection_direct, half_direct = np.zeros(512, np.float32), np.zeros((256, 256), np.int16)
    largest_direct = np.zeros(1, np.float32)
    tessik_direct.strkfpj(projection_direct, phantom_slice, half_direct, largest_direct, 0.6)
    assert np.array_equal(projection, projection_direct) and np.array_equal(half, half_direct)
    assert largest == largest_direct[0] and largest > 0
    assert np.array_equal(half, phantom_slice[::2, ::2])

    map_direct = np.zeros((256, 256), np.int16)
    map_largest_direct = np.zeros(1, np.float32)
    map_, map_largest = kestrave.streak_map(projection, largest, 0.2 * largest, 0.6)
    tessik_direct.strkrmap(map_direct, projection, largest, 0.2 * largest, map_largest_direct, 0.6)
    assert np.array_equal(map_, map_direct) and map_largest == map_largest_direct[0] and map_.any()

    other = np.ascontiguousarray(phantom_slice[:, ::-1])
    blended = phantom_slice.copy()
    blended_direct = phantom_slice.copy()
    kestrave.streak_blend(blended, other, map_, projection, largest, 0.2 * largest, map_largest, 0.5, 0.3, 0.6)
    tessik_direct.strkwaitsum(blended_direct, other, map_, projection, largest, 0.2 * largest, map_largest, 0.5,
                              0.3, 0.6)
    assert np.array_equal(blended, blended_direct) and not np.array_equal(blended, phantom_slice)
