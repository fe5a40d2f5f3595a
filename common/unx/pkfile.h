// Line-by-line copy of a text file.
#pragma once

// Copies source to target (created or emptied), calling SwitchProcess after every line.
// 1 on success; 0 when either file cannot be opened (no target is made for a missing source)
// or when reading or writing fails.
int pkCopyFile(const char *source, const char *target);
