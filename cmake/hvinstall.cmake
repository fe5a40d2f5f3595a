# cmake --install: the programs go where they look for each other. hvkc starts hvktca and hvkstat
# from its own directory, the agent reads hvk.sys and its catalogue beside itself, and every
# program finds <HVK_DIR>/en_US: so programs, catalogue, help and samples share one directory,
# the prefix itself (HV_INSTALL_PROGRAM_DIR), and HVK_DIR names it. The library and its header go
# to lib/ and include/. With the prefix /usr/holv no HVK_DIR is needed: it is the default.
set(HV_INSTALL_PROGRAM_DIR "." CACHE STRING "Directory of the programs, relative to the prefix")
set(HV_INSTALL_LIB_DIR "lib" CACHE STRING "Directory of libApiHV, relative to the prefix")
set(HV_INSTALL_INCLUDE_DIR "include" CACHE STRING "Directory of hvkapi.h, relative to the prefix")

set(hv_programs hvkc hvkadmc hvkstat)
if(TARGET hvk)
  list(APPEND hv_programs hvk)
endif()
install(TARGETS ${hv_programs} RUNTIME DESTINATION ${HV_INSTALL_PROGRAM_DIR})
install(TARGETS ApiHV LIBRARY DESTINATION ${HV_INSTALL_LIB_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/api/hvkapi.h DESTINATION ${HV_INSTALL_INCLUDE_DIR})
# The catalogue and the help files of every language the build made.
install(DIRECTORY ${CMAKE_BINARY_DIR}/holv/ DESTINATION ${HV_INSTALL_PROGRAM_DIR}
        FILES_MATCHING PATTERN "*.cat" PATTERN "*.hlp" PATTERN "*.txt")
# Samples only: an installed hvk.sys or hvk.opt is the administrator's and never overwritten.
install(FILES ${CMAKE_SOURCE_DIR}/client/unx/samples/hvk.sys.sample
        ${CMAKE_SOURCE_DIR}/client/unx/samples/hvk.opt.sample
        DESTINATION ${HV_INSTALL_PROGRAM_DIR})

# The agent is set-uid root or it cannot read the stored passwords for ordinary users. Installed
# by someone else it keeps mode 0755 and the install says what root has to do.
install(TARGETS hvktca RUNTIME DESTINATION ${HV_INSTALL_PROGRAM_DIR})
install(CODE "
  set(hv_agent \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${HV_INSTALL_PROGRAM_DIR}/hvktca\")
  cmake_path(NORMAL_PATH hv_agent)
  execute_process(COMMAND id -u OUTPUT_VARIABLE hv_uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(hv_uid STREQUAL \"0\")
    execute_process(COMMAND chown root:root \${hv_agent} RESULT_VARIABLE hv_rc)
    if(hv_rc EQUAL 0)
      execute_process(COMMAND chmod 4755 \${hv_agent} RESULT_VARIABLE hv_rc)
    endif()
    if(NOT hv_rc EQUAL 0)
      message(FATAL_ERROR \"hvktca: cannot make \${hv_agent} root's with mode 4755\")
    endif()
    message(STATUS \"hvktca: \${hv_agent} is owned by root, mode 4755\")
  else()
    message(STATUS \"hvktca: not installed as root, so \${hv_agent} is not set-uid; ordinary users \"
                   \"cannot use PASSWORDACCESS generate until root runs: \"
                   \"chown root:root \${hv_agent} && chmod 4755 \${hv_agent}\")
  endif()
")
