# Installing Zindra:
#   lib/zindra/zindra, lib/zindra/cheats.dat   the program and its collection,
#                                              which it reads beside its real
#                                              location
#   bin/zindra                                 a relative link to the program
#   share/applications/org.zindra.Zindra.desktop
#                                              the menu entry
#   share/icons/hicolor/<N>x<N>/apps/zindra.png
#   share/metainfo/org.zindra.Zindra.metainfo.xml
#                                              what software centres show
#   share/man/man1/zindra.1.gz
# A folder of its own keeps cheats.dat out of bin/. The menu entry and the
# metadata are named after the AppStream component's id, org.zindra.Zindra.

set(ZINDRA_INSTALL_DIR lib/zindra)
set(ZINDRA_SCREENSHOT_URL "" CACHE STRING
    "Web address (https) where assets/screenshots/main-window.png is published; \
empty leaves the screenshot out of the AppStream metadata, which accepts no other kind of address")

install(TARGETS zindra RUNTIME DESTINATION ${ZINDRA_INSTALL_DIR})
install(FILES assets/cheats.dat DESTINATION ${ZINDRA_INSTALL_DIR})

# Relative, so that it holds under any prefix and inside a package's staging root.
set(zindra_command_link ${CMAKE_CURRENT_BINARY_DIR}/install/zindra)
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/install)
file(CREATE_LINK ../${ZINDRA_INSTALL_DIR}/zindra ${zindra_command_link} SYMBOLIC)
install(FILES ${zindra_command_link} DESTINATION bin)

install(FILES assets/org.zindra.Zindra.desktop DESTINATION share/applications)
install(DIRECTORY assets/icons/hicolor DESTINATION share/icons FILES_MATCHING PATTERN "zindra.png")

if(ZINDRA_SCREENSHOT_URL)
  set(ZINDRA_METAINFO_SCREENSHOTS "  <screenshots>
    <screenshot type=\"default\">
      <caption>L'elenco dei giochi e le gabole di quello scelto</caption>
      <image type=\"source\">${ZINDRA_SCREENSHOT_URL}</image>
    </screenshot>
  </screenshots>")
else()
  set(ZINDRA_METAINFO_SCREENSHOTS "")
endif()
configure_file(assets/org.zindra.Zindra.metainfo.xml.in ${CMAKE_CURRENT_BINARY_DIR}/install/org.zindra.Zindra.metainfo.xml
               @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/install/org.zindra.Zindra.metainfo.xml DESTINATION share/metainfo)

# Manual pages are installed compressed, without a name or a time in the
# gzip header, so that two builds give the same bytes.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS assets/zindra.1)
execute_process(COMMAND gzip -9n -c ${CMAKE_CURRENT_SOURCE_DIR}/assets/zindra.1
                OUTPUT_FILE ${CMAKE_CURRENT_BINARY_DIR}/install/zindra.1.gz
                COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/install/zindra.1.gz DESTINATION share/man/man1)
