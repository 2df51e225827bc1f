"""kestrave: the CT filters of tessik and the volume renderer of lumra on numpy arrays, and
the program's DICOM reader.

    import kestrave
    series = kestrave.read_series("study")                    # volume (z, y, x) of CT numbers
    smooth = kestrave.bilateral(series.volume[20], 40.0, 1.0, 1.0)
    rgb = kestrave.render(series.volume, spin=30, tilt=10)   # (height, width, 3) uint8

Arrays are checked before anything reaches the libraries (dtype, shape, contiguity, ranges:
ValueError otherwise) and passed without copying; the GIL is released while the libraries
work. The libraries are loaded from the folder this package was built or installed with, from
$KESTRAVE_LIBRARY_DIR, or from the system's library path.
"""

from .dicom import Series, read_headers, read_series
from .filters import (bilateral, bilateral_image, bilateral_radius, bilateral_volume_region, bilateral_volume_slice,
                      circle_fade, median3, non_local_means, non_local_means_volume_slice)
from .projection import (back_project, flat_panel_log, forward_project, forward_project_big, sinogram,
                         smooth_along_z, streak_blend, streak_map, streak_project)
from .rendering import (colour_ramp, cut_depth, cut_region, depth_render, magnify, photo_real_render, render, restore,
                        view_parameters)
from .smoothing import (ALL_PASS, BUTTERWORTH, GAUSSIAN, HIGH_PASS, curve_length, fft, smooth, smooth_with_curve,
                        transfer_function, transfer_function_from_curve)
from .window import window_image, window_slice, window_slice_magnified

__version__ = "0.90"
