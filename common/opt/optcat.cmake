# The keyword, option and default tables are generated from optcat.tbl into the build tree.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
set(HV_OPTCAT_CPP ${CMAKE_BINARY_DIR}/generated/common/opt/optcat.cpp)
add_custom_command(
  OUTPUT ${HV_OPTCAT_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/common/opt
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/common/opt/optcatgen.py
          ${CMAKE_SOURCE_DIR}/common/opt/optcat.tbl ${HV_OPTCAT_CPP}
  DEPENDS ${CMAKE_SOURCE_DIR}/common/opt/optcatgen.py ${CMAKE_SOURCE_DIR}/common/opt/optcat.tbl
  COMMENT "Generating the option tables from optcat.tbl"
  VERBATIM)
target_sources(hvopt PRIVATE ${HV_OPTCAT_CPP})
