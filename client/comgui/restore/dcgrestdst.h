// The destination record's path choice: the dialog's button, and the engine's preserve-path value.
#pragma once
#include <cstddef>
#include "client/comgui/restore/dcgrestopt.h"

// The path buttons, in the dialog's order.
enum { RESTDEST_BTN_COMPLETE = 0, RESTDEST_BTN_SUBTREE = 1, RESTDEST_BTN_NOBASE = 2, RESTDEST_BTN_NONE = 3 };

// The button the record selects: subtree first, then no base, then none, else complete.
int cgDestPathButton(const DcgRestoreDestOptions *options);
// Clears the four path fields and sets the one of button (an unknown button sets completePath).
void cgDestSetPathButton(DcgRestoreDestOptions *options, int button);
// The engine's preserve-path value: 2 complete, 1 subtree, 3 no base when exactly one directory
// is selected (else 1), 0 none.
int cgDestPreservePath(const DcgRestoreDestOptions *options, bool oneDirectorySelected);
// The path entry's text for destPath: an empty destPath is the current directory ("/" when it cannot
// be had); a "/" is appended when missing and there is room. Bounded by size.
void cgDestPathShown(const char *destPath, char *out, size_t size);
// destPath from the typed text: one trailing "/" removed from a longer text, an empty text is "/".
// The text is cut to fit destPath.
void cgDestPathTyped(const char *text, DcgRestoreDestOptions *options);
// The messages of cgDestPathCheck; each takes the typed text as its insert.
enum { RESTDEST_MSG_NOT_FULL = 15542, RESTDEST_MSG_NOT_DIR = 15543 };
// 0 when the typed text can name the destination directory: a full path (empty is "/") whose
// nearest part that exists is a directory, the restore making the rest; else the message that
// says why not: RESTDEST_MSG_NOT_FULL when it does not begin with "/", RESTDEST_MSG_NOT_DIR
// when it, or a directory it would lie in, is something else.
unsigned cgDestPathCheck(const char *text);
