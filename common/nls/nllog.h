// The error log and the schedule log.
#pragma once

int LogMsg(const char *text);
int LogSchedMsg(const char *text);
int ErrorLogPrune();
void nlResetErrorLogName(const char *name);
void SetMsgLoggingMode(int on);
