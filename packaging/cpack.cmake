# Included from the top level, after every install rule.
# The Debian package of everything installed (cmake --build --preset release --target package, or
# scripts/package.sh for the hardened build that is checked with lintian).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvor)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Kelvor developers")
set(CPACK_PACKAGE_CONTACT "Kelvor developers <kelvor@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "railway dispatcher's workplace on a Czech line")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Kelvor simulates the workplace of a railway dispatcher who controls five
stations of a fictional Czech line from one track diagram: setting train and
shunting routes by clicking signals, throwing points, closing level crossings
and giving consent to trains offered by the neighbour stations. Trains run to
a timetable with random extra trains; every mistake costs penalty points. All
texts of the program are Czech.

The package holds the window program kelvor, the headless runner kelvor-sim
for scripted runs and the data tool kelvor-data, with the data set of the
controlled area 04.")
# A Debian package installs below /usr whatever prefix the build was configured for; the
# programs find their data set relative to themselves.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Not "games": Debian keeps that section for packages with programs in /usr/games, and the
# three programs here live together in bin/.
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The run-time halves of what scripts/setup.sh installs to build: the C++ run time, Qt 6
# (base with its platform plugins, and multimedia for the sounds) and zlib.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 12), zlib1g (>= 1:1.1.4), \
libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), \
libqt6multimedia6 (>= 6.4), qt6-qpa-plugins")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/package")
include(CPack)
