# `cmake --install`: the programs in bin, the Unicode data that seeds the caches in
# share/quorix/data (the program looks there from bin/..), the icon and the desktop entry.
include(GNUInstallDirs)

if(TARGET quorix)
  install(TARGETS quorix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(TARGETS quorix-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES
    ${CMAKE_SOURCE_DIR}/data/Blocks.txt
    ${CMAKE_SOURCE_DIR}/data/UnicodeData.txt
    ${CMAKE_SOURCE_DIR}/data/PropertyValueAliases.txt
    ${CMAKE_SOURCE_DIR}/data/README.md
  DESTINATION ${CMAKE_INSTALL_DATADIR}/quorix/data)

install(FILES ${CMAKE_SOURCE_DIR}/data/icons/quorix.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/data/icons/quorix.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
install(FILES ${CMAKE_SOURCE_DIR}/data/quorix.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
