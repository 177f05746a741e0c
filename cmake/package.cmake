# The release archive (cmake --build --preset win32 --target package): both
# executables, the sample data file, and the README, the two references
# and the guides of the utility, the tool and fleets
# as plain text with CR LF line ends. Its name carries the project's version,
# which the executables' VERSIONINFO and tq571res --version carry too.
set(TQ_PACKAGE_TEXT ${CMAKE_BINARY_DIR}/package-text)
set(TQ_PACKAGE_DOCS README.md docs/data-file.md docs/registry.md docs/utility.md docs/tool.md docs/fleet.md)
foreach(doc ${TQ_PACKAGE_DOCS})
  get_filename_component(name ${doc} NAME_WE)
  # @ONLY, so that nothing in the texts but @NAME@ could be replaced; none holds that.
  configure_file(${CMAKE_SOURCE_DIR}/${doc} ${TQ_PACKAGE_TEXT}/${name}.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${TQ_PACKAGE_TEXT}/${name}.txt DESTINATION .)
endforeach()

install(TARGETS tq571cfg tq571res RUNTIME DESTINATION .)
install(FILES ${CMAKE_SOURCE_DIR}/tests/fixtures/sample.dat DESTINATION sample RENAME TQ571RES.DAT)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME tq571)
set(CPACK_PACKAGE_VENDOR tq571)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME tq571-${PROJECT_VERSION}-win32)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
