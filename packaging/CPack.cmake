# A Debian package of what `cmake --install` installs; library dependencies
# come from dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sigilcraft)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Chinese ink seal designer with a true-size preview")
set(CPACK_PACKAGE_DESCRIPTION "Sigilcraft composes round Chinese ink seals with a live preview at printed size
and saves them as GIF files. sigilcraft-cli makes the same seals without a window,
and reads and converts GIF files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Sigilcraft developers <sigilcraft@localhost>")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Seal text needs a CJK face; none is linked, so shlibdeps cannot see it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk")
include(CPack)
