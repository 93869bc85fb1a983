# What the Windows program carries besides its code: the version resource and the
# application manifest (cmake/windows), compiled by the MinGW windres. The link leaves
# out the time stamp and strips the symbols itself (strip would stamp the file again),
# so that two builds of one tree give the same bytes.
set(PRINTTEVOL_COMPANY "Ulvarno")
set(PRINTTEVOL_DESCRIPTION "TEVOL report printer")
set(PRINTTEVOL_COPYRIGHT "Copyright (C) 2026 Ulvarno")
set(PRINTTEVOL_VERSION_QUAD "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")

set(PRINTTEVOL_MANIFEST ${PROJECT_BINARY_DIR}/windows/printtevol.manifest)
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/printtevol.manifest ${PRINTTEVOL_MANIFEST} @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/printtevol.rc.in
  ${PROJECT_BINARY_DIR}/windows/printtevol.rc @ONLY)
target_sources(printtevol PRIVATE ${PROJECT_BINARY_DIR}/windows/printtevol.rc)
set_source_files_properties(${PROJECT_BINARY_DIR}/windows/printtevol.rc PROPERTIES
  OBJECT_DEPENDS ${PRINTTEVOL_MANIFEST})
target_link_options(printtevol PRIVATE -Wl,--no-insert-timestamp $<$<CONFIG:Release>:-s>)
