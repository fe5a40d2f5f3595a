// The message-text function the GUI installs with MotifMessageSetFunction.
#pragma once

// The catalogue text of a message number, or a placeholder when the catalogue has none; never
// null. The data pointer (the application object) is not used.
char *dUnxTextGetCB(void *data, int number);
