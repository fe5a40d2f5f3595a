// Pruning of the schedule log by its retention period.
#pragma once

// A retention of this many days (or more) means no limit: nothing is pruned.
enum { SCH_RETENTION_NO_LIMIT = 10000 };

// File names the pruner uses in the log's directory: pruned lines are appended to the save file
// (save mode 'S'); the new log is built in a uniquely named temporary of the prefix below and
// renamed over the old one, so a failure at any point leaves the old log as it was.
#define SCH_PRUNE_SAVE_NAME "hvksched.pru"
#define SCH_PRUNE_TEMP_NAME "hvkprune"

// Drops the lines of the schedule log logName that are retentionDays or more days old (lines
// without a date go with the dated line before them). saveMode 'S' (or 's') appends them to
// SCH_PRUNE_SAVE_NAME beside the log, anything else discards them. A log that is a symbolic link
// stays a link: the file it names is rewritten. A log name that is not a regular file is left
// alone. Messages 1483/1484 (start/end), 11082 and 1488 (counts, save file), 1485 (failure).
// Returns 0 (pruned, or nothing to do) or -1 (failed; the old log is unchanged).
int PruneScheduleLog(const char *logName, unsigned retentionDays, char saveMode);
