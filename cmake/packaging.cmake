# SPDX-License-Identifier: MIT
# Installation and packages: the programs, their man pages, the licence and,
# with the window, its desktop entry, icons and AppStream metainfo, where a
# Linux desktop looks for them; `cpack -G DEB` makes a Debian package of it.
include(GNUInstallDirs)

# Folders made by the install as files are, whatever the umask: a package's
# bytes must not depend on who built it.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                                GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
  # Windows: a zip of the two .exe files (static, stripped), a short
  # README.txt and the licence, all at its top: the windows_zip target.
  install(TARGETS dds-tables RUNTIME DESTINATION .)
  if(DDS_BUILD_GUI)
    install(TARGETS dds-calculator RUNTIME DESTINATION .)
  endif()
  configure_file(data/windows/README.txt ${CMAKE_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(LICENSE ${CMAKE_BINARY_DIR}/LICENSE.txt COPYONLY)
  install(FILES ${CMAKE_BINARY_DIR}/README.txt ${CMAKE_BINARY_DIR}/LICENSE.txt DESTINATION .)
  # Made by Info-ZIP rather than CPack, whose zip holds the builder's user id
  # and lists the files in the order the file system gives them.
  find_program(DDS_ZIP zip)
  if(DDS_ZIP)
    set(zip ${CMAKE_BINARY_DIR}/dds-calculator-${PROJECT_VERSION}-win64.zip)
    add_custom_target(windows_zip
                      COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DZIP_PROGRAM=${DDS_ZIP}
                              -DOUTPUT=${zip} -P ${PROJECT_SOURCE_DIR}/cmake/windows-zip.cmake
                      COMMENT "Making ${zip}" VERBATIM)
    add_dependencies(windows_zip dds-tables)
    if(DDS_BUILD_GUI)
      add_dependencies(windows_zip dds-calculator)
    endif()
  else()
    message(STATUS "zip not found: no windows_zip target")
  endif()
  return()
endif()

set(DDS_PACKAGE dds-tables)
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${DDS_PACKAGE})

install(TARGETS dds-tables RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(DDS_BUILD_GUI)
  install(TARGETS dds-calculator RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# A compiler's identification in each binary (.comment) is of no use to a
# user; Debian's policy wants it gone. After the (optional) strip.
set(programs dds-tables)
if(DDS_BUILD_GUI)
  list(APPEND programs dds-calculator)
endif()
foreach(program IN LISTS programs)
  install(CODE "
    set(installed \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\")
    if(EXISTS \"\${installed}\")
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment \"\${installed}\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endforeach()

# Man pages and the changelog, compressed as Debian's policy asks: gzip -9,
# without a name or time stamp, so the bytes depend on nothing but the text.
set(compressed)
set(man_pages dds-tables.1)
if(DDS_BUILD_GUI)
  list(APPEND man_pages dds-calculator.1)
endif()
foreach(source IN LISTS man_pages ITEMS debian/changelog)
  get_filename_component(name ${source} NAME)
  set(output ${CMAKE_BINARY_DIR}/compressed/${name}.gz)
  add_custom_command(OUTPUT ${output}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/compressed
                     COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/data/${source} > ${output}
                     DEPENDS ${PROJECT_SOURCE_DIR}/data/${source} VERBATIM)
  list(APPEND compressed ${output})
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${compressed})
foreach(page IN LISTS man_pages)
  install(FILES ${CMAKE_BINARY_DIR}/compressed/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/compressed/changelog.gz DESTINATION ${doc_dir})

# The licence as a machine-readable Debian copyright file: the text of
# LICENSE, each line indented, an empty one as " .".
file(READ LICENSE licence)
string(REGEX REPLACE "^.*\n\nPermission" "Permission" licence_terms "${licence}")
string(REGEX REPLACE "\n$" "" licence_terms "${licence_terms}")
string(REGEX REPLACE "\n\n" "\n.\n" licence_terms "${licence_terms}")
string(REGEX REPLACE "\n" "\n " licence_terms "${licence_terms}")
file(WRITE ${CMAKE_BINARY_DIR}/copyright
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: dds-tables\n\n"
     "Files: *\nCopyright: 2026 The dds-tables developers\nLicense: MIT\n\n"
     "License: MIT\n ${licence_terms}\n")
install(FILES ${CMAKE_BINARY_DIR}/copyright DESTINATION ${doc_dir})

if(DDS_BUILD_GUI)
  install(FILES data/${DDS_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES data/${DDS_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES data/icons/${DDS_APP_ID}.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(size 48 128)
    install(FILES data/icons/${DDS_APP_ID}-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${DDS_APP_ID}.png)
  endforeach()
endif()

# A Debian package, dds-tables_VERSION_ARCH.deb with the calculator in it:
# cpack -G DEB in the build directory. With SOURCE_DATE_EPOCH set, CPack
# gives every file that time, so one commit gives one package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${DDS_PACKAGE})
set(CPACK_PACKAGE_VENDOR "Vorbek Calculator developers")
set(CPACK_PACKAGE_CONTACT "Vorbek Calculator developers <dds-tables@users.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Vorbek Calculator: AD9851 tuning-word tables for PIC firmware")
set(CPACK_PACKAGE_DESCRIPTION
    "Vorbek Calculator: a calculator window and the dds-tables command, which
write the iftable.inc and decades.inc include files of PIC16F8 firmware
driving an AD9851 synthesizer, exactly as a 64-bit-significand
floating-point unit computes the tuning words.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
# The libraries it links, found by dpkg-shlibdeps; Qt's platform plugins come
# with libqt6gui6.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
