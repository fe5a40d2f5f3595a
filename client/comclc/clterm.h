// Terminal services the command-line programs share: redirection tests, screen size, reading a password.
#pragma once
#include "common/ut/hvtypes.h"

// 23 rows and 1024 columns when standard output is a file or pipe, else the terminal's size
// less one each way (23 and 79 when it is unknown).
void clUtGetScreenSize(int32 *rows, int32 *cols);
int clUtIsStdoutRedirected();
int clUtIsStdinRedirected();
// 1 when lines are read plainly: the EDITOR option is off or standard input is redirected.
int clUtUseFget();
// A password from "/dev/tty" without echo, upper-cased, at most size - 1 characters (the rest of
// the line is read and dropped): 0, or -1 when the terminal cannot be used. An interrupt key
// ends the reading; the terminal is restored and the signal then delivered to the program.
int clUtReadPassword(char *buffer, uint16 size);
// The SIGINT handler clUtReadPassword installs while it reads.
void Catch(int sig);
// 1 when the last clUtReadPassword met the end of input before any character.
int clcPasswordEof();
