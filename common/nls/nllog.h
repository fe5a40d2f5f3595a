// The error log and the schedule log.
#pragma once

// Pruned error-log entries are kept here (save mode), beside the error log.
#define NL_PRUNE_SAVE_NAME  "hvkerlog.pru"
// The pruner builds the new log in a temporary file of this name and a unique suffix.
#define NL_PRUNE_TEMP_NAME  "hvkprune"
#define NL_DEFAULT_ERRORLOG "hvkerror.log"
#define NL_API_ERRORLOG     "hvierror.log"
#define NL_DEFAULT_SCHEDLOG "hvksched.log"

// Appends "date time text" (and a newline when the text has none) to the error log; prunes it
// first once per process. 0 while logging is off or before the option values are set,
// RC_ERRLOG_NO_NAME, RC_ERRLOG_OPEN, RC_ERRLOG_WRITE, else the number of characters written.
int LogMsg(const char *text);
// Appends text to the schedule log, with date and time when the previous text ended its line.
// 0, or 1 when the log cannot be opened.
int LogSchedMsg(const char *text);
// Removes entries older than the retention days; 0, or -1 when the log cannot be read. A log in
// which no line starts with a date is left as it is.
int ErrorLogPrune();
// A copy of name becomes the error log name; NULL changes nothing.
void nlResetErrorLogName(const char *name);
// Both logs on (1) or off (0).
void SetMsgLoggingMode(int on);
