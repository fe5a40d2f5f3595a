// The message printers: format a catalogue message and send it to the display, a stream, a buffer and the logs.
#include "common/nls/nlmsg.h"

#include <cstring>

#include "common/mem/hvkem.h"
#include "common/nls/nllog.h"
#include "common/nls/nlorder.h"
#include "common/nls/veqnls.h"
#include "common/ut/trace.h"

// Looks up a numbered message, formats it into the shared output buffer and sends that text on.
// The printers have formatMsg for lookup and formatting in common, and differ in destination, in
// logging and in whether they test quiet. Because the buffer belongs to the message state, a new
// message replaces the previous text. nlresponse and nlapimsg work on the stored node and format
// nothing.
static const char trSrcFile[] = "nlprint.cpp";

static const char unknownText[] = "?????";

// Severities 3 to 7 are shown with their id in front.
static bool hasId(int severity)
{
    return severity >= NL_SEV_K && severity <= NL_SEV_S;
}

// Formats message msgNum into the output buffer. The node, or NULL when the message is missing
// or its text is malformed; *shownLen receives the length without a shown id.
static nlsMsg_t *formatMsg(unsigned msgNum, va_list args, int *shownLen)
{
    nlsInstanceData_t *state = getNlsGlobalObjectHandle()->instData;
    if (state == nullptr)
        return nullptr;
    nlsMsg_t *node = GetMsg(msgNum);
    if (node == nullptr)
        return nullptr;

    // Formatted apart from the output buffer, which may itself be one of the inserts.
    char text[NL_MSG_BUF_SIZE];
    int len = nlFormatMsgText(node, text, sizeof text, args);
    if (len < 0) {
        TRACE(TR_NLS, "Message %u has a malformed insert structure.\n", msgNum);
        return nullptr;
    }
    // len leaves out the NUL, hence the + 1. A shown id counts in len but not in *shownLen: with a
    // 9-byte id, a len of 49 is reported as 40.
    memcpy(state->outputBuffer, text, (size_t)len + 1);
    *shownLen = hasId(node->severity) ? len - NL_ID_LEN : len;
    return node;
}

// Schedule log first (in schedule mode), then the error log (W, E, S, L with a log name).
static void logText(const nlsMsg_t *node, const char *text, bool toSchedLog)
{
    nlsGlobalObject_t *g = getNlsGlobalObjectHandle();
    if (toSchedLog && g->schedLogMode)
        LogSchedMsg(text);
    // The test has no upper bound, unlike hasId, so severity L is logged although it is shown
    // without an id.
    if (node->severity >= NL_SEV_W && g->instData != nullptr && g->instData->errorLogName != nullptr)
        LogMsg(text);
}

static bool quiet()
{
    return getNlsGlobalObjectHandle()->quiet != 0;
}

static char *outputBuffer()
{
    // instData is not tested: callers come here after formatMsg has returned a node, which it does
    // only when the state exists.
    return getNlsGlobalObjectHandle()->instData->outputBuffer;
}

static int printCore(unsigned msgNum, va_list args)
{
    int shown;
    nlsMsg_t *node = formatMsg(msgNum, args, &shown);
    if (node == nullptr)
        return 0;
    logText(node, outputBuffer(), true);
    // An API client gets no display output, but the logs have been written by now.
    if (nlClientType() != NL_CLIENT_API)
        nlShowText(node->severity, outputBuffer());
    return shown;
}

int nlprintf(unsigned msgNum, ...)
{
    va_list ap;
    va_start(ap, msgNum);
    int rc = printCore(msgNum, ap);
    va_end(ap);
    return rc;
}

int nlvfprintf(FILE *, unsigned msgNum, va_list args)
{
    return printCore(msgNum, args);
}

int nlfprintf(FILE *stream, unsigned msgNum, ...)
{
    if (quiet())
        return 0;
    va_list ap;
    va_start(ap, msgNum);
    int shown;
    nlsMsg_t *node = formatMsg(msgNum, ap, &shown);
    va_end(ap);
    if (node == nullptr)
        return 0;
    logText(node, outputBuffer(), true);
    bool console = stream == stdout || stream == stderr;
    // Only the two console streams are withheld from an API client; a file it passes is still
    // written.
    if (stream != nullptr && !(console && nlClientType() == NL_CLIENT_API)) {
        fputs(outputBuffer(), stream);
        fflush(stream);
    }
    return shown;
}

int nlcprintf(unsigned msgNum, ...)
{
    if (quiet())
        return 0;
    va_list ap;
    va_start(ap, msgNum);
    int shown;
    nlsMsg_t *node = formatMsg(msgNum, ap, &shown);
    va_end(ap);
    if (node == nullptr)
        return 0;
    fputs(outputBuffer(), stderr);
    return shown;
}

int nlvsnprintf(char *buffer, size_t size, unsigned msgNum, va_list args)
{
    // Quiet leaves buffer as it was, whereas a missing message empties it.
    if (quiet())
        return 0;
    int shown;
    nlsMsg_t *node = formatMsg(msgNum, args, &shown);
    if (node == nullptr) {
        if (buffer != nullptr && size > 0)
            buffer[0] = '\0';
        return 0;
    }
    logText(node, outputBuffer(), false);
    if (buffer != nullptr && size > 0) {
        // The copy is cut at size - 1 bytes, but the return value is not: with size 20 and a
        // 40-byte text without an id, 19 bytes are copied and 40 is returned. Do not use the
        // result as an index into buffer.
        size_t len = strnlen(outputBuffer(), size - 1);
        memcpy(buffer, outputBuffer(), len);
        buffer[len] = '\0';
    }
    return shown;
}

int nlsnprintf(char *buffer, size_t size, unsigned msgNum, ...)
{
    va_list ap;
    va_start(ap, msgNum);
    int rc = nlvsnprintf(buffer, size, msgNum, ap);
    va_end(ap);
    return rc;
}

int nlvsprintf(char *buffer, unsigned msgNum, va_list args)
{
    return nlvsnprintf(buffer, NL_MSGTEXT_SIZE, msgNum, args);
}

int nlsprintf(char *buffer, unsigned msgNum, ...)
{
    va_list ap;
    va_start(ap, msgNum);
    int rc = nlvsnprintf(buffer, NL_MSGTEXT_SIZE, msgNum, ap);
    va_end(ap);
    return rc;
}

int nlMessage(unsigned msgNum, char *buffer, ...)
{
    if (quiet())
        return -1;
    va_list ap;
    va_start(ap, buffer);
    int shown;
    nlsMsg_t *node = formatMsg(msgNum, ap, &shown);
    va_end(ap);
    if (node == nullptr) {
        if (buffer != nullptr)
            memcpy(buffer, unknownText, sizeof unknownText);
        return -1;
    }
    logText(node, outputBuffer(), false);
    if (buffer != nullptr)
        memcpy(buffer, outputBuffer(), strlen(outputBuffer()) + 1);
    return 0;
}

char *nlmessage(unsigned msgNum, ...)
{
    if (quiet())
        return nullptr;
    nlsInstanceData_t *state = getNlsGlobalObjectHandle()->instData;
    if (state == nullptr) {
        // Without a state there is no output buffer to return. The static one outlives the call
        // and is refilled each time, since the caller receives it writable.
        static char noState[sizeof unknownText];
        memcpy(noState, unknownText, sizeof unknownText);
        return noState;
    }
    va_list ap;
    va_start(ap, msgNum);
    int shown;
    nlsMsg_t *node = formatMsg(msgNum, ap, &shown);
    va_end(ap);
    if (node == nullptr) {
        memcpy(state->outputBuffer, unknownText, sizeof unknownText);
        return state->outputBuffer;
    }
    logText(node, state->outputBuffer, false);
    return state->outputBuffer;
}

int nlresponse(unsigned msgNum, char *buffer)
{
    nlsMsg_t *node = GetMsg(msgNum);
    if (node == nullptr)
        return -1;
    if (buffer != nullptr)
        memcpy(buffer, node->response, NL_RESPONSE_SIZE);
    return 0;
}

void nlapimsg(unsigned msgNum, char *buffer, size_t size)
{
    if (buffer == nullptr || size == 0)
        return;
    nlsMsg_t *node = GetMsg(msgNum);
    if (node == nullptr)
        return;
    // An ordered text formatted once holds NULs: it measures short here, as it always has.
    size_t len = strnlen(node->text, size - 1);
    memcpy(buffer, node->text, len);
    buffer[len] = '\0';
    const char *text = buffer;
    // The loop writes at most one byte for each byte read, so len plus 8 for the prefix and 1 for
    // the NUL is enough. If the allocation fails, buffer keeps the raw text copied above.
    char *work = static_cast<char *>(HV_MALLOC((int32)(len + 9)));
    if (work == nullptr)
        return;

    size_t o = 0;
    bool hasPrefix = false;
    // An id is recognised at offset 0, 1 or 2; i + 3 <= len keeps the compare inside the text.
    for (size_t i = 0; i < 3 && i + 3 <= len; i++)
        if (memcmp(text + i, "VEQ", 3) == 0)
            hasPrefix = true;
    if (!hasPrefix) {
        memcpy(work, "VEQ0000X", 8);
        o = 8;
    }
    // Every skip is bounded by the end of the text.
    auto skip = [&](size_t i, size_t n) { return i + n < len ? i + n : len; };
    size_t i = 0;
    while (i < len) {
        // Unsigned, so that bytes from 0x80 up are kept and do not compare as below 0x20.
        unsigned char c = (unsigned char)text[i];
        if (c < 0x20 || c == 0x7F) {
            i++;
        } else if (c == '\'' && i + 1 < len && text[i + 1] == '%') {
            // A quoted marker goes as a whole: "'%s'" is four characters, both quotes included.
            i = skip(i, 4);
        } else if (c == '\'' && i + 1 < len && text[i + 1] == '@') {
            i = skip(i, 6);
        } else if (c == '@') {
            i = skip(i, 4);
        } else if (c == '%') {
            i = skip(i, 2);
        } else if (c == '\'' && i + 1 < len && text[i + 1] == '\'') {
            i += 2;
        } else {
            // Closes the gap a removed marker leaves: "Volume '%s' full" becomes "Volume full",
            // and in "File %s." the full stop replaces the blank, giving "File.".
            if ((c == ' ' || c == '.') && o > 0 && work[o - 1] == ' ')
                work[o - 1] = (char)c;
            else
                work[o++] = (char)c;
            i++;
        }
    }
    work[o] = '\0';
    // The prefix can make the result up to 8 bytes longer than the text read, so it is cut to size
    // again.
    size_t outLen = strnlen(work, size - 1);
    memcpy(buffer, work, outLen);
    buffer[outLen] = '\0';
    HV_FREE(work);
}
