// Signals: a handler installed, and the mask around a session carried by the trusted agent (SIGCHLD unblocked, the old mask kept).
#pragma once
#include "common/ut/hvtypes.h"

// Room for the system's signal set, kept opaque above the platform layer.
struct psSigMask_t {
    uint64 words[16];
};

// Unblocks SIGCHLD for the calling thread and keeps the previous mask in *saved: 0, or -1.
int psUnblockSigChild(psSigMask_t *saved);
// Puts back a mask kept by psUnblockSigChild: 0, or -1.
int psRestoreSigMask(const psSigMask_t *saved);

// Empty mask, no notice of stopped children. The result of sigaction.
int install_sig_handler(int sig, void (*handler)(int));
