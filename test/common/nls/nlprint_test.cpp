// Tests of message formatting: ordered inserts, the printers' outputs, the event record and API texts.
#include "test/common/nls/nls_fixture.h"
#include <vector>

namespace {

// Ordered texts: \020 is the marker and stands for every zero byte of the structure.
//  8: the caller passes (int size, string name); the name goes first in the text.
//  9: a "*" width (one leading int) for a double, then a string.
// 10: an order byte that names no position.
// 11: a descriptor whose format does not match its kind (%s for an int).
const char *const printMessages =
    "1 VEQ0001I  Information %s.\\n\n"
    "2 VEQ0002T  Trace text %d\\n\n"
    "3 VEQ0003W  Warning %s.\\n\n"
    "4 VEQ0004E  Error %s\n"
    "5 VEQ0005Z  No newline,\n"
    "8 VEQ0008I \\020\\002\\001\\020\\020\\020%s\\020\\020\\001%d\\020File \\020 has \\020 bytes.\\n\\020\n"
    "9 VEQ0009Z \\020\\002\\001\\020\\020\\020<%s>\\020\\001\\003%*.2f\\020\\020=\\020\n"
    "10 VEQ0010I \\020\\002\\005\\020\\020\\020%s\\020\\020\\001%d\\020a\\020b\\020c\\020\n"
    "11 VEQ0011I \\020\\001\\020\\020\\001%s\\020a\\020b\\020\n"
    "20 VEQ0020W  Copied %s: %u files, %c, %d\\n\n"
    "21 VEQ0021T  Rate %f then %s and %*d|%p\\n\n"
    "22 VEQ0022I  Cannot open '%s' now  .\\n\n"
    "23 VEQ0023T  Trace text %d\\n\n"
    "24 VEQ0024T  %d %d %d %.0f %.0f %.0f %.0f %.0f %.0f %.0f %.0f %.0f %s\\n\n";

class PrintTest : public NlsTest {
protected:
    void SetUp() override
    {
        NlsTest::SetUp();
        makeCatalogue(dir, "en_US", printMessages);
        ASSERT_EQ(nlinit(repo, 10, nullptr, dir.c_str()), 0);
    }
};

TEST_F(PrintTest, OrderedInsertsGoWhereTheTextSays)
{
    // The first argument (42) fills the second position, the second ("a.txt") the first.
    EXPECT_STREQ(nlmessage(8, 42, "a.txt"), "VEQ0008I File a.txt has 42 bytes.\n");
    // Cached with its zero bytes restored: the second use reads the same structure.
    EXPECT_STREQ(nlmessage(8, 7, "b"), "VEQ0008I File b has 7 bytes.\n");
    EXPECT_STREQ(nlmessage(9, 8, 3.14159, "pi"), "<pi>=    3.14");
    // Malformed structures are treated as missing.
    EXPECT_STREQ(nlmessage(10, "x", 1), "?????");
    EXPECT_STREQ(nlmessage(11, 1), "?????");
}

TEST_F(PrintTest, OutputBufferMayBeAnInsert)
{
    char *first = nlmessage(1, "one");
    std::string copy = first;
    EXPECT_STREQ(nlmessage(3, first), ("VEQ0003W Warning " + copy + ".\n").c_str());
}

TEST_F(PrintTest, LongInsertsAreCutNotOverrun)
{
    std::string big(3 * NL_MSGTEXT_SIZE, 'z');
    char *text = nlmessage(1, big.c_str());
    EXPECT_EQ(strlen(text), (size_t)NL_MSGTEXT_SIZE - 1);
    EXPECT_EQ(std::string(text, 17), "VEQ0001I Informat");
    char small[12];
    EXPECT_EQ(nlsnprintf(small, sizeof small, 1, "x"), (int)strlen("Information x.\n"));
    EXPECT_STREQ(small, "VEQ0001I In");
    std::string bigName(2 * NL_MSGTEXT_SIZE, 'q');
    text = nlmessage(8, 1, bigName.c_str());
    EXPECT_EQ(strlen(text), (size_t)NL_MSGTEXT_SIZE - 1);
}

TEST_F(PrintTest, QuietSilencesBufferAndStreamPrinters)
{
    getNlsGlobalObjectHandle()->quiet = 1;
    char buf[NL_MSGTEXT_SIZE] = "old";
    EXPECT_EQ(nlsprintf(buf, 1, "x"), 0);
    EXPECT_EQ(nlMessage(1, buf, "x"), -1);
    EXPECT_EQ(nlmessage(1, "x"), nullptr);
    EXPECT_EQ(nlfprintf(stdout, 1, "x"), 0);
    EXPECT_EQ(nlcprintf(1, "x"), 0);
    EXPECT_EQ(nlsCaptured::all(), "");
    // nlprintf is not one of them.
    EXPECT_GT(nlprintf(1, "x"), 0);
    EXPECT_EQ(nlsCaptured::all(), "VEQ0001I Information x.\n");
}

TEST_F(PrintTest, ApiClientGetsNoConsoleOutputButStillLogs)
{
    setOptions(NL_CLIENT_API);
    nlResetErrorLogName(path("err.log").c_str());
    EXPECT_EQ(nlprintf(3, "api"), (int)strlen("Warning api.\n"));
    EXPECT_EQ(nlsCaptured::all(), "");
    EXPECT_NE(slurp(path("err.log")).find("VEQ0003W Warning api.\n"), std::string::npos);

    FILE *f = fopen(path("out.txt").c_str(), "w");
    ASSERT_NE(f, nullptr);
    EXPECT_GT(nlfprintf(f, 1, "file"), 0);
    fclose(f);
    EXPECT_EQ(slurp(path("out.txt")), "VEQ0001I Information file.\n");
}

TEST_F(PrintTest, ErrorLogTakesWarningsAndWorseOnlyWithAName)
{
    setOptions();
    nlprintf(3, "no name yet");
    nlResetErrorLogName(path("err.log").c_str());
    nlprintf(1, "info");                         // I: not logged
    nlprintf(3, "warn");
    char buf[NL_MSGTEXT_SIZE];
    nlsprintf(buf, 4, "err");                    // buffer printers log too
    nlcprintf(4, "console only");                // nlcprintf never logs
    std::string log = slurp(path("err.log"));
    EXPECT_EQ(log.find("info"), std::string::npos);
    EXPECT_EQ(log.find("no name yet"), std::string::npos);
    EXPECT_EQ(log.find("console only"), std::string::npos);
    size_t w = log.find(" VEQ0003W Warning warn.\n");
    size_t e = log.find(" VEQ0004E Error err\n");  // the newline added by the log
    EXPECT_NE(w, std::string::npos);
    EXPECT_NE(e, std::string::npos);
    EXPECT_LT(w, e);
}

TEST_F(PrintTest, ScheduleModeCopiesEveryPrintedMessage)
{
    setOptions(0, NL_NO_PRUNING, 0, path("sched.log"));
    nlprintf(1, "before");                       // not in schedule mode yet
    getNlsGlobalObjectHandle()->schedLogMode = 1;
    nlprintf(5);                                 // no newline: the next one continues the line
    nlprintf(2, 9);
    nlprintf(1, "after");
    std::string log = slurp(path("sched.log"));
    EXPECT_EQ(log.find("before"), std::string::npos);
    // Two entries, each line starting with date and time.
    ASSERT_EQ(std::count(log.begin(), log.end(), '\n'), 2);
    size_t cont = log.find("No newline,Trace text 9\n");
    ASSERT_NE(cont, std::string::npos);
    EXPECT_EQ(log.substr(cont - 1, 1), " ");
    EXPECT_EQ(log.find("VEQ0001I Information after.\n"), log.find('\n') + 1 + 20);
}

TEST_F(PrintTest, ApiTextDropsInsertMarkers)
{
    char buf[256];
    nlapimsg(2, buf, sizeof buf);
    EXPECT_STREQ(buf, "VEQ0000X Trace text ");
    nlapimsg(22, buf, sizeof buf);
    EXPECT_STREQ(buf, "VEQ0022I Cannot open now.");
    strcpy(buf, "unchanged");
    nlapimsg(99, buf, sizeof buf);
    EXPECT_STREQ(buf, "unchanged");
    char tiny[6];
    nlapimsg(22, tiny, sizeof tiny);
    EXPECT_STREQ(tiny, "VEQ00");
}

// nlLogPrintf takes an argument list, as its caller in the session layer does.
uint16 logPrintf(nlEventHeader_t *h, uint8 *buf, uint32 avail, ...)
{
    va_list ap;
    va_start(ap, avail);
    uint16 n = nlLogPrintf(h, buf, avail, ap);
    va_end(ap);
    return n;
}

std::vector<uint8> bytes(const uint8 *p, size_t n) { return std::vector<uint8>(p, p + n); }

TEST_F(PrintTest, EventItemsAreBigEndianAndPrecedeTheText)
{
    uint8 buf[512];
    nlEventHeader_t h = {};
    h.msgNum = 20;
    h.flags = NL_EV_ITEMS;
    uint16 n = logPrintf(&h, buf, sizeof buf, "ab", 300u, 'Z', -2);
    std::string text = "VEQ0020W Copied ab: 300 files, Z, -2\n";
    std::vector<uint8> items = { 0x00, 0x06, 0x00, 0x05, 'a', 'b',
                                 0x00, 0x06, 0x00, 0x02, 0x01, 0x2c,
                                 0x00, 0x05, 0x00, 0x01, 'Z',
                                 0x00, 0x08, 0x00, 0x03, 0xff, 0xff, 0xff, 0xfe };
    ASSERT_EQ(n, items.size() + text.size());
    EXPECT_EQ(bytes(buf, items.size()), items);
    EXPECT_EQ(std::string((char *)buf + items.size(), text.size()), text);
    EXPECT_EQ(h.msgSize, text.size());
    EXPECT_EQ(h.insertCount, 4);
    EXPECT_EQ(h.severity, 3);     // W
}

// Floating-point and "*" arguments are taken, so the inserts after them stay right.
TEST_F(PrintTest, EventItemsStayAlignedAfterDoublesAndWidths)
{
    uint8 buf[512];
    nlEventHeader_t h = {};
    h.msgNum = 21;
    h.flags = NL_EV_ITEMS;
    void *ptr = (void *)0x1234;
    uint16 n = logPrintf(&h, buf, sizeof buf, 2.5, "after", 5, 77, ptr);
    ASSERT_GT(n, 0);
    EXPECT_EQ(h.insertCount, 4);
    EXPECT_EQ(h.severity, 7);     // T
    char ptext[32];
    snprintf(ptext, sizeof ptext, "%p", ptr);
    std::vector<uint8> items = { 0x00, 0x09, 0x00, 0x05, 'a', 'f', 't', 'e', 'r',
                                 0x00, 0x08, 0x00, 0x03, 0x00, 0x00, 0x00, 77 };
    uint8 plen = (uint8)strlen(ptext);
    items.insert(items.end(), { 0x00, (uint8)(4 + plen), 0x00, 0x05 });
    items.insert(items.end(), ptext, ptext + plen);
    EXPECT_EQ(bytes(buf, items.size()), items);
    std::string text = std::string("Rate 2.500000 then after and    77|") + ptext + "\n";
    EXPECT_EQ(std::string((char *)buf + items.size(), n - items.size()), text);

    // Enough arguments that doubles and the string share the stack: a double not taken
    // would be read as the string's pointer.
    h.msgNum = 24;
    n = logPrintf(&h, buf, sizeof buf, 1, 2, 3, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, "tail");
    ASSERT_GT(n, 0);
    EXPECT_EQ(h.insertCount, 13);
    std::vector<uint8> tail = { 0x00, 0x08, 0x00, 0x05, 't', 'a', 'i', 'l' };
    EXPECT_EQ(bytes(buf + 24, tail.size()), tail);
    EXPECT_EQ(std::string((char *)buf + 32, n - 32), "1 2 3 1 2 3 4 5 6 7 8 9 tail\n");
}

TEST_F(PrintTest, EventItemsOfAnOrderedTextFollowTheCallersOrder)
{
    uint8 buf[256];
    nlEventHeader_t h = {};
    h.msgNum = 8;
    h.flags = NL_EV_ITEMS;
    uint16 n = logPrintf(&h, buf, sizeof buf, 70000, "n.txt");
    std::string text = "VEQ0008I File n.txt has 70000 bytes.\n";
    // The int travels as a 4-byte item holding its low 16 bits.
    std::vector<uint8> items = { 0x00, 0x08, 0x00, 0x03, 0x00, 0x00, 0x11, 0x70,
                                 0x00, 0x09, 0x00, 0x05, 'n', '.', 't', 'x', 't' };
    ASSERT_EQ(n, items.size() + text.size());
    EXPECT_EQ(bytes(buf, items.size()), items);
    EXPECT_EQ(h.insertCount, 2);
    EXPECT_EQ(h.severity, 2);     // I
}

TEST_F(PrintTest, EventRecordThatDoesNotFitWritesNothing)
{
    uint8 buf[64];
    memset(buf, 0xAA, sizeof buf);
    nlEventHeader_t h = {};
    h.msgNum = 20;
    h.flags = NL_EV_ITEMS;
    // Text 37 bytes and items 25: each fits 40 alone, together they do not.
    EXPECT_EQ(logPrintf(&h, buf, 40, "ab", 300u, 'Z', -2), 0);
    for (uint8 b : buf)
        ASSERT_EQ(b, 0xAA);
    // Only the low 16 bits of the room count.
    EXPECT_EQ(logPrintf(&h, buf, 0x10000 + 40, "ab", 300u, 'Z', -2), 0);
    h.msgNum = 99;
    EXPECT_EQ(logPrintf(&h, buf, sizeof buf), 0);
    EXPECT_STREQ(state()->outputBuffer, "?????");
}

TEST_F(PrintTest, EventRecordLocalOutputs)
{
    setOptions();
    nlResetErrorLogName(path("err.log").c_str());
    uint8 buf[256];
    nlEventHeader_t h = {};
    h.msgNum = 23;
    h.flags = NL_EV_NEWLINE | NL_EV_ERRLOG | NL_EV_ROUTINE;
    uint16 n = logPrintf(&h, buf, sizeof buf, 5);
    // No items without the flag; the newline is added for the local outputs only.
    EXPECT_EQ(std::string((char *)buf, n), "Trace text 5\n");
    EXPECT_EQ(nlsCaptured::text[NL_SEV_T], "Trace text 5\n\n");
    EXPECT_NE(slurp(path("err.log")).find(" Trace text 5\n\n"), std::string::npos);
}

} // namespace
