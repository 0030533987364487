# SPDX-License-Identifier: GPL-3.0-or-later
# What `cmake --install` puts in place, and so what the Debian package (debian/, built by
# scripts/package) holds: the program and its media module, its manual page, the desktop entry
# with its icon, the AppStream metainfo, the copyright file and the changelog.
include(GNUInstallDirs)

install(TARGETS voxline RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The media module, in the package's private library folder, where the program looks for it.
install(TARGETS voxline-media LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/voxline)
install(FILES data/voxline.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/voxline.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES data/voxline.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Word prediction's vocabulary and phrases of spoken English, where the program looks for them.
install(FILES data/everyday-words.txt data/everyday-phrases.txt
        DESTINATION ${CMAKE_INSTALL_DATADIR}/voxline)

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
voxline_install_compressed(${CMAKE_SOURCE_DIR}/debian/changelog ${CMAKE_INSTALL_DOCDIR})

