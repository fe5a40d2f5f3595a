// Message output (a stand-in that formats nothing until the catalogue exists).
#include "common/nls/nlmsg.h"

int nlprintf(unsigned, ...) { return 0; }
int nlvfprintf(FILE *, unsigned, va_list) { return 0; }
int nlfprintf(FILE *, unsigned, ...) { return 0; }
int nlcprintf(unsigned, ...) { return 0; }
int nlsprintf(char *buffer, unsigned, ...) { if (buffer) *buffer = '\0'; return 0; }
int nlvsprintf(char *buffer, unsigned, va_list) { if (buffer) *buffer = '\0'; return 0; }
int nlMessage(unsigned, char *buffer, ...) { if (buffer) *buffer = '\0'; return -1; }
static char nlEmpty[1];
char *nlmessage(unsigned, ...) { return nlEmpty; }
