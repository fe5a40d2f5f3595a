# The return-code header and the GUI's code-to-message map, written from common/ut/hvrc.tbl into
# the build tree. Written once at configure time so that every file finds them, and again by the
# build whenever the table or its generator changes (a file whose text is unchanged keeps its
# time, so only what a changed code touches recompiles); every target waits for them.
set(HV_GEN_DIR ${CMAKE_BINARY_DIR}/gen)
include_directories(${HV_GEN_DIR})
set(hv_rc_table ${CMAKE_SOURCE_DIR}/common/ut/hvrc.tbl)
set(hv_rc_gen ${CMAKE_SOURCE_DIR}/cmake/hvrcgen.cmake)
set(hv_rc_outputs ${HV_GEN_DIR}/common/ut/hvrc.h ${HV_GEN_DIR}/common/ut/hvrcreg.h
                  ${HV_GEN_DIR}/client/comgui/dcgrcmap.inc)
execute_process(COMMAND ${CMAKE_COMMAND} -DTABLE=${hv_rc_table} -DOUT=${HV_GEN_DIR} -P ${hv_rc_gen}
                RESULT_VARIABLE hv_rc_result)
if(NOT hv_rc_result EQUAL 0)
  message(FATAL_ERROR "the return-code table does not generate")
endif()
add_custom_command(OUTPUT ${hv_rc_outputs}
                   COMMAND ${CMAKE_COMMAND} -DTABLE=${hv_rc_table} -DOUT=${HV_GEN_DIR} -P ${hv_rc_gen}
                   DEPENDS ${hv_rc_table} ${hv_rc_gen}
                   COMMENT "Generating the return-code header and map")
add_custom_target(hv_rc_tables ALL DEPENDS ${hv_rc_outputs})

# Makes every target of dir and its subdirectories wait for the generated files.
function(hv_rc_tables_first dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(NOT t STREQUAL "hv_rc_tables" AND NOT type STREQUAL "INTERFACE_LIBRARY")
      add_dependencies(${t} hv_rc_tables)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    hv_rc_tables_first(${sub})
  endforeach()
endfunction()
