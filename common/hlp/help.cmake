# The help file of hvkc, <build>/holv/en_US/hvkc.hlp, written by hlpgen.py from our own help texts
# and the option catalogue (every option the client reads gets an entry).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(hv_help_dir ${CMAKE_SOURCE_DIR}/common/hlp)
set(hv_help_file ${CMAKE_BINARY_DIR}/holv/en_US/hvkc.hlp)
add_custom_command(OUTPUT ${hv_help_file}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/holv/en_US
  COMMAND ${Python3_EXECUTABLE} ${hv_help_dir}/hlpgen.py
          --text ${hv_help_dir}/hvkc-help.txt
          --options ${CMAKE_SOURCE_DIR}/common/opt/optcat.tbl
          --out ${hv_help_file}
  DEPENDS ${hv_help_dir}/hlpgen.py ${hv_help_dir}/hvkc-help.txt
          ${CMAKE_SOURCE_DIR}/common/opt/optcat.tbl
  COMMENT "Building the help file"
  VERBATIM)
add_custom_target(hvhelpfile ALL DEPENDS ${hv_help_file})
