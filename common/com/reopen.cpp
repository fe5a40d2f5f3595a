// Re-opening a lost session: the wait between attempts, the attempts and the phases reported to the caller.
#include "common/com/reopen.h"
#include <cstdio>
#include <cstring>
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/opt/optobj.h"
#include "common/pol/polobj.h"
#include "common/unx/psproc.h"
#include "common/ut/dates.h"
#include "common/ut/hvrc.h"
#include "common/ut/numfmt.h"
#include "common/ut/timer.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "reopen.cpp";

// COMMRESTARTDURATION without a limit; the scheduled session type.
enum { REOPEN_NO_LIMIT = 9999, ST_SCHEDULED = 5 };

// The callback's answer to a phase that may stop the re-open: 0 to go on, else the result
// (an answer of 0 means "stop", and must not read as "signed on again").
static RetCode askToGoOn(Sess_o *sess, reopenCallback_t callback, uint8 phase, void *data,
                         char *text)
{
    if (callback == nullptr)
        return 0;
    uint32 answer = callback(sess, phase, data, text);
    if (answer == RC_MORE_DATA)
        return 0;
    return answer != 0 ? answer : RC_REOPEN_IMPOSSIBLE;
}

// A phase whose answer does not count.
static void tell(Sess_o *sess, reopenCallback_t callback, uint8 phase, void *data, char *text)
{
    text[0] = '\0';
    if (callback != nullptr)
        callback(sess, phase, data, text);
}

// The time left on the timer as the callback's text.
static void timeLeftText(hvTimer_t *timer, char *text)
{
    uint32 h = 0, m = 0, s = 0;
    hvFormatTime(hvTimeRemaining(timer), &h, &m, &s);
    nfDate t;
    memset(&t, 0, sizeof(t));
    t.hour = (uint8)(h > 255 ? 255 : h);
    t.min = (uint8)m;
    t.sec = (uint8)s;
    char out[NUM_TIME_TEXT_SIZE];
    numFormatNfTimeToString(&t, out);
    snprintf(text, REOPEN_TEXT_SIZE, "%s", out);
}

RetCode ReopenSess(Sess_o *sess, reopenCallback_t callback, void *data)
{
    clientOptions *o = sessGetOptions(sess);
    uint32 duration = o != nullptr ? o->commrestartduration : 0;
    uint32 interval = o != nullptr ? o->commrestartinterval : 0;
    if (duration == 0)
        return RC_REOPEN_IMPOSSIBLE;
    char text[REOPEN_TEXT_SIZE] = "";
    RetCode rc = askToGoOn(sess, callback, REOPEN_PHASE_START, data, text);
    if (rc != 0)
        return rc;
    hvBool_t unlimited = duration == REOPEN_NO_LIMIT;

    hvTimer_t *intervalTimer = hvCreateTimer();
    hvTimer_t *durationTimer = hvCreateTimer();
    trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 1809);
    PolicyObject *policy = sess->sessGetPolicy(sess);
    if (policy != nullptr)
        policy->psqDisableQuery(policy);
    hvStartTimer(durationTimer, duration * 60);

    hvBool_t success = bFalse;
    uint32 attempt = 0;
    for (;;) {
        hvStartTimer(intervalTimer, interval);
        rc = 0;
        while (hvTimeRemaining(intervalTimer) > 0) {
            psSuspendCPU(1);
            timeLeftText(intervalTimer, text);
            rc = askToGoOn(sess, callback, REOPEN_PHASE_WAIT, data, text);
            if (rc != 0)
                break;
        }
        if (rc != 0)
            break;
        // Where the countdown is not shown, the caller reports the attempts instead.
        snprintf(text, REOPEN_TEXT_SIZE, "%u", (unsigned)++attempt);
        rc = askToGoOn(sess, callback, REOPEN_PHASE_ATTEMPT, data, text);
        if (rc != 0)
            break;
        rc = OpenSess(sess);
        if (rc == 0 && sess->sessGetBool(sess, SATTR_RESULT19)) {
            sess->sessSetBool(sess, SATTR_RESULT19, 0);
            tell(sess, callback, REOPEN_PHASE_NOTICE, data, text);
            Logoff(sess);
            rc = RC_SIGNON_NOTICE;
            break;
        }
        if (rc == 0 && sess->sessGetUint8(sess, SATTR_SESSIONTYPE) == ST_SCHEDULED &&
            sess->afterReopen != nullptr)
            rc = sess->afterReopen(sess);
        if (rc == 0) {
            success = bTrue;
            sess->sessSetUint32(sess, SATTR_REOPENCOUNT, sess->sessGetUint32(sess, SATTR_REOPENCOUNT) + 1);
            break;
        }
        // The server's refusal is final; only a connection that could not be made is tried again.
        if ((int32)rc > 0)
            break;
        if (!unlimited && hvTimeRemaining(durationTimer) <= 0)
            break;
    }

    hvDestroyTimer(intervalTimer);
    hvDestroyTimer(durationTimer);
    if (policy != nullptr)
        policy->psqEnableQuery(policy);
    if (success) {
        tell(sess, callback, REOPEN_PHASE_DONE, data, text);
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 1810);
    } else {
        tell(sess, callback, REOPEN_PHASE_GAVE_UP, data, text);
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, 1811);
    }
    if ((int32)rc < 0)
        rc = RC_REOPEN_IMPOSSIBLE;
    return rc;
}
