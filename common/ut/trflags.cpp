// Trace flags (a stand-in until the trace facility is complete).
#include "common/ut/trace.h"

uint8 Trace[TR_NUM_FLAGS];
