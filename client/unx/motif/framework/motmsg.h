// Message texts of the framework: numbers become texts through a function the application installs.
#pragma once

typedef char *(*MotifMessageFunction_t)(void *data, int number);

void MotifMessageSetFunction(MotifMessageFunction_t function, void *data);
// The installed function's text, or "?n?" in a buffer the next fallback overwrites. The caller
// does not own the result.
char *MotifMessage(int number);
