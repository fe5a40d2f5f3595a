// Error and schedule logs (a stand-in that logs nothing until the logs are complete).
#include "common/nls/nllog.h"

int LogMsg(const char *) { return 0; }
int LogSchedMsg(const char *) { return 0; }
int ErrorLogPrune() { return 0; }
void nlResetErrorLogName(const char *) {}
void SetMsgLoggingMode(int) {}
