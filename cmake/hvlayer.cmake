# A layer library is built from every source of its folders, so adding a file needs no edit here.
function(hv_layer name)
  set(srcs)
  foreach(dir ${ARGN})
    file(GLOB dsrcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND srcs ${dsrcs})
  endforeach()
  if(NOT srcs)
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
endfunction()

# One unit-test program per source folder: test/<folder>/*.cpp.
# A folder of the GUI's application keeps its tests in subfolders by function: RECURSE.
function(hv_unit_test dir)
  cmake_parse_arguments(U "RECURSE" "" "" ${ARGN})
  if(U_RECURSE)
    file(GLOB_RECURSE tsrcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/test/${dir}/*.cpp)
  else()
    file(GLOB tsrcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/test/${dir}/*.cpp)
  endif()
  if(NOT tsrcs)
    return()
  endif()
  string(REPLACE "/" "_" tname "ut_${dir}")
  add_executable(${tname} ${tsrcs})
  target_link_libraries(${tname} PRIVATE ${U_UNPARSED_ARGUMENTS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${tname} TEST_PREFIX "${dir}/" PROPERTIES LABELS unit
                       DISCOVERY_TIMEOUT 60)
endfunction()

# Links the whole of a layer library, with only the layers it names below it, into a shared
# object that must leave no symbol undefined: a call that runs upward fails the build here.
# (Sanitizer builds leave their runtime's symbols to the program, so they skip the check.)
function(hv_layer_link_check name)
  if(HV_SANITIZE)
    return()
  endif()
  add_library(${name}_linkcheck SHARED ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  target_link_libraries(${name}_linkcheck PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}>")
  target_link_options(${name}_linkcheck PRIVATE -Wl,-z,defs)
endfunction()
