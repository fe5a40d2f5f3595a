// Return-code messages: the table from codes to catalogue messages, hvkRCMsg and its two text helpers.
#include <cstdio>
#include <cstring>
#include "api/apiint.h"
#include "common/com/hvcore.h"
#include "common/nls/nlmsg.h"
#include "common/nls/veqnls.h"
#include "common/opt/optobj.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Turns API return codes into readable catalogue text. A table of code runs gives the message
// number, the catalogue supplies the text, and hvkRCMsg rebuilds it as the message id, the code in
// parentheses and the message body. The global optionObjectP decides whether the environment
// already exists; if it does not, hvkRCMsg sets one up for the single call and takes it down again
// before returning.
static const char trSrcFile[] = "apircmsg.cpp";

enum : uint32 { MSG_SUCCESS = 302, MSG_UNKNOWN_RC = 322 };
// The catalogue text is read into this much room; with the 9 id characters the caller's
// buffer never needs more than HVK_RC_MSG_SIZE.
enum { RC_TEXT_SIZE = 1032 };
static_assert(HVK_RC_MSG_SIZE == 9 + RC_TEXT_SIZE - 1 + 1, "id, text and NUL");

// A run of codes mapped in order onto a run of messages (which may count down).
struct RcRange {
    // Both ends are inclusive, and a run must hold as many messages as codes, because
    // apiRcToMsgNum only counts from the start and does not check the far end.
    int16 firstCode;
    int16 lastCode;
    uint16 firstMsg;
    // Used only to tell the direction of counting.
    uint16 lastMsg;
};

// Rows are in ascending code order and do not overlap; the search takes the first match. Two codes
// sharing a message need a row each, as -227 and -226 do, since a run always moves on by one.
// Codes in a gap, such as 19, get MSG_UNKNOWN_RC.
static const RcRange rcTable[] = {
    {-452, -450, 1475, 1473}, {-307, -307, 1049, 1049}, {-306, -306, 1047, 1047},
    {-305, -305, 1048, 1048}, {-304, -300, 1404, 1400}, {-227, -227, 1299, 1299},
    {-226, -226, 1299, 1299}, {-219, -219, 1860, 1860}, {-218, -218, 1859, 1859},
    {-217, -217, 8050, 8050}, {-216, -216, 1858, 1858}, {-215, -215, 1856, 1856},
    {-214, -214, 1857, 1857}, {-213, -201, 1854, 1842}, {-190, -190, 1865, 1865},
    {-161, -158, 1021, 1018}, {-155, -155, 1014, 1014}, {-152, -152, 1011, 1011},
    {-151, -151, 1010, 1010}, {-57, -55, 210, 208}, {-54, -51, 1034, 1031},
    {-50, -50, 1017, 1017}, {0, 0, 302, 302}, {1, 18, 1301, 1318}, {20, 23, 1320, 1323},
    {24, 24, 1238, 1238}, {25, 25, 268, 268}, {26, 26, 1326, 1326}, {27, 27, 1126, 1126},
    {28, 28, 1132, 1132}, {29, 29, 1329, 1329}, {33, 34, 323, 324}, {51, 59, 1351, 1359},
    {61, 63, 1361, 1363}, {64, 64, 1365, 1365}, {65, 65, 1364, 1364}, {66, 66, 1366, 1366},
    {67, 67, 1368, 1368}, {101, 101, 1074, 1074}, {102, 102, 1075, 1075},
    {104, 104, 1086, 1086}, {105, 105, 1076, 1076}, {106, 106, 1087, 1087},
    {107, 107, 1231, 1231}, {108, 108, 1232, 1232}, {109, 109, 201, 201},
    {110, 110, 1233, 1233}, {111, 111, 1227, 1227}, {113, 115, 1234, 1236},
    {116, 116, 1241, 1241}, {117, 117, 271, 271}, {118, 118, 1242, 1242},
    {119, 119, 1243, 1243}, {120, 120, 1244, 1244}, {121, 121, 272, 272},
    {122, 122, 1245, 1245}, {123, 123, 202, 202}, {124, 124, 1088, 1088},
    {125, 125, 1221, 1221}, {126, 126, 1201, 1201}, {127, 127, 1222, 1222},
    {128, 128, 1089, 1089}, {129, 129, 1223, 1223}, {130, 130, 1224, 1224},
    {131, 131, 1028, 1028}, {132, 132, 1220, 1220}, {133, 133, 1073, 1073},
    {134, 134, 203, 203}, {135, 135, 204, 204}, {136, 136, 1026, 1026},
    {137, 137, 1025, 1025}, {138, 139, 273, 274}, {145, 147, 275, 277},
    {148, 148, 1041, 1041}, {149, 149, 1042, 1042}, {150, 151, 269, 270},
    {154, 154, 1225, 1225}, {155, 155, 11118, 11118}, {156, 156, 1000, 1000},
    {157, 157, 278, 278}, {158, 158, 1226, 1226}, {159, 160, 279, 280},
    {162, 167, 1251, 1256}, {168, 168, 282, 282}, {169, 169, 1835, 1835},
    {173, 173, 1116, 1116}, {174, 174, 1023, 1023}, {175, 175, 1136, 1136},
    {176, 176, 1050, 1050}, {177, 177, 1043, 1043}, {184, 184, 1105, 1105},
    {185, 185, 1115, 1115}, {186, 186, 1104, 1104}, {187, 187, 1103, 1103},
    {188, 188, 1096, 1096}, {189, 190, 1128, 1129}, {200, 200, 1510, 1510},
    {292, 292, 1504, 1504}, {294, 295, 1505, 1506}, {297, 298, 1508, 1509},
    {400, 400, 220, 220}, {405, 405, 1218, 1218}, {406, 406, 1035, 1035},
    {408, 408, 1219, 1219}, {409, 409, 1217, 1217}, {410, 410, 260, 260},
    {411, 412, 1039, 1040}, {419, 419, 262, 262}, {420, 420, 1838, 1838},
    {600, 600, 1131, 1131}, {601, 601, 1130, 1130}, {610, 615, 315, 320},
    {620, 622, 205, 207}, {927, 927, 1331, 1331}, {2000, 2001, 211, 212},
    {2002, 2002, 321, 321}, {2004, 2004, 213, 213}, {2006, 2011, 214, 219},
    {2012, 2012, 285, 285}, {2014, 2020, 221, 227}, {2021, 2021, 322, 322},
    {2022, 2027, 228, 233}, {2028, 2029, 283, 284}, {2030, 2033, 234, 237},
    {2034, 2035, 286, 287}, {2041, 2041, 238, 238}, {2050, 2050, 239, 239},
    {2060, 2065, 240, 245}, {2070, 2070, 246, 246}, {2080, 2082, 247, 249},
    {2090, 2090, 250, 250}, {2100, 2106, 251, 257}, {2110, 2110, 330, 330},
    {2111, 2111, 1091, 1091}, {2112, 2113, 331, 332}, {2114, 2114, 1140, 1140},
    {2120, 2120, 14999, 14999}, {2200, 2200, 258, 258}, {2210, 2210, 259, 259},
    {2228, 2230, 261, 263}, {2231, 2231, 325, 325}, {2300, 2302, 264, 266},
    {2400, 2405, 400, 405}, {2410, 2419, 410, 419},
};

uint32 apiRcToMsgNum(int16 rc)
{
    for (const RcRange &r : rcTable) {
        if (rc < r.firstCode || rc > r.lastCode)
            continue;
        // Code 3 lies 2 into the run from 1, giving 1301 + 2 = 1303. Code -451 lies 1 into a run
        // that counts down, giving 1475 - 1 = 1474.
        const int step = r.lastMsg >= r.firstMsg ? 1 : -1;
        return (uint32)(r.firstMsg + step * (rc - r.firstCode));
    }
    return MSG_UNKNOWN_RC;
}

// Expands the runs into single codes on the first call and returns the same static array from then
// on, so the caller must not free it. The list follows table order and stops at 512 entries. A
// null count is allowed.
const int16 *apiRcTableCodes(uint32 *count)
{
    static int16 codes[512];
    static uint32 n = 0;
    if (n == 0) {
        for (const RcRange &r : rcTable)
            for (int c = r.firstCode; c <= r.lastCode && n < sizeof(codes) / sizeof(codes[0]); c++)
                codes[n++] = (int16)c;
    }
    if (count != nullptr)
        *count = n;
    return codes;
}

// Writes the digits from the last to the first, then the sign, and reverses the lot: -50 is built
// as "05-" and turned into "-50". The longest result, "-32768", needs 7 bytes in out.
void ItoA(int16 value, char *out)
{
    // Widened first, because -32768 has no positive counterpart in 16 bits.
    int v = value;
    unsigned mag = v < 0 ? (unsigned)(-v) : (unsigned)v;
    size_t n = 0;
    // The body runs at least once, so 0 gives "0" and not an empty string.
    do {
        out[n++] = (char)('0' + mag % 10);
        mag /= 10;
    } while (mag != 0);
    if (v < 0)
        out[n++] = '-';
    out[n] = '\0';
    for (size_t i = 0, j = n - 1; i < j; i++, j--) {
        char t = out[i];
        out[i] = out[j];
        out[j] = t;
    }
}

// A code of five characters writes one character past the eighth, into the blank that
// follows the id: the text stays terminated, as it always was.
void SwapMsgNumWithRC(int16 rc, char *text)
{
    // Overwrites the 8-character id at the start of text in place and adds no terminator, so text
    // must already be longer than that. Code 2 gives "(RC2)" and three blanks, -50 gives "(RC-50)"
    // and one.
    char digits[8];
    ItoA(rc, digits);
    size_t n = 0;
    text[n++] = '(';
    text[n++] = 'R';
    text[n++] = 'C';
    for (const char *d = digits; *d != '\0'; d++)
        text[n++] = *d;
    text[n++] = ')';
    while (n < 8)
        text[n++] = ' ';
}

// The set-up of one hvkRCMsg call when nothing is set up: core, trace, options and the
// catalogue, without the option files. 0, or the failing code.
static int16 setUpForMessage()
{
    // Until the option object exists, each failure undoes the earlier steps in reverse order.
    RetCode rc = hvCoreInit();
    if (rc != 0)
        return (int16)rc;
    if (new_TraceObject() != 0) {
        hvCoreCleanUp();
        return (int16)RC_NO_MEMORY;
    }
    trReset();
    trSetNoStdout();
    optionObject *obj = new_optionObject(ctCLAPI, nullptr);
    if (obj == nullptr) {
        delete_TraceObject();
        hvCoreCleanUp();
        return (int16)RC_NO_MEMORY;
    }
    // From here on the clean-up is the caller's: a failing nlinit returns with this pointer set,
    // and hvkRCMsg takes that as the sign to call ApiCleanUp.
    optionObjectP = obj;
    // Must precede nlinit, which takes the language, log name and directory from these options.
    obj->optEnvVarInit(obj);
    apiRouteMessagesToLog();
    clientOptions *o = obj->optGetOptionP(obj);
    int16 rc2 = (int16)nlinit(o->language, 10, o->errorlogname, o->hv_dir, sizeof(o->language));
    if (rc2 == 0)
        apiMessageValues();
    return rc2;
}

extern "C" int16_t hvkRCMsg(uint32_t handle, int16_t rc, char *msg)
{
    (void)handle;
    psIsEntryAllowed(0);
    if (msg == nullptr)
        return (int16)API_RC_NO_MSG_BUFFER;
    // Leaves a valid empty string for the paths that store no text.
    msg[0] = '\0';
    bool local = false;
    if (optionObjectP == nullptr) {
        local = true;
        int16 src = setUpForMessage();
        if (src != 0) {
            // Without a catalogue the caller still gets both numbers, for example "rc = 2,
            // hvkRCMsg error rc = 102". The returned length is where the addition below starts,
            // and it is tested so that the addition stays inside the buffer.
            int n = snprintf(msg, HVK_RC_MSG_SIZE, "rc = %d, hvkRCMsg error rc = %d", (int)rc,
                             (int)src);
            // The cast through uint16 keeps a negative src from being sign-extended before it is
            // compared with the unsigned constant.
            if ((uint32)(uint16)src == RC_NO_MSG_CATALOG && n > 0 && n < HVK_RC_MSG_SIZE)
                snprintf(msg + n, (size_t)(HVK_RC_MSG_SIZE - n), " Unable to open message text file");
            // Null means that setUpForMessage failed early and has already undone its own steps.
            if (optionObjectP != nullptr) {
                ApiCleanUp(nullptr, src);
            }
            return src;
        }
    }
    char text[RC_TEXT_SIZE];
    text[0] = '\0';
    if (rc == 0)
        nlsnprintf(text, sizeof(text), MSG_SUCCESS);
    else
        nlapimsg(apiRcToMsgNum(rc), text, sizeof(text));
    // Every id is 8 characters and a blank (a five-digit number shows its last four digits).
    if (strlen(text) >= 9) {
        // The id is saved first because the swap overwrites it in text. For code 2, "ABC1302E
        // text" becomes "ABC1302E (RC2)", four blanks and "text". A text shorter than 9 characters
        // is not used, and msg stays empty.
        memcpy(msg, text, 9);
        msg[9] = '\0';
        SwapMsgNumWithRC(rc, text);
        // At most 9 + 1031 characters: the caller's HVK_RC_MSG_SIZE bytes hold them.
        memcpy(msg + 9, text, strlen(text) + 1);
        // A formatted text may end its line; the caller's text does not.
        size_t n = strlen(msg);
        while (n > 0 && (msg[n - 1] == '\n' || msg[n - 1] == '\r'))
            msg[--n] = '\0';
    }
    // Takes down only what this call set up; an environment that was there before is left running.
    if (local)
        ApiCleanUp(nullptr, 0);
    return 0;
}
