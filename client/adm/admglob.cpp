// The administrative client's process-wide settings, its output routing and keyword matching.
#include "client/adm/admglob.h"
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include "client/comclc/clterm.h"
#include "common/nls/nlmsg.h"
#include "common/unx/psterm.h"

// Holds the settings the client shares in adm and routes text to standard output, the output file
// or the redirection file according to them. Messages pass from OutMsg to OutText, whose failed
// writes end in admOutputFailed; that raises maxrc and sets outputFailed, which admExitCode turns
// into an exit code. Typed words are copied by ParseString, raised by UpperCase and compared in
// ValidateParam. admInitSettings clears the whole table, so it has to run before anything else is
// stored in adm.
admSettings_t adm;
volatile sig_atomic_t admInterrupted = 0;

void admInitSettings()
{
    memset(&adm, 0, sizeof(adm));
    adm.mode = ADM_MODE_COMMAND;
    // Level 0 is a valid redirection level (outside macros), so the zero left by memset would look
    // like an active redirection.
    adm.redirectlevel = -1;
    adm.incmds = stdin;
}

void admKeepMax(int code)
{
    if (abs(code) > abs(adm.maxrc))
        adm.maxrc = abs(code);
}

void admInitOutput()
{
    adm.stdoutTerminal = psIsTerminal(1);
    adm.stdoutRedirected = clUtIsStdoutRedirected();
    adm.stdinRedirected = clUtIsStdinRedirected();
}

void admOutputFailed(const char *name, int *failed)
{
    // Saved first, because the flush and the message calls below may change errno.
    const int err = errno;
    // The flag is set before admFlushOutput is called, which can come back here for standard
    // output. That inner call has a null name and does not flush again, so the nesting ends there.
    if (*failed)
        return;
    *failed = 1;
    adm.outputFailed = 1;
    admKeepMax(ADM_RC_OUTPUT);
    // Standard error: the output that failed may be the one the messages go to. What standard
    // output holds goes first, so that the report stays in its place when both are one file.
    if (name != nullptr) {
        admFlushOutput();
        nlfprintf(stderr, 8066, name, strerror(err));
    } else {
        nlfprintf(stderr, 8067, strerror(err));
    }
}

void admFlushOutput()
{
    if (fflush(stdout) != 0)
        admOutputFailed(nullptr, &adm.stdoutFailed);
}

void admCloseOutput(FILE **f, const char *name, int *failed)
{
    if (*f == nullptr)
        return;
    // A buffered block or a file system that writes late fails only here.
    const int flushed = fflush(*f);
    if (flushed != 0)
        admOutputFailed(name, failed);
    // The stream is gone after fclose even when it fails, so the pointer is cleared on both paths.
    if (fclose(*f) != 0 && flushed == 0)
        admOutputFailed(name, failed);
    *f = nullptr;
}

int admExitCode(int code)
{
    // The flush comes before the test because it can be the call that sets outputFailed. With a
    // lost output, code 0 becomes 14, while a code such as 8 stays 8.
    admFlushOutput();
    return code == 0 && adm.outputFailed ? ADM_RC_OUTPUT : code;
}

void OutMsg(unsigned msgNum, int redirect, ...)
{
    char text[NL_MSGTEXT_SIZE];
    va_list ap;
    va_start(ap, redirect);
    nlvsprintf(text, msgNum, ap);
    va_end(ap);
    OutText(text, redirect);
}

void OutText(const char *text, int redirect)
{
    if (redirect && adm.redirectlevel >= 0 && !adm.batchRedirectOutput &&
        adm.redirectfileout != nullptr) {
        if (fputs(text, adm.redirectfileout) == EOF)
            admOutputFailed(adm.redirectfile, &adm.redirectFailed);
        // Returns even after a failed write: redirected text does not fall back to standard output
        // or the output file.
        return;
    }
    if (!adm.quietmode && !(adm.mode == ADM_MODE_BATCH && adm.fileout)) {
        // One write per text only on a terminal; elsewhere the buffer goes out when it is
        // full, before the program waits for input, and at its end.
        if (fputs(text, stdout) == EOF || (adm.stdoutTerminal && fflush(stdout) != 0))
            admOutputFailed(nullptr, &adm.stdoutFailed);
    }
    if (adm.fileout && adm.outlist != nullptr && fputs(text, adm.outlist) == EOF)
        admOutputFailed(adm.outfile, &adm.outlistFailed);
}

char *admWord(unsigned msgNum, char *buffer, size_t size)
{
    char text[NL_MSGTEXT_SIZE];
    nlsprintf(text, msgNum);
    // Cuts at the first line end, so a message of several lines yields its first line.
    text[strcspn(text, "\r\n")] = '\0';
    snprintf(buffer, size, "%s", text);
    return buffer;
}

// The text is raised to upper case but keyword is compared as given, so keyword must already be in
// upper case. With keyword FORMAT, minimum 3 and maxValue 2, "form=ab" gives the word FORM and a
// value of 2 characters and matches; "fo=ab" fails on the minimum and "form=abc" on the value
// length.
int ValidateParam(const char *text, const char *keyword, int minimum, int needsValue,
                  int maxValue)
{
    size_t len = strlen(text);
    if (len >= ADM_ARG_LIMIT)
        return 0;
    std::string copy(len + 1, '\0');
    if (ParseString(copy.data(), text) < 0)
        return 0;
    UpperCase(copy.data());
    char *word = copy.data();
    char *eq = strchr(word, '=');
    if (eq != nullptr) {
        if (!needsValue)
            return 0;
        size_t valueLen = strlen(eq + 1);
        if (valueLen < 1 || (int)valueLen > maxValue)
            return 0;
        *eq = '\0';
    } else if (needsValue) {
        return 0;
    }
    size_t wlen = strlen(word);
    if ((int)wlen < minimum || wlen > strlen(keyword))
        return 0;
    return strncmp(word, keyword, wlen) == 0;
}

int ValidateParamMsg(const char *text, unsigned keywordMsg, int minimum, int needsValue,
                     int maxValue)
{
    char keyword[256];
    admWord(keywordMsg, keyword, sizeof(keyword));
    // Answers such as "Yes" match in any case, like the keywords.
    UpperCase(keyword);
    if (keyword[0] == '\0')
        return 0;
    return ValidateParam(text, keyword, minimum, needsValue, maxValue);
}

int ParseString(char *out, const char *in)
{
    char quote = 0;
    int n = 0;
    for (const char *p = in; *p != '\0'; p++) {
        if (quote != 0) {
            if (*p == quote)
                quote = 0;
        } else if (*p == '\'' || *p == '"') {
            quote = *p;
        } else if (adm.macrolevel > 0 && p[0] == '/' && p[1] == '*') {
            const char *end = strstr(p + 2, "*/");
            if (end == nullptr) {
                out[n] = '\0';
                return -2;
            }
            // Stops on the closing slash; the loop's own step then moves past it.
            p = end + 1;
            continue;
        }
        out[n++] = *p;
    }
    out[n] = '\0';
    return quote != 0 ? -1 : n;
}

void UpperCase(char *text)
{
    char quote = 0;
    for (char *p = text; *p != '\0'; p++) {
        if (quote != 0) {
            if (*p == quote)
                quote = 0;
        } else if (*p == '\'' || *p == '"') {
            quote = *p;
        } else if (*p >= 'a' && *p <= 'z') {
            *p = (char)(*p - 'a' + 'A');
        }
    }
}

static int isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A quoted part is a token of its own with its marks, and a quote also ends the word before it:
// a='b c' gives the tokens a= and 'b c'.
char *GetAToken(char *out, const char *in, int n, int size)
{
    out[0] = '\0';
    if (in == nullptr || *in == '\0' || n < 1 || size < 1)
        return out;
    const char *p = in;
    for (int i = 1;; i++) {
        while (*p != '\0' && isBlank(*p))
            p++;
        if (*p == '\0')
            return out;
        const char *start = p;
        size_t len;
        bool ok = true;
        if (*p == '\'' || *p == '"') {
            const char *close = strchr(p + 1, *p);
            if (close == nullptr) {
                ok = false;
                len = 0;
                // An open quote takes the rest of the text as one token, which is returned as
                // empty.
                p += strlen(p);
            } else {
                len = (size_t)(close - p) + 1;
                p = close + 1;
            }
        } else {
            while (*p != '\0' && !isBlank(*p) && *p != '\'' && *p != '"' &&
                   (unsigned char)*p >= 0x20)
                p++;
            len = (size_t)(p - start);
            if (len == 0) {
                // A control character stands alone: step over it.
                p++;
                // Cancels the loop's increment, so the control character does not use up a token
                // number.
                i--;
                continue;
            }
        }
        if (i == n) {
            if (!ok)
                return out;
            if (len > (size_t)size - 1)
                len = (size_t)size - 1;
            memcpy(out, start, len);
            out[len] = '\0';
            return out;
        }
    }
}
