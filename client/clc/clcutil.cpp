// Terminal prompts, answers, screen size, password reading and error reporting of hvkc.
#include "client/clc/clcutil.h"
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "client/clc/hvkccb.h"
#include "common/ba/txnlist.h"
#include "common/com/password.h"
#include "common/com/signon.h"
#include "common/cu/cuevent.h"
#include "common/nls/nlmsg.h"
#include "common/opt/optobj.h"
#include "common/unx/psproc.h"
#include "common/unx/psterm.h"
#include "common/ut/hvrc.h"
#include "common/ut/hvwipe.h"
#include "common/ut/switchp.h"
#include "common/ut/trace.h"
#include "common/ut/vequtil.h"

// Handles the terminal side of the client: it reads and checks answers, takes passwords, turns
// return codes into messages and sets up signals. A prompt goes through CheckResp, which gets the
// permitted answers from the message catalogue, reads lines with ReadAnswer and repeats until one
// fits; at end of input eofAnswer supplies a reply, so no prompt waits forever. Errors go through
// ProcessError2, which finds the message in errTable by way of clcErrorMessage. The signal
// routines at the end bracket the life of the process.
static const char trSrcFile[] = "clcutil.cpp";

// Returns 0 with the line, without leading blanks and cut to n characters, or -1 at end of input
// or on a read error, with the buffer empty. The buffer must hold n + 1 bytes.
int ReadAnswer(char *buffer, int n)
{
    char line[81];
    buffer[0] = '\0';
    for (;;) {
        // Cleared before each read, since an EINTR left over from an earlier call would make a
        // real read error look like an interrupted one and repeat the loop.
        errno = 0;
        if (fgets(line, sizeof(line), stdin) != nullptr)
            break;
        // A signal can break off the read, so the interrupt is looked at before the read is tried
        // again.
        clcCheckInterrupt();
        if (ferror(stdin) && errno == EINTR) {
            // The stream's error flag stays set until it is cleared, and would still be there
            // after the next attempt.
            clearerr(stdin);
            continue;
        }
        return -1;
    }
    size_t len = strlen(line);
    if (len > 0 && line[len - 1] == '\n') {
        line[--len] = '\0';
    } else {
        // The rest of an over-long answer line is not the next answer.
        int c;
        while ((c = fgetc(stdin)) != EOF && c != '\n') {
        }
    }
    const char *p = line;
    while (*p == ' ' || *p == '\t')
        p++;
    snprintf(buffer, (size_t)n + 1, "%s", p);
    return 0;
}

// Accepts decimal digits only: null, empty text, a sign, a blank or a value above 2147483647
// returns 1 and leaves *value untouched. The limit is tested after each digit, so a long string of
// digits is refused early.
int Num2Int(const char *text, int *value)
{
    if (text == nullptr || *text == '\0')
        return 1;
    long v = 0;
    for (const char *p = text; *p != '\0'; p++) {
        if (*p < '0' || *p > '9')
            return 1;
        v = v * 10 + (*p - '0');
        if (v > 0x7FFFFFFFL)
            return 1;
    }
    *value = (int)v;
    return 0;
}

// The answer a prompt takes at end of input: the position of its quit, stop or no answer.
static int eofAnswer(unsigned msgNum)
{
    // The values are positions counted from 1, as CheckResp returns them. For 11166 the answer is
    // 2, which PromptYN turns into 0, so end of input counts as a no.
    switch (msgNum) {
    case 11163:
    case 11164:
    case 11166:
    case 1249:                 // restart from the beginning, stop
        return 2;
    case 11420:                // retry, skip, stop: never an endless retry
        return 3;
    case 11422:                // the five answers end with stop: never a silent replace
        return 5;
    case 11423:
        return 6;
    default:
        return 1;
    }
}

// Returns the position, from 1, of the entry that matches the first letter in either case: with
// the list YN, "no" gives 2. Two entries are special: '*' takes any answer that is not empty and
// returns its first byte as typed plus 256, so "a" gives 353; '#' takes a whole number and returns
// it negated, so "12" gives -12. Callers tell the three kinds apart by range.
int CheckResp(unsigned msgNum)
{
    fflush(stdout);
    char list[8];
    // Without a list no answer could ever match, so the prompt is treated as if input had ended.
    if (nlresponse(msgNum, list) != 0 || list[0] == '\0')
        return eofAnswer(msgNum);
    list[sizeof(list) - 1] = '\0';
    StrUpper(list);
    // The list shown after a wrong answer: "Y, N", the empty answer by its name.
    char shown[128] = "";
    size_t used = 0;
    char empty[NL_MSGTEXT_SIZE];
    nlsprintf(empty, 11292);
    // The name of the empty answer is cut at its line end to fit inside the one-line list.
    empty[strcspn(empty, "\n")] = '\0';
    for (size_t i = 0; list[i] != '\0'; i++) {
        char one[2] = {list[i], '\0'};
        const char *piece = list[i] == '\n' ? empty : one;
        int w = snprintf(shown + used, sizeof(shown) - used, "%s%s", i > 0 ? ", " : "", piece);
        // A piece that does not fit ends the list; snprintf has already terminated the shortened
        // text.
        if (w < 0 || (size_t)w >= sizeof(shown) - used)
            break;
        used += (size_t)w;
    }
    for (;;) {
        char answer[11];
        if (ReadAnswer(answer, 10) != 0)
            return eofAnswer(msgNum);
        char first = answer[0];
        if (first >= 'a' && first <= 'z')
            first = (char)(first - 'a' + 'A');
        for (int i = 0; list[i] != '\0'; i++) {
            // A newline in the list stands for just pressing Enter and matches nothing else.
            if (list[i] == '\n') {
                if (answer[0] == '\0')
                    return i + 1;
                continue;
            }
            if (answer[0] == '\0')
                continue;
            if (list[i] == '*')
                return (unsigned char)answer[0] + 256;
            // An answer such as "12x" starts with a digit but is no number, so the search goes on
            // with the next entry.
            if (list[i] == '#' && first >= '0' && first <= '9') {
                int v = 0;
                if (Num2Int(answer, &v) == 0)
                    return -v;
                continue;
            }
            if (list[i] == first)
                return i + 1;
        }
        // Nothing matched: the permitted answers are shown and another line is read, with no limit
        // on attempts.
        nlprintf(11165, shown);
        fflush(stdout);
    }
}

// Returns 1 for the first answer of prompt 11166 and 0 for anything else, end of input included.
int PromptYN()
{
    nlprintf(11166);
    fflush(stdout);
    return CheckResp(11166) == 1 ? 1 : 0;
}

void ClearScrn()
{
    // The terminal's own clear sequence; no shell is started for it.
    if (!clUtIsStdoutRedirected() && psIsTerminal(1)) {
        fputs("\033[H\033[2J", stdout);
        fflush(stdout);
    }
}

void clcGetScreenSize(int32 *rows, int32 *cols)
{
    clUtGetScreenSize(rows, cols);
}

// With flag 0 the first operand is skipped, so the passwords are operands 1 and 2 and a count of 3
// is the most allowed; otherwise they are operands 0 and 1. Further operands give message 1102 and
// result 1.
int SetPassword(int flag, char **operands, uint16 count, Sess_o *sess)
{
    int base = flag == 0 ? 1 : 0;
    if (count > base + 2) {
        nlfprintf(stderr, 1102);
        return 1;
    }
    char oldPw[65] = "", newPw[65] = "";
    if (count > base)
        snprintf(oldPw, sizeof(oldPw), "%s", operands[base]);
    if (count > base + 1)
        snprintf(newPw, sizeof(newPw), "%s", operands[base + 1]);
    StrUpper(oldPw);
    StrUpper(newPw);
    // A password that is missing or empty is passed as null, so NewPassword sees one form for both
    // cases.
    int rc = (int)NewPassword(sess, oldPw[0] != '\0' ? oldPw : nullptr,
                              newPw[0] != '\0' ? newPw : nullptr);
    // The copies on the stack are wiped before the result is looked at, whether or not the change
    // succeeded.
    hvWipe(oldPw, sizeof(oldPw));
    hvWipe(newPw, sizeof(newPw));
    return rc;
}

// Prints between two copies of message 11315. Codes in the outer switch have one message that says
// everything; the others first get 1036 with the text, file and line, then, where the inner switch
// knows the code, a second message with the reason.
void ReportOptionError(uint32 rc, uint32 line, const char *text1, const char *text2,
                       const char *file)
{
    nlfprintf(stderr, 11315);
    switch (rc) {
    case RC_OPT_FILE_OPEN: nlfprintf(stderr, 1035, file); break;
    case RC_OPT_NO_STANZA: nlfprintf(stderr, 1217); break;
    case RC_OPT_NOT_PLATFORM: nlfprintf(stderr, 262); break;
    case RC_OPT_NO_SERVER_ADDR: nlfprintf(stderr, 1218); break;
    case RC_NO_MEMORY: nlfprintf(stderr, 1098); break;
    case RC_FS_REG_FAILED: nlfprintf(stderr, 1131); break;
    case DCG_RC_FS_UNUSABLE: nlfprintf(stderr, 1130); break;
    case RC_FS_NOT_REGISTERED: nlfprintf(stderr, 1251); break;
    case RC_OPT_IEFILE_OPEN: nlfprintf(stderr, 1838, file); break;
    default:
        nlfprintf(stderr, 1036, text1, file, (int)line, text2);
        switch (rc) {
        case RC_OPT_QUOTE: nlfprintf(stderr, 1043); break;
        case RC_PAT_MBCS_IN_CLASS: nlfprintf(stderr, 1050); break;
        case RC_PAT_DOTS_NO_SEP_AFTER: nlfprintf(stderr, 1041); break;
        case RC_PAT_DOTS_NO_SEP_BEFORE: nlfprintf(stderr, 1042); break;
        case RC_OPT_ERROR: nlfprintf(stderr, 1038, text1); break;
        case RC_OPT_PAT_NO_ROOM: nlfprintf(stderr, 1039); break;
        case RC_OPT_NODENAME_HOST: nlfprintf(stderr, 1219); break;
        case RC_OPT_NOT_GLOBAL: nlfprintf(stderr, 1037); break;
        case RC_OPT_PAT_OPEN_END: nlfprintf(stderr, 1040); break;
        default: break;
        }
        break;
    }
    nlfprintf(stderr, 11315);
}

// Return-code ranges and the first message of each; flags: 1 the rc byte is an insert, 2 the
// name only, 4 nothing is shown.
struct clcErrRange_t {
    // Both ends belong to the range.
    int32 lo, hi;
    uint16 msg;
    uint8 flags;
};
// Codes in a range map to consecutive messages: 22 lies in the row from 20 to 23 and gives 1320 +
// 2 = 1322, and -305 in the row from -306 gives 1048. A row may therefore span several codes only
// if their messages follow one another in the same order. Rows must not overlap, because the first
// match wins.
static const clcErrRange_t errTable[] = {
    {-452, -452, 1475, 0}, {-451, -451, 1474, 0}, {-450, -450, 1473, 0}, {-422, -422, 1466, 0},
    {-421, -421, 1471, 0}, {-420, -420, 1470, 0}, {-419, -419, 1468, 0}, {-418, -418, 1467, 0},
    {-417, -417, 1465, 0}, {-416, -415, 1457, 0}, {-414, -414, 1451, 0}, {-413, -413, 1459, 0},
    {-412, -412, 1456, 0}, {-411, -411, 1463, 0}, {-410, -410, 1462, 0}, {-409, -409, 1461, 0},
    {-408, -408, 1460, 0}, {-407, -407, 1464, 0}, {-406, -406, 1450, 0}, {-402, -402, 1453, 0},
    {-401, -401, 1452, 0}, {-307, -307, 1049, 0}, {-306, -305, 1047, 0}, {-304, -304, 1404, 0},
    {-303, -303, 1403, 0}, {-302, -302, 1402, 0}, {-301, -301, 1401, 0}, {-300, -300, 1400, 0},
    {-254, -254, 1092, 0}, {-227, -227, 1299, 0}, {-226, -226, 1861, 0}, {-222, -222, 1298, 0},
    {-221, -221, 1297, 0}, {-220, -220, 1296, 0}, {-219, -219, 1860, 0}, {-218, -218, 1859, 0},
    {-216, -216, 1858, 0}, {-215, -214, 1856, 0}, {-213, -213, 1854, 0}, {-212, -212, 1853, 0},
    {-211, -211, 1852, 0}, {-210, -210, 1851, 0}, {-209, -209, 1850, 0}, {-208, -208, 1849, 0},
    {-207, -207, 1848, 0}, {-206, -206, 1847, 0}, {-205, -205, 1846, 0}, {-204, -204, 1845, 0},
    {-203, -203, 1844, 0}, {-202, -202, 1843, 0}, {-201, -201, 1842, 0}, {-190, -190, 1865, 0},
    {-161, -161, 1021, 0}, {-160, -160, 1020, 0}, {-159, -159, 1019, 0}, {-158, -158, 1018, 0},
    {-155, -155, 1014, 0}, {-153, -153, 1012, 0}, {-152, -152, 1011, 0}, {-151, -151, 1010, 0},
    {-55, -55, 1024, 0}, {-54, -54, 1034, 0}, {-53, -53, 1033, 0}, {-52, -52, 1032, 0},
    {-51, -51, 1031, 0}, {-50, -50, 1017, 0}, {0, 0, 0, 4}, {1, 18, 1301, 0}, {20, 23, 1320, 0},
    {24, 24, 1238, 0}, {25, 25, 1237, 0}, {26, 26, 1326, 0}, {27, 27, 1353, 0}, {29, 29, 1329, 0},
    {30, 30, 1362, 0}, {32, 32, 1248, 0}, {38, 38, 1330, 0}, {51, 59, 1351, 0}, {61, 63, 1361, 0},
    {64, 64, 1365, 0}, {65, 65, 1364, 0}, {66, 66, 1366, 0}, {67, 67, 1368, 0}, {69, 69, 1369, 0},
    {70, 70, 1367, 0}, {101, 101, 1074, 0}, {102, 102, 1030, 0}, {104, 106, 14005, 0},
    {107, 108, 14011, 0}, {110, 110, 14013, 0}, {111, 111, 14009, 0}, {112, 112, 14008, 0},
    {113, 113, 1234, 0}, {114, 114, 14034, 0}, {115, 115, 14015, 1}, {116, 116, 14016, 0},
    {117, 117, 14009, 0}, {118, 120, 14017, 0}, {121, 121, 0, 4}, {122, 122, 14020, 0},
    {124, 124, 14000, 2}, {125, 125, 1221, 0}, {126, 130, 14029, 0}, {131, 131, 1028, 0},
    {132, 132, 1220, 0}, {133, 133, 14001, 2}, {136, 136, 1026, 0}, {137, 137, 1025, 0},
    {138, 138, 1501, 0}, {144, 144, 0, 4}, {152, 153, 11116, 0}, {154, 154, 1225, 0},
    {155, 155, 11118, 0}, {156, 156, 1000, 0}, {158, 158, 14004, 0}, {159, 159, 0, 4},
    {160, 160, 1500, 0}, {161, 161, 1502, 0}, {162, 166, 14021, 0}, {167, 167, 14028, 0},
    {169, 169, 14038, 0}, {170, 170, 14039, 0}, {171, 171, 14010, 0}, {172, 172, 14040, 0},
    {173, 173, 1116, 0}, {174, 174, 1023, 0}, {178, 179, 1265, 0}, {184, 184, 1105, 0}, {185, 185, 1115, 0},
    {186, 186, 1104, 0}, {187, 187, 1103, 0}, {188, 188, 1096, 0}, {189, 190, 1128, 0},
    {191, 192, 1267, 0}, {210, 211, 1410, 0}, {255, 255, 1412, 0}, {264, 264, 1056, 0},
    {265, 265, 14036, 0}, {266, 266, 1058, 0}, {267, 268, 1448, 0}, {292, 292, 1504, 0},
    {294, 295, 1505, 0}, {297, 298, 1508, 0},
    {500, 500, 1029, 0}, {600, 600, 14003, 2}, {601, 601, 14002, 2}, {816, 816, 1807, 0},
    {821, 821, 1269, 0}, {828, 828, 1260, 0}, {924, 924, 1904, 0},
};

// Returns 0 for a code that is to stay silent. A code outside the table gives 14014 together with
// its low byte, so 300 is shown with 44; when that byte is 0, no number is inserted.
unsigned clcErrorMessage(int32 rc, int *withByte, int *nameOnly)
{
    *withByte = 0;
    *nameOnly = 0;
    for (const clcErrRange_t &r : errTable) {
        if (rc < r.lo || rc > r.hi)
            continue;
        if (r.flags & 4)
            return 0;
        *withByte = (r.flags & 1) != 0;
        *nameOnly = (r.flags & 2) != 0;
        return (unsigned)(r.msg + (rc - r.lo));
    }
    *withByte = (rc & 0xFF) != 0;
    return 14014;
}

// Reports a failed sign-on itself and still returns the code, so a caller only has to stop.
int clcCheckSession(Sess_o *sess, uint32 full)
{
    int rc = (int)CheckSession(sess, full);
    if (rc != 0)
        ProcessError2(rc, sess, "", nullptr, nullptr, 0, trSrcFile, __LINE__);
    return rc;
}

// Null names and inserts are treated as empty. Depending on the code, the message goes to standard
// error, to cuLogEvent or nowhere.
void ProcessError2(int32 rc, Sess_o *sess, const char *name, const char *insert2,
                   const char *insert3, int cache, const char *file, int line)
{
    TRACE(TR_ENTER, "ProcessError: rc=%d, from=%s(%d)\n", (int)rc, file != nullptr ? file : "", line);
    char nameCopy[1280];
    // A copy, because the name may be blanked further down while the caller's text must stay as it
    // is.
    snprintf(nameCopy, sizeof(nameCopy), "%s", name != nullptr ? name : "");
    uint8 cls = cache ? 31 : 15;
    // An error can be reported before option values exist; the inserts taken from them are then
    // empty.
    clientOptions *o = optionObjectP != nullptr ? optionObjectP->values : nullptr;
    // This code and the next insert an option value in place of the object name, and they go to
    // standard error without passing through cuLogEvent.
    if (rc == (int32)RC_GATEWAY_UNREACHABLE) {
        nlfprintf(stderr, 1009, o != nullptr ? o->pvmgatewayname : "");
        return;
    }
    if (rc == (int32)RC_PSWD_FILE_OPEN) {
        nlfprintf(stderr, 1503, o != nullptr ? o->servername : "");
        return;
    }
    int withByte = 0, nameOnly = 0;
    unsigned msg;
    // These codes take the general message 14014 directly, without a search of errTable.
    switch (rc) {
    case RC_VERB_BUFFER_SMALL: case RC_PAT_INVALID: case RC_PAT_NO_ROOM: case RC_PAT_OPEN_END:
    case RC_SDB_VERSION: case RC_SDB_DAMAGED: case RC_CONFIRM_NO:
        msg = 14014;
        withByte = (rc & 0xFF) != 0;
        break;
    default:
        msg = clcErrorMessage(rc, &withByte, &nameOnly);
        break;
    }
    if (msg == 0)
        return;
    if (rc == RC_EXCLUDED && strcmp(nameCopy, "/") == 0)
        nameCopy[0] = '\0';
    const char *i2 = insert2 != nullptr ? insert2 : "";
    const char *i3 = insert3 != nullptr ? insert3 : "";
    // The three calls differ in their inserts: the name alone, the low byte of the code ahead of
    // the name, or the name first. The flags must agree with the text of the message, or its
    // inserts would be filled with the wrong arguments.
    if (nameOnly)
        cuLogEvent(cls, sess, (uint16)msg, nameCopy);
    else if (withByte)
        cuLogEvent(cls, sess, (uint16)msg, (int)(rc & 0xFF), nameCopy, i2, i3);
    else
        cuLogEvent(cls, sess, (uint16)msg, nameCopy, i2, i3);
}

// Returns the number of bytes written, 0 for null, in a form doBackSpace can take to go back over
// them. The count holds up to 255.
uint8 putString(const char *text)
{
    uint8 n = 0;
    for (const char *p = text; p != nullptr && *p != '\0'; p++, n++)
        putchar(*p);
    return n;
}

// With erase set, each step goes back, overwrites the character with a blank and goes back again;
// otherwise the cursor moves and the text stays visible.
void doBackSpace(uint8 count, int erase)
{
    for (uint8 i = 0; i < count; i++)
        fputs(erase ? "\b \b" : "\b", stdout);
}

// One handler serves the three signals that ask the process to stop. SIGPIPE is ignored so that
// writing to a closed pipe or connection fails with an error the writer can handle; by default it
// would end the process, as would SIGUSR1.
int clUtPreInitialize(int argc, char **argv, void (*handler)(int))
{
    (void)argc;
    psInitialization(argv);
    psSigInstall(SIGINT, handler, nullptr);
    psSigInstall(SIGQUIT, handler, nullptr);
    psSigInstall(SIGTERM, handler, nullptr);
    psSigInstall(SIGPIPE, SIG_IGN, nullptr);
    psSigInstall(SIGUSR1, SIG_IGN, nullptr);
    return 0;
}

// From here on a further interrupt, quit or terminate signal is ignored, so it cannot break into
// the clean-up.
void clUtCleanUp()
{
    psSigInstall(SIGINT, SIG_IGN, nullptr);
    psSigInstall(SIGQUIT, SIG_IGN, nullptr);
    psSigInstall(SIGTERM, SIG_IGN, nullptr);
}

void clUtExit(int code)
{
    // exit, unlike _exit, flushes the standard streams and runs the registered exit handlers.
    exit(code);
}

int clUtCanPrintInCleanUp()
{
    return 1;
}

int clUtPostInitialize()
{
    return 0;
}

// Like clUtPostInitialize, does no work and reports success.
int clUtExitingNotification()
{
    return 0;
}
