// Event log verb: formatting a client message and sending or caching it as EventLog.
#include "common/cu/cuevent.h"
#include <cstdarg>
#include <cstring>
#include "common/com/sessobj.h"
#include "common/cu/cucvt.h"
#include "common/cu/cuverbio.h"
#include "common/cu/cuverbs.h"
#include "common/mem/hvkem.h"
#include "common/nls/nlmsg.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Formats a numbered message once and uses the result for the local outputs as well as for the
// EventLog verb. cuLogEvent only wraps the variable arguments; cuLogEventV decides whether the
// server wants the message, lets nlLogPrintf format it and fill the header, and then sends the
// verb or puts it in the session's cache. The formatted bytes hold the inserts first and the
// message text behind them, and both the verb's length fields and the too-long notice depend on
// that order.
static const char trSrcFile[] = "cuevent.cpp";

// The server asks for events through function-map bit 6 and its event vector.
enum { CU_EV_FUNCMAP_BIT = 6, CU_EV_TOO_LONG_MSG = 14999 };

static RetCode cuLogEventV(uint8 flags, Sess_o *sess, uint16 msgNum, va_list args);

RetCode cuLogEvent(uint8 flags, Sess_o *sess, uint16 msgNum, ...)
{
    va_list args;
    va_start(args, msgNum);
    RetCode rc = cuLogEventV(flags, sess, msgNum, args);
    va_end(args);
    return rc;
}

// The EventLog verb in a heap block of its own (the cache owns it when it is cached).
static uint8 *cuBuildEventLog(const nlEventHeader_t *header, const uint8 *output, uint32 total)
{
    // The block of 3030 bytes is the 30-byte fixed part plus the 3000 bytes that the caller's
    // length check lets through.
    uint8 *verb = static_cast<uint8 *>(HV_MALLOC(CU_EV_VERB_MAX));
    if (verb == nullptr)
        return nullptr;
    cuVerbWriter w;
    cuWriterInit(&w, verb, CU_EV_VERB_MAX, CU_EV_DATA);
    // With 120 bytes in total and a text of 80, the inserts take 40. The fields then read (0, 40)
    // for the inserts and (40, 80) for the text, counted from the start of the data.
    uint32 inserts = total - header->msgSize;
    cuPutU16(&w, 4, header->msgNum);
    cuPutU8(&w, 6, header->severity);
    cuPutU16(&w, 7, header->insertCount);
    cuPutU8(&w, 9, CS_ASCII);
    cuPutU16(&w, 10, 0);
    cuPutU16(&w, 12, (uint16)inserts);
    cuPutU16(&w, 14, (uint16)inserts);
    cuPutU16(&w, 16, header->msgSize);
    cuAppend(&w, output, total);
    if (cuWriterFinish(&w, VB_EventLog, nullptr) != 0) {
        HV_FREE(verb);
        return nullptr;
    }
    return verb;
}

static RetCode cuLogEventV(uint8 flags, Sess_o *sess, uint16 msgNum, va_list args)
{
    TRACE(TR_ENTER, "Enter function: cuLogEvent\n");
    // The caller's flags are kept because the server flag may be cleared for this message, while
    // the too-long notice has to be judged by its own number.
    const uint8 asked = flags;
    if (sess == nullptr || !sess->sessTestFuncMap(sess, CU_EV_FUNCMAP_BIT) ||
        !sess->sessTestEventVector(sess, msgNum))
        flags = (uint8)(flags & ~CU_EV_SERVER);

    uint8 *text = static_cast<uint8 *>(HV_MALLOC(CU_EV_TEXT_SIZE));
    if (text == nullptr)
        return RC_NO_MEMORY;
    nlEventHeader_t header = {msgNum, 0, 0, 0, flags};
    va_list copy;
    // The formatter uses up the copy, so args stays untouched for cuLogEvent, which ends it.
    va_copy(copy, args);
    uint32 total = nlLogPrintf(&header, text, CU_EV_TEXT_SIZE, copy);
    va_end(copy);

    RetCode rc = 0;
    if (total == 0) {
        TRACE(TR_EVENT, "nlLogPrint() returned zero size.\n ");
        rc = RC_EVENT_EMPTY;
    } else if (total > CU_EV_MSG_MAX) {
        // The message's identifier, the text's first word, names it in the notice.
        char id[16] = {0};
        const char *msgText = reinterpret_cast<const char *>(text) + (total - header.msgSize);
        size_t n = 0;
        // At most 15 characters are taken, and the zeroed array supplies the terminator.
        while (n < header.msgSize && n < sizeof(id) - 1 && msgText[n] != ' ')
            n++;
        memcpy(id, msgText, n);
        cuLogEvent(asked, sess, CU_EV_TOO_LONG_MSG, id);
        TRACE(TR_EVENT, "unable to log msg %d size %d to server: too long\n", (int)msgNum, (int)total);
        rc = RC_EVENT_TOO_LONG;
    } else {
        TRACE(TR_EVENT, "return from nlLogPrintf:\n");
        TRACE(TR_EVENT, "   msg length : %5.5d\n", (int)header.msgSize);
        TRACE(TR_EVENT, "   arg num    : %5.5u\n", (unsigned)header.insertCount);
        TRACE(TR_EVENT, "   msg size   : %5.5u\n", (unsigned)total);
        TRACE(TR_EVENT, "   severity   : %u\n", (unsigned)header.severity);
        if (flags & CU_EV_SERVER) {
            uint8 *verb = cuBuildEventLog(&header, text, total);
            if (verb == nullptr) {
                rc = RC_NO_MEMORY;
            } else if (flags & CU_EV_CACHE) {
                // The verb is not freed on this path because it now belongs to the cache; after a
                // direct send it is released here.
                rc = sess->sessCacheEvent(sess, verb);
            } else {
                rc = sess->sessSendVerb(sess, verb);
                HV_FREE(verb);
            }
        }
    }
    HV_FREE(text);
    return rc;
}
