// The catalogue text of a message number for widgets: the message-text function the GUI installs with MotifMessageSetFunction.
#pragma once

// The catalogue text, or "??%05d??" with the number when the catalogue has none; never null.
// One static buffer, overwritten by the next call: callers copy.
char *dUnxTextGet(int number);
// The same as the framework's text function; the data pointer (the application object) is unused.
char *dUnxTextGetCB(void *data, int number);
