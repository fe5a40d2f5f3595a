// hvkLogEvent and hvkTrace: a caller's line for the server's event log or for the trace.
#include <cstring>
#include "api/apiint.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/cu/cuevent.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Passes one text from the caller either to the event logs or to the trace. The event path enters
// the call state machine, checks the message and the session, sends and flushes the event, and
// finishes the state machine last; an error on the way returns at once. The trace path only looks
// up the handle.
static const char trSrcFile[] = "apilog.cpp";

// The event text of hvkLogEvent.
enum { MSG_API_EVENT = 14990 };

extern "C" int16_t hvkLogEvent(uint32_t handle, ApiLogEvent *logEvent)
{
    Anchor *anchor = nullptr;
    int16 rc = anEnterCall(handle, EV_LOG_EVENT, &anchor);
    if (rc != 0)
        return rc;
    if (logEvent == nullptr || logEvent->message == nullptr)
        return (int16)RC_INVALID_PARM;
    // The scan stops one byte past the limit, so a text of exactly HVK_EVENT_MAX bytes passes and
    // an unterminated one is not read further.
    if (strnlen(logEvent->message, HVK_EVENT_MAX + 1) > HVK_EVENT_MAX)
        return (int16)API_RC_EVENT_TOO_LONG;
    Sess_o *sess = anchor->sessBlk->sess;
    if (sess == nullptr)
        return (int16)API_RC_NO_SESSION;
    RetCode crc = CheckSession(sess, 1);
    if (crc != 0)
        return (int16)crc;
    uint8 flags;
    switch (logEvent->logType) {
    case HVK_LOG_SERVER:
        flags = CU_EV_NEWLINE | CU_EV_SERVER;
        break;
    case HVK_LOG_LOCAL:
        flags = CU_EV_NEWLINE | CU_EV_ERRLOG;
        break;
    // A logType other than the two above goes to both places rather than being refused.
    default:
        flags = CU_EV_NEWLINE | CU_EV_ERRLOG | CU_EV_SERVER;
        break;
    }
    crc = cuLogEvent(flags, sess, MSG_API_EVENT, logEvent->message);
    if (crc != 0)
        return (int16)crc;
    crc = sess->sessFlushVerb(sess);
    if (crc != 0)
        return (int16)crc;
    TRACE(TR_API, "hvkLogEvent: logFlags  = %#8.8x message is '%s' .\n", (unsigned)flags,
          logEvent->message);
    return anFinishStateMachine(anchor);
}

extern "C" int16_t hvkTrace(uint32_t handle, const char *text)
{
    Anchor *anchor = nullptr;
    int16 rc = anFindAnchor(handle, &anchor);
    if (rc != 0)
        return rc;
    // A null or empty text is accepted and traces nothing.
    if (text != nullptr && text[0] != '\0')
        TRACE(TR_API, "hvkTrace: %s\n", text);
    return 0;
}
