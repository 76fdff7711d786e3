# The Debian package: 'make package' (or cpack -G DEB in the build folder) packs what
# 'cmake --install' installs, under /usr.
set(SW_PACKAGE_MAINTAINER "The Sorrelwright developers <developers@sorrelwright.org>"
  CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sorrelwright)
set(CPACK_PACKAGE_VENDOR "The Sorrelwright developers")
set(CPACK_PACKAGE_CONTACT ${SW_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "put the ID3 tags and file names of MP3 files in order")
# Lines of the long description shorter than 80 columns, as Debian wants them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Sorrelwright finds the MP3 files of a folder tree, shows each file's ID3v1\n"
  "tag, ID3v2 tag and what its file name says side by side, and builds a clean\n"
  "ID3v2.3 tag from them. Saving renames the file after a naming pattern, removes\n"
  "the ID3v1 tag and rewrites the file; a mover files the list into Artist/Album\n"
  "or Genre/Artist/Album folders without overwriting anything.\n")
if(TARGET sorrelwright)
  string(APPEND CPACK_PACKAGE_DESCRIPTION
    "The package holds the desktop program and its command-line front end.")
else()
  string(APPEND CPACK_PACKAGE_DESCRIPTION "The package holds the command-line front end.")
endif()
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${SW_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps reads the programs' shared libraries and writes Depends from them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
if(TARGET sorrelwright)
  # The window icon is drawn by Qt's SVG icon engine, a plugin loaded at run time that no linked
  # library reveals to dpkg-shlibdeps.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS libqt6svg6)
  # The window asks for Arial; this font has its metrics.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-liberation)
endif()

include(CPack)
