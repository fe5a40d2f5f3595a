// Confirm settings of a transaction list: when the sender stops to ask the server for a Confirm, and how many it asked for.
#pragma once
#include "common/ut/hvtypes.h"
#include "common/ut/timer.h"

// Intervals in seconds.
enum : uint32 {
    CONFIRM_FIRST_INTERVAL = 10,       // until the timer has expired once
    CONFIRM_LATER_INTERVAL = 45,       // afterwards, unless the server's time-out is shorter
    CONFIRM_TIMEOUT_LIMIT = 55         // server time-outs below this shorten the later interval
};

typedef struct ConfirmSettings {
    uint32 laterInterval;
    uint32 firstInterval;
    hvTimer_t *objTimer;               // never created
    hvTimer_t *txnTimer;               // owned; null: no Confirm is ever sent
    uint32 txnRunning;
    uint32 compressionMode;            // for the trace only
    uint32 extendedVerbs;              // for the trace only
    uint32 poppedOnce;                 // the transaction timer expired since the set-up
    uint32 confirmsThisTxn;
    uint32 confirmsTotal;
    uint32 commTimeout;                // seconds; 0 when the server gave none
} ConfirmSettings;

// Every operation takes a null settings pointer and then does nothing (or answers 0).

// A zeroed object with the three values kept; null when memory runs out.
ConfirmSettings *hvCreateConfirmSettings(uint32 compressionMode, uint32 commTimeout,
                                         uint32 extendedVerbs);
// Counters, intervals and the transaction timer; once, right after creation.
void hvSetupConfirmThresholds(ConfirmSettings *settings);
// The later interval for a server communication time-out (0: none): always above 0, and below
// the time-out when the time-out is short, so that a Confirm reaches the server in time.
uint32 hvConfirmLaterInterval(uint32 commTimeout);
// Starts (or restarts) the transaction timer: with the later interval once it has expired.
void hvStartTxnConfirmTimer(ConfirmSettings *settings);
// 1 when the transaction timer has expired (the next interval then begins), else 0.
int hvHasTxnConfirmTimerPopped(ConfirmSettings *settings);
// The per-object timer is never made: these do nothing and answer 0.
void hvStartObjConfirmTimer(ConfirmSettings *settings);
int hvHasObjConfirmTimerPopped(ConfirmSettings *settings);
// One more Confirm, counted before it is sent.
void hvIncrNumberOfConfirmsDone(ConfirmSettings *settings);
// Zeroes the count of the current server transaction.
void hvInitNumberOfConfirmsDone(ConfirmSettings *settings);
uint32 hvGetNumberOfConfirmsDone(const ConfirmSettings *settings);
uint32 hvGetTotalConfirmsDone(const ConfirmSettings *settings);
// Frees the timers and the object; traces the total.
void hvDestroyConfirmSettings(ConfirmSettings *settings);
