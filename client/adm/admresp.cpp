// Sending a command to the server and showing its answer: records, paging, return codes.
#include "client/adm/admresp.h"
#include <cstdio>
#include <cstring>
#include <string>
#include "client/adm/admexit.h"
#include "client/adm/admfmt.h"
#include "client/adm/admglob.h"
#include "client/adm/admloop.h"
#include "client/adm/admread.h"
#include "client/comclc/clterm.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/cu/cuadmcmd.h"
#include "common/cu/cucvt.h"
#include "common/cu/cusignon.h"
#include "common/nls/nlmsg.h"
#include "common/unx/psfield.h"
#include "common/ut/hvrc.h"

enum {
    REC_TEXT = 1, REC_TABLE = 2, REC_MESSAGE = 3, REC_SCREEN_TEXT = 4, REC_EVENT = 5,
    REC_END = 0xFF
};
// The client's buffers for an event record.
enum { EVENT_HEADER = 51, EVENT_DATA_MAX = 3204, EVENT_NAME_MAX = 67, EVENT_TEXT_MAX = 1600 };

static char gPrevious[ADM_FULLCMD_SIZE];

struct admCodeMsg_t {
    int code;
    unsigned msg;
};
static const admCodeMsg_t codeTable[] = {
    {-452, 1475}, {-451, 1474}, {-422, 1466}, {-421, 1471}, {-420, 1470}, {-419, 1468},
    {-418, 8063}, {-417, 1465}, {-416, 1457}, {-415, 1458}, {-414, 1451}, {-413, 1459},
    {-412, 1456}, {-411, 1463}, {-410, 1462}, {-409, 1461}, {-408, 1460}, {-407, 1464},
    {-406, 1450}, {-405, 1295}, {-404, 1294}, {-403, 1293}, {-402, 1453}, {-401, 1452},
    {-352, 1292}, {-351, 1291}, {-350, 1290}, {-307, 1049}, {-306, 1047}, {-305, 1048},
    {-304, 1404}, {-303, 1403}, {-302, 1402}, {-301, 1401}, {-300, 1400}, {-226, 8062},
    {-225, 8060}, {-224, 8059}, {-223, 8058}, {-222, 1277}, {-221, 1276}, {-220, 1270},
    {-219, 1860}, {-218, 1859}, {-217, 8050}, {-216, 1858}, {-215, 1856}, {-214, 1857},
    {-190, 1865}, {-181, 8051}, {-180, 8052}, {-161, 1021}, {-160, 1020}, {-159, 1019},
    {-158, 1018}, {-155, 1014}, {-153, 1012}, {-152, 1011}, {-151, 1010}, {-150, 1009},
    {-57, 1275}, {-56, 1274}, {-55, 1271}, {-54, 8053}, {-53, 1033}, {-52, 1032},
    {-51, 8049}, {-50, 1017}, {16, 1316}, {51, 8055}, {53, 8034}, {60, 8057},
    {61, 8056}, {62, 1362}, {63, 1363}, {64, 1317}, {65, 1316}, {66, 1366},
    {67, 1368}, {70, 8061}, {102, 8054}, {113, 1026}, {114, 1235}, {115, 1236}, {125, 1221},
    {131, 8046}, {132, 8055}, {136, 1026}, {151, 8047}, {156, 1000}, {500, 8045},
};

unsigned admErrorMessage(int code)
{
    for (const admCodeMsg_t &e : codeTable)
        if (e.code == code)
            return e.msg;
    if (code >= -213 && code <= -201)
        return (unsigned)(1641 - code);
    if (code >= 54 && code <= 59)
        return (unsigned)(1354 + (code - 54));
    if (code == (int)RC_AUTH_FAILURE)
        return 0;
    return ADM_MSG_FAILED;
}

void DisplayErrorMessage(int code)
{
    unsigned msg = admErrorMessage(code);
    if (msg == 0)
        return;
    char text[NL_MSGTEXT_SIZE];
    // A code without a text of its own is named as it is.
    if (msg == ADM_MSG_FAILED)
        nlsprintf(text, msg, code);
    // The few texts of the table with an insert get an empty one: the code names no object.
    else
        nlsprintf(text, msg, "", "", "");
    // The client's own texts end without a line end, the administrator's with one: the next
    // message must not run on after it.
    size_t n = strlen(text);
    if (n > 0 && text[n - 1] != '\n' && n + 1 < sizeof(text)) {
        text[n] = '\n';
        text[n + 1] = '\0';
    }
    OutText(text, 1);
}

void CheckPageScroll(int *counter, int rows, int *stop)
{
    // Nothing more is shown of a stopped answer, so nothing more is asked.
    if (*stop)
        return;
    if (rows == 0 || adm.redirectlevel >= 0 || adm.quietmode ||
        (adm.mode == ADM_MODE_BATCH && adm.fileout))
        return;
    // Output that goes to a file or a pipe is never interrupted by a pause or its blank line.
    if (adm.stdoutRedirected)
        return;
    if (++*counter < rows - 1)
        return;
    *counter = 0;
    if (adm.stdinRedirected) {
        // Commands from a pipe: no question, only the page's blank line on the terminal.
        *stop = 0;
        OutMsg(11281, 0);
        return;
    }
    OutMsg(18025, 0);
    admFlushOutput();
    char answer[21] = "";
    if (fgets(answer, sizeof(answer), stdin) != nullptr &&
        strchr(answer, '\n') == nullptr) {
        int c;
        while ((c = fgetc(stdin)) != EOF && c != '\n') {
        }
    }
    if (answer[0] == 'c' || answer[0] == 'C') {
        *stop = 1;
        OutMsg(11281, 0);
        OutMsg(18027, 0);
    } else {
        *stop = 0;
    }
    OutMsg(11281, 0);
}

int admReceiveFailed(admReader_t *r, int code)
{
    r->broken = 2;
    admCheckInterrupt();
    admKeepMax(code);
    DisplayErrorMessage(code);
    OutMsg(8001, 1, code);
    OutMsg(8064, 1);
    CloseServerSession(r->sess);
    if (adm.mode == ADM_MODE_COMMAND)
        return EstablishServerSession(r->sess) != 0 ? ADM_QUIT : code;
    ExitClient(r->sess, adm.maxrc);
}

// What one answer's display keeps between records.
struct admShow_t {
    int outWidth;
    int screenWidth;
    int rows;
    int counter;
    int stop;
    int openUsed;      // columns a text record left used on the open output line, 0 none
    int openWidth;     // the width that open line was formatted to
};

static void put(admShow_t *s, const std::string &text, int redirect)
{
    if (!s->stop)
        OutText(text.c_str(), redirect);
}

// The open output line of a text record ends before anything else is shown.
static void closeOpenLine(admShow_t *s)
{
    if (s->openUsed > 0) {
        put(s, "\n", 1);
        s->openUsed = 0;
        CheckPageScroll(&s->counter, s->rows, &s->stop);
    }
}

static void showText(admShow_t *s, admText_t *t, int type)
{
    int full = type == REC_TEXT ? s->outWidth : s->screenWidth;
    int redirect = type == REC_TEXT;
    std::string line;
    while (admTextLeft(t)) {
        int width = s->openUsed > 0 ? s->openWidth - s->openUsed : full;
        FormatText(t, line, width);
        put(s, line, redirect);
        bool ended = !line.empty() && line.back() == '\n';
        if (ended) {
            s->openUsed = 0;
        } else if (admTextLeft(t)) {
            put(s, "\n", redirect);
            s->openUsed = 0;
        } else {
            if (s->openUsed == 0)
                s->openWidth = full;
            s->openUsed += (int)line.size();
            if (s->openUsed >= s->openWidth) {
                put(s, "\n", redirect);
                s->openUsed = 0;
            } else {
                break;
            }
        }
        CheckPageScroll(&s->counter, s->rows, &s->stop);
    }
    admTextFree(t);
}

static void showMessage(admShow_t *s, admText_t *t)
{
    std::string line;
    while (admTextLeft(t)) {
        FormatText(t, line, s->outWidth);
        if (line.empty() || line.back() != '\n')
            line.push_back('\n');
        put(s, line, 1);
        CheckPageScroll(&s->counter, s->rows, &s->stop);
    }
    admTextFree(t);
}

static int readEvent(admShow_t *s, admReader_t *r, uint8 codeSet)
{
    uint8 h[EVENT_HEADER];
    int rc = GetResponseBytes(r, h, sizeof(h));
    if (rc != 0)
        return rc;
    // Record byte n is h[n - 1]: the number at 5-8, nine pairs at 16-51.
    uint32 number = GetFour(h + 4);
    uint32 off[9], len[9], total = 0;
    for (int i = 0; i < 9; i++) {
        off[i] = GetTwo(h + 15 + 4 * i);
        len[i] = GetTwo(h + 17 + 4 * i);
        total += len[i];
    }
    if (total > EVENT_DATA_MAX || len[1] > EVENT_NAME_MAX || len[8] > EVENT_TEXT_MAX) {
        r->broken = 1;
        return ADM_RC_WARNING;
    }
    for (int i = 0; i < 9; i++)
        if (off[i] + len[i] > total) {
            r->broken = 1;
            return ADM_RC_WARNING;
        }
    uint8 data[EVENT_DATA_MAX];
    if ((rc = GetResponseBytes(r, data, total)) != 0)
        return rc;
    Cvt2ClientCS(codeSet, data, total);
    // Shown on a terminal: no control sequence of the server's reaches it.
    for (uint32 i = 0; i < total; i++)
        if (data[i] < 0x20 || data[i] == 0x7F)
            data[i] = '?';
    std::string nameText((const char *)data + off[1], len[1]);
    std::string body((const char *)data + off[8], len[8]);
    std::string id = "        ";
    if (body.compare(0, 3, "VEK") == 0 && body.size() >= 8) {
        id = body.substr(0, 8);
        body = body.substr(8);
    }
    char sessWord[256], nodeWord[256];
    admWord(14985, sessWord, sizeof(sessWord));
    admWord(14986, nodeWord, sizeof(nodeWord));
    std::string out(id.size() + nameText.size() + body.size() + 600, '\0');
    int n = snprintf(out.data(), out.size(), "%.8s (%s: %d, %s: %s) %.*s", id.c_str(), sessWord,
                     (int)number, nodeWord, nameText.c_str(), (int)body.size(), body.c_str());
    out.resize(n > 0 ? (size_t)n : 0);
    admText_t line = {nullptr, 0, 0};
    if (admTextSet(&line, out.data(), out.size()) != 0)
        return ADM_RC_FORMAT;
    closeOpenLine(s);
    showMessage(s, &line);
    return 0;
}

static int showTable(admShow_t *s, admReader_t *r, uint8 codeSet)
{
    char delimiter = adm.commadelim ? ',' : adm.tabdelim ? '\t' : ' ';
    bool delimited = delimiter != ' ';
    admTable_t t;
    int rc = BeginTabularOutput(&t, r, delimited ? ADM_WIDE : s->outWidth, codeSet,
                                delimited ? 1 : adm.displayMode);
    std::string line;
    if (rc == 0 && !delimited) {
        while (FormatTableTitle(&t, line) == 0) {
            put(s, line, 1);
            CheckPageScroll(&s->counter, s->rows, &s->stop);
        }
        put(s, "\n", 1);
        CheckPageScroll(&s->counter, s->rows, &s->stop);
        while (FormatTableHeadings(&t, line) == 0) {
            put(s, line, 1);
            CheckPageScroll(&s->counter, s->rows, &s->stop);
        }
    }
    while (rc == 0) {
        // Between rows, like between records: no verb is left half read.
        if (admInterrupted) {
            EndTabularOutput(&t);
            admCheckInterrupt();
        }
        rc = FormatTableLine(&t, r, line, delimiter);
        if (rc != 0)
            break;
        put(s, line, 1);
        CheckPageScroll(&s->counter, s->rows, &s->stop);
    }
    EndTabularOutput(&t);
    return rc == -1 ? 0 : rc;
}

int ProcessCommandResponse(Sess_o *sess, admReader_t *r)
{
    admShow_t s;
    memset(&s, 0, sizeof(s));
    int32 rows = 0, cols = 0;
    clUtGetScreenSize(&rows, &cols);
    if (adm.mode == ADM_MODE_CONSOLE || adm.mode == ADM_MODE_MOUNT)
        rows = 0;
    s.rows = rows;
    s.screenWidth = cols < ADM_WIDE ? cols : ADM_WIDE;
    s.outWidth = adm.redirectlevel >= 0 ? ADM_WIDE : s.screenWidth;
    uint8 codeSet = sess != nullptr ? sess->sessGetUint8(sess, SATTR_CODESET) : 21;
    int rc = 0;
    // The console's and the mount requests' records come as they happen: each is sent on before
    // the wait for the next, even when standard output is written in blocks.
    const bool live = adm.mode == ADM_MODE_CONSOLE || adm.mode == ADM_MODE_MOUNT;
    for (;;) {
        admCheckInterrupt();
        if (live)
            admFlushOutput();
        uint8 type;
        if ((rc = GetResponseBytes(r, &type, 1)) != 0)
            break;
        if (type == REC_TEXT || type == REC_SCREEN_TEXT || type == REC_MESSAGE) {
            uint8 h[12];
            uint32 hl = type == REC_MESSAGE ? 12 : 2;
            if ((rc = GetResponseBytes(r, h, hl)) != 0)
                break;
            uint32 len = GetTwo(h + hl - 2);
            admText_t t = {nullptr, 0, 0};
            if ((rc = admTextRead(r, &t, len, codeSet)) != 0)
                break;
            if (type == REC_MESSAGE) {
                closeOpenLine(&s);
                showMessage(&s, &t);
            } else {
                showText(&s, &t, type);
            }
        } else if (type == REC_EVENT) {
            if ((rc = readEvent(&s, r, codeSet)) != 0)
                break;
        } else if (type == REC_TABLE) {
            closeOpenLine(&s);
            if ((rc = showTable(&s, r, codeSet)) != 0)
                break;
        } else if (type == REC_END) {
            uint8 e[6];
            if ((rc = GetResponseBytes(r, e, sizeof(e))) != 0)
                break;
            closeOpenLine(&s);
            rc = (int)(int16)GetTwo(e);
            uint32 number = GetFour(e + 2);
            if (rc == 0 && number > 0)
                OutMsg(8003, 1, number);
            return rc;
        }
        // Any other type byte carries nothing: the next byte is a record type again.
    }
    closeOpenLine(&s);
    if (r->broken != 2)
        r->broken = 1;
    return rc;
}

int SendCommandToServer(Sess_o *sess, const char *command, int display, int confirm)
{
    int rc = (int)cuPing(sess);
    if (rc != 0) {
        CloseServerSession(sess);
        if (EstablishServerSession(sess) != 0) {
            admKeepMax(rc);
            OutMsg(8041, 1);
            return ADM_QUIT;
        }
    }
    std::string cmd(command);
    while (!cmd.empty() && (cmd.back() == ' ' || cmd.back() == '\t'))
        cmd.pop_back();
    if (cmd.empty())
        return 0;
    size_t first = cmd.find_first_not_of(" \t");
    if (cmd.compare(first, std::string::npos, "=") == 0) {
        if (gPrevious[0] == '\0')
            return 0;
        cmd = gPrevious;
    } else {
        snprintf(gPrevious, sizeof(gPrevious), "%s", cmd.c_str());
    }
    if (adm.echoall || (display && (adm.mode == ADM_MODE_BATCH || adm.macrolevel > 0)))
        OutMsg(8000, 1, cmd.c_str());
    uint8 commit = adm.macrolevel == 0 || adm.itemcommit ? 1 : 0;
    rc = (int)cuAdmCmd(sess, cmd.c_str(), commit, (uint8)(confirm ? 1 : 0));
    if (rc != 0) {
        if (display) {
            admKeepMax(rc);
            DisplayErrorMessage(rc);
            CloseServerSession(sess);
            if (EstablishServerSession(sess) != 0)
                return ADM_QUIT;
        }
        return rc;
    }
    char verb[ADM_WORD_SIZE];
    GetAToken(verb, cmd.c_str(), 1, sizeof(verb));
    if (ValidateParamMsg(verb, 18006, 4, 0, 0) && !confirm)
        return ADM_QUIT;
    admReader_t r;
    admReaderInit(&r, sess);
    rc = ProcessCommandResponse(sess, &r);
    if (r.broken == 1 && rc > 0) {
        // The rest of a broken answer would be read as the next one's: a new session.
        int again = admReceiveFailed(&r, rc);
        return again;
    }
    return rc;
}
