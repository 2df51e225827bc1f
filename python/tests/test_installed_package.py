"""Which copy of the package and of the libraries the tests run against."""

import os

import kestrave
import kestrave._library as library


def test_package_and_libraries_come_from_the_expected_tree():
    expected = os.environ.get("KESTRAVE_EXPECT_PACKAGE_IN")
    loaded = [line.split()[-1] for line in open("/proc/self/maps") if ".so." in line]
    tessik = [path for path in loaded if "libtessik.so" in path]
    lumra = [path for path in loaded if "liblumra.so" in path]
    assert len(set(tessik)) == 1 and len(set(lumra)) == 1, loaded
    if expected:
        root = os.path.realpath(expected)
        assert os.path.realpath(kestrave.__file__).startswith(root + "/"), kestrave.__file__
        assert os.path.realpath(tessik[0]).startswith(root + "/"), tessik
        assert os.path.realpath(lumra[0]).startswith(root + "/"), lumra
        assert os.path.realpath(library.program_folder()).startswith(root + "/")
