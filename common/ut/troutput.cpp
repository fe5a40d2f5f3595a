// Trace output (a stand-in that writes nothing until the trace facility is complete).
#include "common/ut/trace.h"

int trPrintf(const char *, unsigned, const char *, ...) { return 0; }
int trNlsPrintf(const char *, unsigned, unsigned, ...) { return 0; }
int trTracePoint(const char *, unsigned, int, const char *, ...) { return 0; }
int trNlsTracePoint(const char *, unsigned, int, unsigned, ...) { return 0; }
int trPrint(const char *, ...) { return 0; }
int trLogPrintf(const char *, unsigned, int, const char *, ...) { return 0; }
int trNlsLogPrintf(const char *, unsigned, int, unsigned, ...) { return 0; }
int trNlsvLogPrintf(const char *, unsigned, int, unsigned, va_list) { return 0; }
