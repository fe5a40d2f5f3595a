// Rewriting a file a user edits in place of its owner: the real file behind a link, its owner, group and mode kept.
#pragma once
#include <cstddef>

// Writes len bytes of data as the new contents of the file path names. A symbolic link at path
// stays a link: the file it leads to is rewritten. The new text goes to a temporary file made
// exclusively beside that file (mode 0600 until it is complete), every write checked and synced,
// given the old file's owner, group and mode, and renamed over it; the directory is synced. When
// the directory cannot take a new file or the owner cannot be kept (a user editing a
// group-writable file of someone else), the file is rewritten in place instead: the old text is
// read first, the new one written over it, then cut to its length and synced; a failure writes
// the old text back. 0, or the system's error number, and the file is as it was.
int psRewriteFile(const char *path, const void *data, size_t len);
