# `cpack -G DEB` in the build folder: quorvelle_VERSION_ARCH.deb with what `cmake --install` puts under
# /usr. Depends: what dpkg-shlibdeps reads from the program, plus the packages of the libraries the
# program opens by SONAME on first use (libvips, FFmpeg's libraries, poppler), which no linker sees.
# Recommends: the Debian packages of the tools the steps run, and Qt's Wayland platform plugin, without
# which a Wayland session with no XWayland opens no window (the program then names the package). The
# tools Debian lacks come with the package itself (packaging/CMakeLists.txt).
set(CPACK_PACKAGE_NAME quorvelle)
set(CPACK_PACKAGE_VENDOR "Harvik")
set(CPACK_PACKAGE_CONTACT "Quorvelle developers" CACHE STRING "The package's Maintainer field")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Batch processor for images, PDFs, videos and audio files")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Drop files into one window, build an ordered list of steps (resize, convert and optimize images, strip "
    "metadata, rotate, compress and extract text from PDFs, convert video and audio, rename), see what will "
    "happen to every file before anything is written, and run the batch. The work is done by command-line "
    "tools the system provides; sources are never modified. Three tools that Debian does not package come "
    "with this package, in /usr/lib/quorvelle/bin (not on PATH), with their licences in "
    "/usr/share/doc/quorvelle/tools: MozJPEG's cjpeg (JPEG encoding), oxipng (lossless PNG optimization) "
    "and gifski (animated GIFs).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "imagemagick, libimage-exiftool-perl, jpegoptim, qpdf, poppler-utils, ffmpeg, libjxl-tools, qt6-wayland")

find_program(DPKG_QUERY dpkg-query)
get_property(opened GLOBAL PROPERTY QUORVELLE_OPENED_LIBRARIES)
set(openedPackages "")
if(DPKG_QUERY)
    foreach(library IN LISTS opened)
        execute_process(COMMAND ${DPKG_QUERY} -S ${library} OUTPUT_VARIABLE owner RESULT_VARIABLE failed
                        ERROR_QUIET)
        # "libvips42:amd64: /usr/lib/x86_64-linux-gnu/libvips.so.42"
        if(NOT failed AND owner MATCHES "^([^:, ]+)")
            list(APPEND openedPackages ${CMAKE_MATCH_1})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES openedPackages)
endif()
list(JOIN openedPackages ", " CPACK_DEBIAN_PACKAGE_DEPENDS)

include(CPack)
