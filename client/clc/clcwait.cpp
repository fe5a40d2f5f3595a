// The countdown of hvkc's timed waits and the tape-mount prompt.
#include "client/clc/clcwait.h"
#include <cstdio>
#include <cstring>
#include "client/clc/clcutil.h"
#include "client/clc/hvkccb.h"
#include "common/ba/txnlist.h"
#include "common/nls/nlmsg.h"
#include "common/unx/psproc.h"
#include "common/ut/hvrc.h"
#include "common/ut/timer.h"

// Both functions turn terminal input into a return code for their caller. The wait callback is
// called phase by phase by the sleeping code and answers whether to go on, while the mount prompt
// holds the caller until CheckResp delivers an answer that is allowed. Neither keeps state between
// calls.
static const char trSrcFile[] = "clcwait.cpp";

RetCode clcSleepCallbackFunc(int phase, hvTimer_t *timer, void *data)
{
    (void)trSrcFile;
    hvkcCB *cb = (hvkcCB *)data;
    // Without a terminal or with verbose off each phase returns here, so Q is not polled and the
    // LOOP phase does not give up the CPU either.
    if (cb == nullptr || cb->stdoutRedirected || !cb->verbose)
        return RC_MORE_DATA;
    switch (phase) {
    case SLEEP_PHASE_START:
        nlprintf(11073);
        fflush(stdout);
        break;
    case SLEEP_PHASE_WAIT: {
        char key = 0;
        if (psKeyhit(&key) && (key == 'q' || key == 'Q'))
            return RC_USER_QUIT;
        break;
    }
    case SLEEP_PHASE_AFTER: {
        uint32 h = 0, m = 0, s = 0;
        hvFormatTime(hvTimeRemaining(timer), &h, &m, &s);
        char text[NL_MSGTEXT_SIZE];
        int n = nlsprintf(text, 11074, (int)h, (int)m, (int)s);
        fputs(text, stdout);
        // doBackSpace takes a uint8, so n is held to 0..255 first: 300 would wrap to 44, and an
        // error of -1 to 255.
        doBackSpace((uint8)(n > 255 ? 255 : (n < 0 ? 0 : n)), 0);
        fflush(stdout);
        break;
    }
    case SLEEP_PHASE_CUT_SHORT:
        nlprintf(11347);
        fflush(stdout);
        break;
    case SLEEP_PHASE_LOOP:
        psSuspendCPU(1);
        break;
    default:
        break;
    }
    return RC_MORE_DATA;
}

int ciDoMountPrompt(const char *name, const char *volume, const char *device, int allow3,
                    int allow4)
{
    for (;;) {
        nlprintf(11381);
        nlprintf(11382);
        nlprintf(11383, name != nullptr ? name : "");
        nlprintf(11384, volume != nullptr ? volume : "");
        nlprintf(11385, device != nullptr ? device : "");
        nlprintf(11401);
        nlprintf(11387, 1);
        nlprintf(11388, 2);
        // A choice that is not allowed keeps its number and gets another text, so 5 and 6 mean the
        // same in each variant. Choosing it anyway leaves the switch, and the loop shows the whole
        // menu again.
        nlprintf(allow3 == 1 ? 11406 : 11393, 3);
        nlprintf(allow4 == 1 ? 11390 : 11394, 4);
        nlprintf(11391, 5);
        nlprintf(11410);
        nlprintf(11423);
        switch (CheckResp(11423)) {
        case 1: return MOUNT_ASK;
        case 2: return MOUNT_WAIT;
        case 3:
            if (allow3 == 1)
                return MOUNT_SKIP_OBJECT;
            break;
        case 4:
            if (allow4 == 1)
                return MOUNT_SKIP_VOLUME;
            break;
        case 5: return MOUNT_SKIP_ALL;
        case 6: return RC_USER_QUIT;
        default: break;
        }
    }
}
