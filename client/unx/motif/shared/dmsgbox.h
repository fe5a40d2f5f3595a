// The GUI's message boxes, the output hooks of the catalogue messages and the application they hang on.
#pragma once
#include <X11/Intrinsic.h>

class MotifApplication;

// The application object of gSoup (null before it exists); message boxes and dialogs hang on it.
MotifApplication *dApplication();

// A modal box: kind 1 error (OK), 2 question (OK, Cancel), 3 information (OK), 4 question (Yes,
// No); text and title cut to 999 bytes, a null title is message 15322. 1 for the first button,
// else 0. An empty text or another kind shows nothing (1 for kinds 1 and 3, else 0).
int msgAlertBoxString(const char *text, int kind, const char *title);
// The same with catalogue message msgno formatted without inserts.
int msgAlertBoxNLS(unsigned short msgno, int kind, const char *title);
// Output hook of message severities 4 to 8: an error box titled 15640; a message about a missing
// or damaged catalogue gets the fixed title "error" and button "OK".
void msgAlertString(const char *text);
// Output hook of severities 0 to 3: a line on standard error, the text into the trace.
void msgInfoString(const char *text);
