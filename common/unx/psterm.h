// Terminal and signal services of the command-line programs: the controlling terminal without echo, window size, stream kinds.
#pragma once
#include "common/ut/hvtypes.h"

// Saved terminal modes and a saved signal action; the contents belong to this layer.
struct psTtyState_t {
    alignas(8) unsigned char data[128];
};
struct psSigState_t {
    alignas(8) unsigned char data[256];
};

// The controlling terminal "/dev/tty" opened for reading and writing: a descriptor, or -1.
int psTtyOpen();
void psTtyClose(int fd);
// Saves the modes of fd into *saved and turns echo off: 0, or -1 when the modes cannot be read
// or set (nothing is changed then).
int psTtyEchoOff(int fd, psTtyState_t *saved);
// Puts the saved modes back at once: 0 or -1.
int psTtyRestore(int fd, const psTtyState_t *saved);
// One byte from fd: 1 with *c, 0 at end of file, PS_READ_INTR when a signal cut the wait
// short, -1 on another error.
enum { PS_READ_INTR = -2 };
int psReadByte(int fd, char *c);

// The terminal window of standard output: 0 with rows and columns as the terminal reports them
// (either may be 0), -1 when it does not tell.
int psWindowSize(int *rows, int *cols);
// 1 when the descriptor is a regular file or a FIFO, 0 otherwise or when it cannot be examined.
int psIsFileOrFifo(int fd);
// 1 when the descriptor is a terminal.
int psIsTerminal(int fd);

typedef void (*psSigFunc_t)(int);
// Installs handler for sig (no SA_RESTART: a blocking read returns early), saving the previous
// action into *saved when saved is not null: 0 or -1.
int psSigInstall(int sig, psSigFunc_t handler, psSigState_t *saved);
int psSigRestore(int sig, const psSigState_t *saved);
// Sends sig to the own process.
void psSigRaise(int sig);
