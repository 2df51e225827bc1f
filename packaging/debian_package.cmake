# One Debian package, kestrave, with everything installed above. The shared-library
# dependencies come from dpkg-shlibdeps; the rest are what the program and the Python package
# load at run time: Qt's X11 platform plugin, python3 and numpy.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrave)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Kestrave developers <kestrave@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "CT workstation: DICOM viewer, volume renderer and CT image-processing libraries")
set(CPACK_PACKAGE_DESCRIPTION
    "Kestrave reads CT slices from DICOM files, shows them through a window, measures regions, assembles\n"
    "volumes and renders them. The libraries lumra (ray casting) and tessik (CT filters) come with their\n"
    "headers, pkg-config files and CMake packages, and a Python package (kestrave) calls them on numpy arrays.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, python3, python3-numpy")
# Pictures saved from Python (the README's example) and the Python tests.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3-pil, python3-pydicom, python3-pytest")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/prerm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
include(CPack)
