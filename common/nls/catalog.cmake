# The message catalogue hvkclientV3.cat, built by gencat from common/nls/msg/*.msg.
find_program(HV_GENCAT gencat REQUIRED)

# Programs find the catalogue as <HVK_DIR>/en_US/hvkclientV3.cat; in the build tree HVK_DIR is:
set(HV_CATALOG_DIR ${CMAKE_BINARY_DIR}/holv)
set(hv_msg_dir ${CMAKE_SOURCE_DIR}/common/nls/msg)
set(hv_cat_check ${CMAKE_SOURCE_DIR}/common/nls/catcheck.cmake)
set(hv_cat ${HV_CATALOG_DIR}/en_US/hvkclientV3.cat)
file(GLOB hv_msg_sources CONFIGURE_DEPENDS ${hv_msg_dir}/*.msg)
list(SORT hv_msg_sources)

# gencat merges into an existing catalogue, so every build starts from an empty one.
add_custom_command(OUTPUT ${hv_cat}
  COMMAND ${CMAKE_COMMAND} -DMSGDIR=${hv_msg_dir} -P ${hv_cat_check}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${HV_CATALOG_DIR}/en_US
  COMMAND ${CMAKE_COMMAND} -E rm -f ${hv_cat}.new
  COMMAND ${HV_GENCAT} ${hv_cat}.new ${hv_msg_sources}
  COMMAND ${CMAKE_COMMAND} -E rename ${hv_cat}.new ${hv_cat}
  DEPENDS ${hv_msg_sources} ${hv_cat_check}
  COMMENT "Building the message catalogue"
  VERBATIM)
add_custom_target(hvcatalog ALL DEPENDS ${hv_cat})
add_dependencies(hvfound hvcatalog)

# Fails when the code uses a message number that has no catalogue entry.
add_test(NAME nls/catalogue
  COMMAND ${CMAKE_COMMAND} -DMSGDIR=${hv_msg_dir} -DSRCDIR=${CMAKE_SOURCE_DIR} -P ${hv_cat_check})
set_tests_properties(nls/catalogue PROPERTIES LABELS unit)

# Tests find the built catalogue, and gencat for catalogues of their own, through these.
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY COMPILE_DEFINITIONS
  "HV_TEST_CATALOG_DIR=\"${HV_CATALOG_DIR}\"" "HV_GENCAT=\"${HV_GENCAT}\"")
