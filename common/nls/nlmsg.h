// Numbered message output: every user-visible text is a catalogue message.
#pragma once
#include <cstdarg>
#include <cstdio>

int nlprintf(unsigned msgNum, ...);
int nlvfprintf(FILE *stream, unsigned msgNum, va_list args);
int nlfprintf(FILE *stream, unsigned msgNum, ...);
int nlcprintf(unsigned msgNum, ...);
int nlsprintf(char *buffer, unsigned msgNum, ...);
int nlvsprintf(char *buffer, unsigned msgNum, va_list args);
int nlMessage(unsigned msgNum, char *buffer, ...);
char *nlmessage(unsigned msgNum, ...);
