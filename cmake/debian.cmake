# The Debian package of the native tool (cmake --build --preset native
# --target package): tq571res, its manual pages, its completions for bash,
# zsh and fish, the copyright file and the changelog, into
# build/package/tq571res_VERSION_ARCH.deb.
include(GNUInstallDirs)
set(TQ_DEB_STAGE ${CMAKE_BINARY_DIR}/deb-files)
find_program(TQ_SCDOC scdoc REQUIRED)
find_program(TQ_GZIP gzip REQUIRED)
file(MAKE_DIRECTORY ${TQ_DEB_STAGE} ${CMAKE_BINARY_DIR}/man)

# gzip -9n: no name or time stamp inside, so a rebuild is byte for byte the same.
function(tq_gzip source target)
  add_custom_command(OUTPUT ${target} COMMAND ${TQ_GZIP} -9nc ${source} > ${target} DEPENDS ${source} VERBATIM)
endfunction()

file(GLOB TQ_MAN_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/man/*.scd)
set(TQ_DEB_FILES)
foreach(source ${TQ_MAN_SOURCES})
  get_filename_component(page ${source} NAME_WLE)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${page}
    COMMAND ${TQ_SCDOC} < ${source} > ${CMAKE_BINARY_DIR}/man/${page}
    DEPENDS ${source} VERBATIM)
  tq_gzip(${CMAKE_BINARY_DIR}/man/${page} ${TQ_DEB_STAGE}/${page}.gz)
  list(APPEND TQ_DEB_FILES ${TQ_DEB_STAGE}/${page}.gz)
  install(FILES ${TQ_DEB_STAGE}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# The completions come from the tool's own command tables.
set(TQ_COMPLETIONS
  "bash\;share/bash-completion/completions\;tq571res"
  "zsh\;share/zsh/vendor-completions\;_tq571res"
  "fish\;share/fish/vendor_completions.d\;tq571res.fish")
foreach(row ${TQ_COMPLETIONS})
  list(GET row 0 shell)
  list(GET row 1 folder)
  list(GET row 2 name)
  add_custom_command(OUTPUT ${TQ_DEB_STAGE}/${shell}/${name}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TQ_DEB_STAGE}/${shell}
    COMMAND $<TARGET_FILE:tq571res> completion ${shell} > ${TQ_DEB_STAGE}/${shell}/${name}
    DEPENDS tq571res VERBATIM)
  list(APPEND TQ_DEB_FILES ${TQ_DEB_STAGE}/${shell}/${name})
  install(FILES ${TQ_DEB_STAGE}/${shell}/${name} DESTINATION ${folder})
endforeach()

set(TQ_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/tq571res)
tq_gzip(${CMAKE_SOURCE_DIR}/packaging/debian/changelog ${TQ_DEB_STAGE}/changelog.gz)
list(APPEND TQ_DEB_FILES ${TQ_DEB_STAGE}/changelog.gz)
install(FILES ${TQ_DEB_STAGE}/changelog.gz ${CMAKE_SOURCE_DIR}/packaging/debian/copyright DESTINATION ${TQ_DOC_DIR})
add_custom_target(tq571res_package_files ALL DEPENDS ${TQ_DEB_FILES})

install(TARGETS tq571res RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tq571res)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "tq571 team <tq571@example.invalid>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_SOURCE_DIR}/build/package)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "check tq571 resolution data files and set up the device key")
# CPack makes the summary the first line and this the long description.
set(CPACK_PACKAGE_DESCRIPTION "tq571res reads the resolution data file of the tq571 display configuration
utility (TQ571RES.DAT) with the utility's own reader. It reports what the
dialog will not list and why, mends what can be mended, writes timing
sections from the VESA standards and from a monitor's EDID, and serves
editors as a language server. For administrators it writes the registry
file that sets the driver's device key as the dialog would, and reads such
a key back from an export or an offline SYSTEM hive.")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
