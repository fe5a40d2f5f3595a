// Confirm settings of a transaction list: the intervals, the transaction timer and the Confirm counts.
#include "common/ba/confirm.h"
#include "common/mem/hvkem.h"
#include "common/ut/trace.h"

// Decides when a sender should ask the server for a Confirm and counts the requests. A settings
// object is created, set up once by hvSetupConfirmThresholds, then used in rounds of starting the
// transaction timer and polling it, and finally destroyed. The poll that finds the timer expired
// sets poppedOnce, and from then on a start uses the later interval instead of the first. Nothing
// here sends a Confirm or restarts the timer after an expiry; both are left to the caller.
static const char trSrcFile[] = "confirm.cpp";

ConfirmSettings *hvCreateConfirmSettings(uint32 compressionMode, uint32 commTimeout,
                                         uint32 extendedVerbs)
{
    ConfirmSettings *s = (ConfirmSettings *)HV_CALLOC(1, sizeof(ConfirmSettings));
    if (s == nullptr)
        return nullptr;
    // The zero fill leaves both timer pointers null and both counts at 0, so the timer calls do
    // nothing until the set-up has run.
    s->compressionMode = compressionMode;
    s->commTimeout = commTimeout;
    s->extendedVerbs = extendedVerbs;
    return s;
}

uint32 hvConfirmLaterInterval(uint32 commTimeout)
{
    // From 55 seconds up the fixed 45 applies, which joins the rule below without a jump: 54 gives
    // 44 and 15 gives 5.
    if (commTimeout == 0 || commTimeout >= CONFIRM_TIMEOUT_LIMIT)
        return CONFIRM_LATER_INTERVAL;
    // Ten seconds of margin when the time-out leaves room for it; a shorter time-out still needs
    // a Confirm well inside it, never an interval of 0 (no Confirm at all) or one that wraps.
    if (commTimeout >= 15)
        return commTimeout - 10;
    // Below 15 seconds half is used, so 14 gives 7. A time-out of 1 halves to 0, hence the floor
    // of 1.
    uint32 half = commTimeout / 2;
    return half > 0 ? half : 1;
}

void hvSetupConfirmThresholds(ConfirmSettings *settings)
{
    if (settings == nullptr)
        return;
    settings->confirmsThisTxn = 0;
    settings->txnRunning = 1;
    settings->poppedOnce = 0;
    // Stores a new timer without releasing an earlier one, which is why the set-up runs once per
    // object.
    settings->txnTimer = hvCreateTimer();

    settings->firstInterval = CONFIRM_FIRST_INTERVAL;
    // An interval given by this flag is taken as it is, and it also switches off the adjustment to
    // the server's time-out below.
    bool firstFromFlag = trTestVec[TF_CONFIRMINIT].set != 0;
    if (firstFromFlag)
        settings->firstInterval = (uint32)trTestVec[TF_CONFIRMINIT].value;

    if (trTestVec[TF_CONFIRMTXNTIME].set) {
        int32 v = trTestVec[TF_CONFIRMTXNTIME].value;
        // A value of 0 or less falls back to 45. The server's time-out is not consulted on this
        // branch.
        settings->laterInterval = v > 0 ? (uint32)v : CONFIRM_LATER_INTERVAL;
        TRACE(TR_CONFIRM, "hvSetupConfirmThesholds(): Time betwen Txn cuConfirms = %d Seconds.\n",
              (int)settings->laterInterval);
    } else {
        // With a time-out of 10 the later interval is 5, and the first interval, 10, is not below
        // the time-out and drops to 5 too. With 12 the later interval is 6 and the first stays 10.
        settings->laterInterval = hvConfirmLaterInterval(settings->commTimeout);
        // A server that gives up sooner than the first interval would never see the first
        // Confirm: ask it as early as the later ones.
        if (!firstFromFlag && settings->commTimeout != 0 &&
            settings->firstInterval >= settings->commTimeout)
            settings->firstInterval = settings->laterInterval;
    }

    TRACE(TR_CONFIRM,
          "hvSetupConfirmThesholds(): Confirm Parameters: \n\n"
          "   Calculation Method               : Total Txn Time\n"
          "   Compression Mode                 : %s\n"
          "   Extended Verbs Used              : %s\n"
          "   Server Comm Timeout              : %d Seconds\n"
          "   Time Before Initial cuConfirm    : %d Seconds\n"
          "   Maximum cuConfirm/cuEndtxn Time  : %d Seconds\n",
          settings->compressionMode != 0 ? "On" : "Off", settings->extendedVerbs ? "Yes" : "No",
          (int)settings->commTimeout, (int)settings->firstInterval, (int)settings->laterInterval);
}

void hvStartTxnConfirmTimer(ConfirmSettings *settings)
{
    // A later interval of 0 keeps the timer from starting at all, whatever the first interval is.
    if (settings == nullptr || settings->txnTimer == nullptr || settings->laterInterval == 0)
        return;
    hvStartTimer(settings->txnTimer,
                 settings->poppedOnce ? settings->laterInterval : settings->firstInterval);
    settings->txnRunning = 1;
}

int hvHasTxnConfirmTimerPopped(ConfirmSettings *settings)
{
    if (settings == nullptr || settings->txnTimer == nullptr || !settings->txnRunning)
        return 0;
    if (!hvHasTimerPopped(settings->txnTimer))
        return 0;
    // Only remembers the expiry; the later interval takes effect at the next
    // hvStartTxnConfirmTimer.
    settings->poppedOnce = 1;
    return 1;
}

void hvStartObjConfirmTimer(ConfirmSettings *settings)
{
    if (settings != nullptr && settings->objTimer != nullptr)
        hvStartTimer(settings->objTimer, settings->laterInterval);
}

int hvHasObjConfirmTimerPopped(ConfirmSettings *settings)
{
    if (settings == nullptr || settings->objTimer == nullptr)
        return 0;
    return hvHasTimerPopped(settings->objTimer);
}

void hvIncrNumberOfConfirmsDone(ConfirmSettings *settings)
{
    if (settings == nullptr)
        return;
    // This count restarts with hvInitNumberOfConfirmsDone, while the total runs for the life of
    // the object and is what the final trace reports.
    settings->confirmsThisTxn++;
    settings->confirmsTotal++;
}

void hvInitNumberOfConfirmsDone(ConfirmSettings *settings)
{
    if (settings != nullptr)
        settings->confirmsThisTxn = 0;
}

uint32 hvGetNumberOfConfirmsDone(const ConfirmSettings *settings)
{
    return settings != nullptr ? settings->confirmsThisTxn : 0;
}

uint32 hvGetTotalConfirmsDone(const ConfirmSettings *settings)
{
    return settings != nullptr ? settings->confirmsTotal : 0;
}

void hvDestroyConfirmSettings(ConfirmSettings *settings)
{
    if (settings == nullptr)
        return;
    // The timers go before the settings, whose memory holds the only pointers to them kept here.
    hvDestroyTimer(settings->objTimer);
    hvDestroyTimer(settings->txnTimer);
    TRACE(TR_CONFIRM, "hvDestroyConfirmSettings(): Total cuConfirms issued: %d .\n",
          (int)settings->confirmsTotal);
    HV_FREE(settings);
}
