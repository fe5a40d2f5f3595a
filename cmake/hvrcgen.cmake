# Writes the return-code header and the GUI's code-to-message table from the one table of
# return codes: cmake -DTABLE=<table> -DOUT=<directory> -P hvrcgen.cmake. Fails on a number
# given twice, a name given twice, an unsorted table or a line it cannot read, so that a code
# cannot get a second name nor the map a code the header does not know.
cmake_minimum_required(VERSION 3.25)
file(STRINGS "${TABLE}" lines ENCODING UTF-8)
set(enum "")
set(negs "")
set(pairs "")
set(quiet "")
set(reg "")
set(names "")
set(last "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]*(#|$)")
    continue()
  endif()
  if(NOT line MATCHES "^(-?[0-9]+) +([A-Z][A-Z0-9_]*|-) +(ok|status|error|comm) +([0-9]+|unknown|quiet)( +(.*))?$")
    message(FATAL_ERROR "${TABLE}: cannot read: ${line}")
  endif()
  set(num ${CMAKE_MATCH_1})
  set(name ${CMAKE_MATCH_2})
  set(cls ${CMAKE_MATCH_3})
  set(msg ${CMAKE_MATCH_4})
  set(note "${CMAKE_MATCH_6}")
  if(NOT last STREQUAL "" AND NOT num GREATER last)
    message(FATAL_ERROR "${TABLE}: ${num} after ${last}: the table is sorted and gives a number once")
  endif()
  set(last ${num})
  if(NOT name STREQUAL "-")
    if(name IN_LIST names)
      message(FATAL_ERROR "${TABLE}: ${name} names two numbers")
    endif()
    list(APPEND names ${name})
    set(comment "")
    if(NOT note STREQUAL "")
      set(comment "  // ${note}")
    endif()
    if(num LESS 0)
      string(APPEND negs "#define ${name} ((unsigned int)${num})${comment}\n")
    else()
      string(APPEND enum "    ${name} = ${num},${comment}\n")
    endif()
    set(qname "\"${name}\"")
  else()
    set(qname "nullptr")
  endif()
  if(msg STREQUAL "quiet")
    string(APPEND quiet "    ${num},\n")
    set(rmsg "HV_RC_MSG_QUIET")
  elseif(msg STREQUAL "unknown")
    set(rmsg "HV_RC_MSG_UNKNOWN")
  else()
    string(APPEND pairs "    {${num}, ${msg}},\n")
    set(rmsg ${msg})
  endif()
  string(APPEND reg "    {${num}, ${qname}, HV_RC_CLASS_${cls}, ${rmsg}},\n")
endforeach()

set(banner "// Generated from common/ut/hvrc.tbl by cmake/hvrcgen.cmake: edit the table, not this file.\n")
file(CONFIGURE OUTPUT "${OUT}/common/ut/hvrc.h.tmp" @ONLY CONTENT
"${banner}// Return codes shared across the client (0 is success).
#pragma once

enum : unsigned int {
${enum}};

// Connection failures travel as negative values in the unsigned code.
${negs}")
file(CONFIGURE OUTPUT "${OUT}/common/ut/hvrcreg.h.tmp" @ONLY CONTENT
"${banner}// Every return code of the table: number, name (null for a code known only by its
// message), class and the message the GUI shows for it.
#pragma once

enum HvRcClass { HV_RC_CLASS_ok, HV_RC_CLASS_status, HV_RC_CLASS_error, HV_RC_CLASS_comm };
// The GUI shows its unknown-error message for the code: logged, or quietly.
enum { HV_RC_MSG_UNKNOWN = -1, HV_RC_MSG_QUIET = -2 };

struct HvRcEntry {
    int rc;
    const char *name;
    HvRcClass cls;
    int msg;
};

inline constexpr HvRcEntry hvRcRegistry[] = {
${reg}};
")
file(CONFIGURE OUTPUT "${OUT}/client/comgui/dcgrcmap.inc.tmp" @ONLY CONTENT
"${banner}// The pairs of the GUI's code-to-message map, sorted by code, and the codes it maps quietly.
constexpr RcPair rcTable[] = {
${pairs}};
constexpr int rcQuiet[] = {
${quiet}};
")
# Only a changed file is replaced, so an unchanged table rebuilds nothing.
foreach(f common/ut/hvrc.h common/ut/hvrcreg.h client/comgui/dcgrcmap.inc)
  file(COPY_FILE "${OUT}/${f}.tmp" "${OUT}/${f}" ONLY_IF_DIFFERENT)
  file(REMOVE "${OUT}/${f}.tmp")
endforeach()
