# What `cmake --install` puts in place and what `cpack -G DEB` packs: the program and its media
# module, its manual
# page, the desktop entry with its icon and the copyright file. scripts/package builds the
# package from a Release build of its own.
include(GNUInstallDirs)

install(TARGETS voxline RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The media module, in the package's private library folder, where the program looks for it.
install(TARGETS voxline-media LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/voxline)
install(FILES data/voxline.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/voxline.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES data/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Word prediction's vocabulary of spoken English, where the program looks for it.
install(FILES data/everyday-words.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/voxline)

# The manual page and the changelog are installed compressed, without a time stamp, so that two
# builds give the same bytes.
find_program(VOXLINE_GZIP gzip REQUIRED)
function(voxline_install_compressed source destination)
  get_filename_component(name ${source} NAME)
  set(packed ${CMAKE_BINARY_DIR}/${name}.gz)
  add_custom_command(OUTPUT ${packed}
    COMMAND sh -c "\"${VOXLINE_GZIP}\" -9nc \"$1\" > \"$2\"" sh ${source} ${packed}
    DEPENDS ${source} VERBATIM)
  add_custom_target(voxline_${name} ALL DEPENDS ${packed})
  install(FILES ${packed} DESTINATION ${destination})
endfunction()
voxline_install_compressed(${CMAKE_SOURCE_DIR}/data/voxline.1 ${CMAKE_INSTALL_MANDIR}/man1)
voxline_install_compressed(${CMAKE_SOURCE_DIR}/data/changelog ${CMAKE_INSTALL_DOCDIR})

set(VOXLINE_PACKAGE_MAINTAINER "VOXLINE developers <voxline@example.org>" CACHE STRING
  "The Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME voxline)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VOXLINE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the program and its module link are found by dpkg-shlibdeps; the window's VGA font comes from
# console-data.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "console-data")
# Word prediction's English n-gram data; without it only the user's own words are suggested.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libpresage-data")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "typing-to-speech aid for a person who cannot speak")
set(CPACK_PACKAGE_DESCRIPTION "Type a line and press ENTER: VOXLINE speaks it at once, with the built-in
voice (espeak-ng) through the sound card or with a hardware speech
synthesizer on a serial port.

Abbreviations expand into phrases, corrected words are sent in the spelling
the synthesizer pronounces well, the keys F2 to F8 speak prepared phrases,
numbers are turned into words, and a memo keeps a line for later. It runs in
a terminal or in a window of its own, and can be used with one hand.")
include(CPack)
