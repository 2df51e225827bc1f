"""The renderer, magnification and cutting wrappers equal the direct calls; render() is the
depth renderer with the program's conversions."""

import math

import numpy as np
import pytest

import kestrave

ANGLES = (0.4, -0.3, 0.1)
MATERIAL = np.array([60.0, 0.95, 0.5], np.float32)


def _view(lights=5):
    return kestrave.view_parameters([(5.0 + 3 * k, -15.0 + 2 * k) for k in range(lights)], zoom=1.25, pan=(2.0, -3.0))


def test_depth_renderer_equals_the_direct_call(phantom_volume, lumra_direct):
    ramp = kestrave.colour_ramp()
    view = _view(1)
    wrapped = kestrave.depth_render(phantom_volume, ramp, 64, 56, 150.0, 400.0, ANGLES, view, 0.35, MATERIAL, 8)
    direct = np.zeros((56, 64, 4), np.uint8)
    lumra_direct.vr3dz1ms(direct, phantom_volume, ramp, 48, 48, 48, 64, 56, 150.0, 400.0, *ANGLES, view, 0.35,
                          MATERIAL, 8)
    assert np.array_equal(wrapped, direct)
    assert wrapped[..., :3].any(), "the ball must show"


def test_photo_real_pair_equals_the_direct_calls(phantom_volume, lumra_direct):
    ramp = kestrave.colour_ramp(200, 120, 40, 0.8)
    view = _view(5)
    wrapped = kestrave.photo_real_render(phantom_volume, ramp, 48, 48, 150.0, 400.0, ANGLES, view, 0.7, MATERIAL,
                                         map_side=40, workers=4)
    direct = np.zeros((48, 48, 4), np.uint8)
    lumra_direct.vr3dsdms(direct, phantom_volume, 48, 48, 48, 48, 48, 40, 150.0, 400.0, *ANGLES, view, 4)
    lumra_direct.vr3dzxms(direct, phantom_volume, ramp, 48, 48, 48, 48, 48, 40, 150.0, 400.0, *ANGLES, view, 0.7,
                          MATERIAL, 4)
    assert np.array_equal(wrapped, direct)
    assert wrapped[..., :3].any()


def test_magnification_and_cuts_equal_the_direct_calls(phantom_volume, lumra_direct):
    picture = np.random.default_rng(5).integers(0, 255, size=(20, 30, 4), dtype=np.uint8)
    direct = np.zeros((45, 70, 4), np.uint8)
    lumra_direct.ucharcubicmag(direct, picture, 70, 45, 30, 20)
    assert np.array_equal(kestrave.magnify(picture, 70, 45), direct)

    for wrapped_cut, direct_cut in (
            (lambda v: kestrave.cut_region(v, ANGLES, (-5.0, 8.0), (-20.0, 3.5)),
             lambda v: lumra_direct.cutroi(v, 48, 48, 48, *ANGLES, -5.0, -20.0, 8.0, 3.5)),
            (lambda v: kestrave.cut_depth(v, ANGLES, -4),
             lambda v: lumra_direct.cut3dexec(v, 48, 48, 48, *ANGLES, -4))):
        wrapped, direct = phantom_volume.copy(), phantom_volume.copy()
        assert wrapped_cut(wrapped) is wrapped
        direct_cut(direct)
        assert np.array_equal(wrapped, direct)
        assert not np.array_equal(wrapped, phantom_volume), "the cut must remove something"
        kestrave.restore(wrapped, phantom_volume)
        assert np.array_equal(wrapped, phantom_volume)


def test_render_is_the_depth_renderer_with_the_programs_conversions(phantom_volume, lumra_direct):
    rgb = kestrave.render(phantom_volume, spin=30, tilt=-20, size=64)
    assert rgb.shape == (64, 64, 3) and rgb.dtype == np.uint8
    pi = np.float32(4.0) * np.arctan(np.float32(1.0))
    radians = [float(np.float32(d) * pi / np.float32(180.0)) for d in (30.0, -20.0, 0.0)]
    view = np.zeros(103, np.float32)
    view[0] = np.float32(math.tan(float(np.float32(5.0) * pi / np.float32(180.0))))
    view[1] = np.float32(math.tan(float(np.float32(-15.0) * pi / np.float32(180.0))))
    view[100] = 1.0
    direct = np.zeros((64, 64, 4), np.uint8)
    lumra_direct.vr3dz1ms(direct, phantom_volume, kestrave.colour_ramp(), 48, 48, 48, 64, 64, 150.0, 400.0, *radians,
                          view, 0.35, MATERIAL, 8)
    assert np.array_equal(rgb, direct[..., 2::-1])
    assert rgb.any()
    # The default height keeps the volume's shape, and a taller voxel makes a taller picture.
    assert kestrave.render(phantom_volume[:24], size=64).shape == (32, 64, 3)
    assert kestrave.render(phantom_volume[:24], size=64, aspect=2.0).shape == (64, 64, 3)


def test_photo_real_render_spreads_four_lights_around_the_main_one(phantom_volume, lumra_direct):
    rgb = kestrave.render(phantom_volume, spin=-40, tilt=15, size=64, photo_real=True, spread=(30.0, 20.0))
    pi = np.float32(4.0) * np.arctan(np.float32(1.0))

    def slope(degrees):
        return np.float32(math.tan(float(np.float32(degrees) * pi / np.float32(180.0))))

    view = np.zeros(103, np.float32)
    for index, (h, v) in enumerate([(5, -15), (-10, -25), (20, -25), (-10, -5), (20, -5)]):
        view[2 * index], view[2 * index + 1] = slope(h), slope(v)
    view[100] = 1.0
    radians = [float(np.float32(d) * pi / np.float32(180.0)) for d in (-40.0, 15.0, 0.0)]
    direct = np.zeros((64, 64, 4), np.uint8)
    lumra_direct.vr3dsdms(direct, phantom_volume, 48, 48, 48, 64, 64, 200, 150.0, 400.0, *radians, view, 8)
    lumra_direct.vr3dzxms(direct, phantom_volume, kestrave.colour_ramp(), 48, 48, 48, 64, 64, 200, 150.0, 400.0,
                          *radians, view, 0.7, MATERIAL, 8)
    assert np.array_equal(rgb, direct[..., 2::-1]) and rgb.any()


def test_colour_ramp_follows_the_tint():
    ramp = kestrave.colour_ramp(150, 70, 0, 0.5)
    assert ramp.shape == (3, 256) and ramp.dtype == np.float32
    assert list(ramp[:, 0]) == [150, 70, 0] and list(ramp[:, 255]) == [255, 255, 255]
    assert ramp[0, 64] == np.rint(np.float32(150) + np.float32(105) * np.float32((64 / 255) ** 0.5))
