// MACRO of hvkc: a file of commands read as the input until it ends.
#pragma once

// 0 when the MACRO file is open and is the input now, -1 (reported) otherwise.
int HvcMacro();
