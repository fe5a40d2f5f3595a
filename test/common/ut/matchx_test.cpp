// Pattern compiler and matcher: the edge table, failures, display, multibyte names, a backtracking model, hostile patterns.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/nls/nlsinfo.h"
#include "common/ut/hvrc.h"
#include "common/ut/matchx.h"
#include "common/ut/veqmatch.h"

namespace {

// Drives the pattern compiler and matcher from text to answer: unixSet supplies the special
// characters, compile turns a pattern into bytes, and matches or display runs the matcher or the
// printer on them. The same compiled bytes can also be interpreted by modelMatch, which keeps a
// stack of wildcards and retries them, so random patterns are checked by two independent matchers.
// Multibyte tests switch the shared nls table and the C locale to UTF-8 for their duration. The
// remaining tests cover the header values, buffer sizes, failure codes, Match with its explicit
// lengths, and clmAnyWildCards.
mxSpecialChars_t unixSet()
{
    mxSpecialChars_t set;
    EXPECT_EQ(0u, mxSetSpecialChars(MX_SET_UNIX, &set));
    return set;
}

// The code is filled only when rc is 0; after a failure it is empty and must not be given to the
// matcher.
struct Compiled {
    RetCode rc;
    std::vector<uint8> code;
};

Compiled compile(const std::string &text, int dotsMode = 0, uint32 size = 2048)
{
    mxSpecialChars_t set = unixSet();
    // A size of 0 still allocates one byte, so the compiler gets a real pointer while being told
    // that there is no room.
    std::vector<uint8> out(size ? size : 1);
    // Starts with a deliberately odd length, so a compiler that succeeds without setting it would
    // hand back a result of conspicuous size.
    uint32 len = 12345;
    RetCode rc = mxCompile(text.c_str(), out.data(), size, &len, &set, dotsMode);
    out.resize(rc == 0 ? len : 0);
    return {rc, out};
}

int matches(const std::string &pattern, const std::string &name)
{
    Compiled c = compile(pattern);
    EXPECT_EQ(0u, c.rc) << pattern;
    // The value -1 keeps a pattern that failed to compile apart from the matcher's own answers 0
    // and 1.
    if (c.rc)
        return -1;
    mxSpecialChars_t set = unixSet();
    return mxMatch(c.code.data(), name.c_str(), &set);
}

// Compiles and prints back, so the result shows how the compiler understood the pattern, not how
// it was written.
std::string display(const std::string &pattern, int dotsMode = 0)
{
    Compiled c = compile(pattern, dotsMode);
    EXPECT_EQ(0u, c.rc) << pattern;
    char text[1279];
    EXPECT_EQ(0u, mxDisplayPattern(c.code.data(), text, sizeof text));
    return text;
}

// ---- The classic backtracking matcher, as a model: an entry per wildcard reached, extended one
// byte at a time. Exponential on hostile input, exact on small cases.

struct Entry {
    // Bytes of the name taken so far; the text after the wildcard continues at start + covered.
    int covered;
    int start;
    // Points at the operation after the wildcard. Matching resumes there each time the wildcard is
    // stretched.
    const uint8 *next;
    uint8 op;
};

// One bit for each byte value: 'a' is 97, found in byte 12 at bit 1.
bool member(const uint8 *bitmap, uint8 c)
{
    return (bitmap[c / 8] >> (c % 8)) & 1;
}

// Finds the shortest stretch of at least covered bytes after which the next operation could begin,
// and returns its length counted from start, or -1 if there is none. It looks only at the first
// byte of what follows; modelMatch checks the rest.
int modelMatchto(const char *name, int covered, int start, const uint8 *next, uint8 op, char sep)
{
    const int p = start + covered;
    const uint8 follow = *next;
    // A run at the end of the pattern must take all that is left, which fails if a separator is
    // still ahead.
    if (op == MX_OP_RUN && follow == MX_OP_END)
        return strchr(name + p, sep) ? -1 : covered + (int)strlen(name + p);
    if (follow == MX_OP_LITERAL && (op == MX_OP_RUN || op == MX_OP_DIRLEVELS)) {
        const char *q = strchr(name + p, (char)next[3]);
        if (q == nullptr)
            return -1;
        // Only a run is stopped by a separator on the way; MX_OP_DIRLEVELS may cross as many as it
        // likes. The byte found is outside the range, so a literal may itself begin with a
        // separator.
        if (op == MX_OP_RUN && memchr(name + p, sep, (size_t)(q - (name + p))) != nullptr)
            return -1;
        return (int)(q - name) - start;
    }
    if (op == MX_OP_RUN && follow == MX_OP_CLASS) {
        // The scan ends at a separator or the NUL, which keeps the run within one level.
        for (int q = p; name[q] != '\0' && name[q] != sep; q++)
            if (member(next + 1, (uint8)name[q]))
                return q - start;
        return -1;
    }
    // What follows here has no fixed first byte to search for, so the run stays as it is and the
    // next operation tries at once.
    if (op == MX_OP_RUN && (follow == MX_OP_ONE || follow == MX_OP_RUN))
        return covered;
    return -1;
}

// Works through the operations one after another. When one fails, backtrack stretches the latest
// wildcard and resumes after it; the name is refused once no wildcard is left to stretch.
int modelMatch(const uint8 *compiled, const char *name)
{
    const char sep = '/';
    // The minimum length from the header rejects names that cannot hold the fixed parts before any
    // operation runs.
    if ((int)strlen(name) < mxPatternMinLength(compiled))
        return 0;
    std::vector<Entry> stack;
    const uint8 *pp = compiled + MX_HEADER_SIZE;
    int np = 0;
    // Tries the newest wildcard first. If it can grow, np and pp are set back to the point just
    // after it; if not, it is dropped and the one before gets its turn.
    auto backtrack = [&]() -> bool {
        while (!stack.empty()) {
            Entry &t = stack.back();
            char b = name[t.start + t.covered];
            // The next byte has to be taken for the wildcard to grow, so it stops at the end of
            // the name, and a run also stops at a separator.
            if (b != '\0' && !(t.op == MX_OP_RUN && b == sep)) {
                int r = modelMatchto(name, t.covered + 1, t.start, t.next, t.op, sep);
                // The request was for at least covered + 1 bytes, so a successful result is 1 or
                // more and -1 is the only failure.
                if (r > 0) {
                    t.covered = r;
                    np = t.start + r;
                    pp = t.next;
                    return true;
                }
            }
            stack.pop_back();
        }
        return false;
    };
    for (;;) {
        const uint8 op = *pp;
        bool ok = false;
        if (op == MX_OP_LITERAL) {
            uint16 n;
            // The length follows the opcode directly and may lie at an odd address, so it is
            // copied instead of read through a uint16 pointer.
            memcpy(&n, pp + 1, 2);
            // strncmp stops at the NUL of a shorter name, so the comparison cannot run past its
            // end.
            if (strncmp(name + np, (const char *)pp + 3, n) == 0) {
                np += n;
                pp += 3 + n;
                ok = true;
            }
        } else if (op == MX_OP_ONE) {
            if (name[np] != '\0') {
                int size = nls.CharSize(name + np);
                if (size > 1) {
                    // A character cut off by the end of the name takes only the bytes present,
                    // which keeps np from passing the NUL.
                    np += (int)strnlen(name + np, (size_t)size);
                    pp++;
                    ok = true;
                } else if (name[np] != sep) {
                    np++;
                    pp++;
                    ok = true;
                }
            }
        } else if (op == MX_OP_CLASS) {
            // There is no separator test here: the compiler leaves '/' out of the bitmap, as the
            // display of "[a/b]" as "[ab]" shows.
            if (name[np] != '\0' && member(pp + 1, (uint8)name[np])) {
                np++;
                pp += 1 + MX_CLASS_BITMAP;
                ok = true;
            }
        } else if (op == MX_OP_RUN || op == MX_OP_DIRLEVELS) {
            // MX_OP_DIRLEVELS begins one byte back, on a byte already matched, so that one
            // separator can both end the text before it and begin the text after it. At the start
            // of the name there is nothing to step back to.
            int start = (op == MX_OP_DIRLEVELS && np > 0) ? np - 1 : np;
            int r = modelMatchto(name, 0, start, pp + 1, op, sep);
            // Here 0 is a valid result: a wildcard may take nothing at first and be stretched
            // later from the stack.
            if (r >= 0) {
                stack.push_back({r, start, pp + 1, op});
                np = start + r;
                pp++;
                ok = true;
            }
        } else if (op == MX_OP_END) {
            // If the pattern has ended and the name has not, ok stays false, and an earlier
            // wildcard may still be able to take up the rest.
            if (name[np] == '\0')
                return 1;
        } else {
            return 0;
        }
        if (!ok && !backtrack())
            return 0;
    }
}

// The process-wide string functions switched to UTF-8 for one test.
class Utf8Names : public ::testing::Test {
protected:
    NlsInfoObject_t saved;
    void SetUp() override
    {
        // The copy is made before anything can fail. TearDown runs even after a fatal failure in
        // SetUp and would otherwise restore an unset table.
        saved = nls;
        ASSERT_NE(nullptr, setlocale(LC_CTYPE, "C.UTF-8"));
        nlsFillVector(&nls, NLS_KIND_MBCS);
    }
    void TearDown() override
    {
        nls = saved;
        // The locale is not part of the nls table, so it has to be put back separately.
        setlocale(LC_CTYPE, "C");
    }
};

} // namespace

TEST(PatternCompiler, EdgeTableMatches)
{
    // Two results surprise: "*.o" refuses "c.o" because a relative pattern gets the prefix "/.../"
    // and so needs a separator, and outside a class a backslash is an ordinary byte, so the star
    // after it remains a wildcard.
    struct Case {
        const char *pattern;
        const char *name;
        int expected;
    } cases[] = {
        {"/usr/*.o", "/usr/a.o", 1},        {"/usr/*.o", "/usr/.o", 1},
        {"/usr/*.o", "/usr/x/a.o", 0},      {"*.o", "/a/b/c.o", 1},
        {"*.o", "/c.o", 1},                 {"*.o", "c.o", 0},
        {"/home/.../core", "/home/core", 1}, {"/home/.../core", "/home/x/y/core", 1},
        {"/home/.../core", "/homecore", 0}, {"/home/.../core", "/home/xcore", 0},
        {"/a/?", "/a/", 0},                 {"/a/?b", "/a//b", 0},
        {"/a/?", "/a/x", 1},                {"/tmp/*", "/tmp/", 1},
        {"/tmp/*", "/tmp/abc", 1},          {"/tmp/*", "/tmp/a/b", 0},
        {"/a/*/c", "/a/b/c", 1},            {"/a/*/c", "/a/b/d/c", 0},
        {"/a/*?", "/a/bc", 1},              {"/a/*?", "/a/b/c", 0},
        {"/a/*[xy]", "/a/bbx", 1},          {"/a/*[xy]", "/a/b/x", 0},
        {"/a/[a-c]x", "/a/bx", 1},          {"/a/[a-c]x", "/a/dx", 0},
        {"/[a/b]", "/a", 1},                {"/[a/b]", "/b", 1},
        {"/x[/]y", "/x/y", 0},              {"/a/\\*b", "/a/\\xyzb", 1},
        {"/a/\\*b", "/a/*b", 0},            {"/.../x", "/x", 1},
        {"/.../x", "/a/b/x", 1},            {"/a/.../b/.../c", "/a/b/c", 1},
        {"/a/.../b/.../c", "/a/x/b/y/z/c", 1}, {"/a/.../b/.../c", "/a/c", 0},
        {"*", "/", 1},                      {"*", "/a/b", 1},
        {"/a**b", "/ab", 1},                {"/a**b", "/axyb", 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.expected, matches(c.pattern, c.name)) << c.pattern << " vs " << c.name;
}

TEST(PatternCompiler, HeaderAndDisplay)
{
    Compiled usr = compile("/usr/*.o");
    ASSERT_EQ(0u, usr.rc);
    // The fixed parts are "/usr/" with 5 bytes and ".o" with 2; the run may be empty and counts as
    // 0.
    EXPECT_EQ(7, mxPatternMinLength(usr.code.data()));
    EXPECT_EQ(1, mxPatternWildcards(usr.code.data()));
    Compiled core = compile("/home/.../core");
    ASSERT_EQ(0u, core.rc);
    // The shortest name that fits is "/home/core", with 10 bytes.
    EXPECT_EQ(10, mxPatternMinLength(core.code.data()));
    // The relative prefix adds a wildcard but no length.
    Compiled rel = compile("*.o");
    ASSERT_EQ(0u, rel.rc);
    EXPECT_EQ(2, mxPatternMinLength(rel.code.data()));
    EXPECT_EQ(2, mxPatternWildcards(rel.code.data()));

    // Classes are shown from their bitmap, in byte order and without duplicates or separators:
    // "[!-0]" spans '/' and loses it. The reversed range "[z-a]" keeps only 'z', and a ']'
    // directly after the opening bracket is a member.
    struct Case {
        const char *pattern;
        const char *shown;
    } cases[] = {
        {"*.o", "/.../*.o"},       {"/[z-a]", "/[z]"},       {"/[]a]", "/[]a]"},
        {"/[a\\-c]", "/[-ac]"},    {"/[a/b]", "/[ab]"},      {"/[a-d]?", "/[abcd]?"},
        {"/a/\\*b", "/a/\\*b"},    {"/x/.../y*", "/x/.../y*"}, {"/[!-0]", "/[!\"#$%&'()*+,-.0]"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.shown, display(c.pattern)) << c.pattern;
}

TEST(PatternCompiler, PlainDotsAreOneLiteral)
{
    Compiled c = compile("/a/.../b", MX_DOTS_PLAIN);
    ASSERT_EQ(0u, c.rc);
    // The two zeros only hold the place of the length, which is filled in below. "/a/.../b" has 8
    // bytes, so the dots form no operation of their own.
    uint8 expectedBody[] = {MX_OP_LITERAL, 0, 0, '/', 'a', '/', '.', '.', '.', '/', 'b', MX_OP_END};
    ASSERT_EQ(MX_HEADER_SIZE + sizeof expectedBody, c.code.size());
    uint16 len8 = 8;   // the length is in the machine's byte order
    memcpy(expectedBody + 1, &len8, 2);
    EXPECT_EQ(0, memcmp(expectedBody, c.code.data() + MX_HEADER_SIZE, sizeof expectedBody));
    mxSpecialChars_t set = unixSet();
    EXPECT_EQ(1, mxMatch(c.code.data(), "/a/.../b", &set));
    EXPECT_EQ(0, mxMatch(c.code.data(), "/a/x/b", &set));
    // Errors of "..." do not exist in this mode.
    EXPECT_EQ(0u, compile("/a/b...", MX_DOTS_PLAIN).rc);
}

TEST(PatternCompiler, FailureCodes)
{
    // In "/a/[a-]" the bracket is taken as the upper end of the range, so the class never closes.
    // In "/..../x" three dots are followed by a fourth where a separator is required.
    struct Case {
        const char *pattern;
        RetCode rc;
    } cases[] = {
        {"/a/[abc", RC_PAT_OPEN_END},         {"/x/...", RC_PAT_OPEN_END},
        {"/a/[", RC_PAT_OPEN_END},            {"/a/[a-", RC_PAT_OPEN_END},
        {"/a/[a\\", RC_PAT_OPEN_END},         {"/a/[a-]", RC_PAT_OPEN_END},
        {"/a/...b", RC_PAT_DOTS_NO_SEP_AFTER}, {"/..../x", RC_PAT_DOTS_NO_SEP_AFTER},
        {"/a/b...", RC_PAT_DOTS_NO_SEP_BEFORE}, {".../x", RC_PAT_DOTS_NO_SEP_BEFORE},
    };
    for (const Case &c : cases) {
        mxSpecialChars_t set = unixSet();
        uint8 out[64];
        // Begins at 99 so that the check for 0 proves that a failed compilation clears the length
        // itself.
        uint32 len = 99;
        EXPECT_EQ(c.rc, mxCompile(c.pattern, out, sizeof out, &len, &set, 0)) << c.pattern;
        EXPECT_EQ(0u, len) << c.pattern;
    }
}

TEST(PatternCompiler, NoRoomAtEverySizeBelowTheNeed)
{
    for (const char *pattern : {"/usr/lib/*.so", "[ab]x", "/home/.../core?"}) {
        Compiled whole = compile(pattern);
        ASSERT_EQ(0u, whole.rc);
        const uint32 need = (uint32)whole.code.size();
        // Trying each smaller size moves the shortage through every part of the output, from the
        // header to the final opcode.
        for (uint32 size = 0; size < need; size++)
            EXPECT_EQ(RC_PAT_NO_ROOM, compile(pattern, 0, size).rc) << pattern << " in " << size;
        EXPECT_EQ(0u, compile(pattern, 0, need).rc);

        std::string shown = display(pattern);
        char text[64];
        // The loop includes the exact text length, because at that size there is still no room for
        // the NUL.
        for (uint32 size = 0; size <= shown.size(); size++)
            EXPECT_EQ(RC_PAT_NO_ROOM, mxDisplayPattern(whole.code.data(), text, size)) << size;
        EXPECT_EQ(0u, mxDisplayPattern(whole.code.data(), text, (uint32)shown.size() + 1));
        EXPECT_EQ(shown, text);
    }
}

TEST(PatternCompiler, SpecialCharacterSets)
{
    struct Case {
        int code;
        char one, sep, drive, dot;
        int32 flag;
    } cases[] = {
        {11, '%', 0, 0, 0, 0},     {21, '%', 0, 0, 0, 0},     {12, '?', '/', 0, '.', 1},
        {13, '?', '\\', ':', '.', 1}, {14, '?', '\\', ':', '.', 1}, {22, '?', '\\', ':', '.', 1},
        {18, '?', ':', 0, '.', 0}, {20, '?', '/', ':', '.', 1}, {23, '?', '/', 0, '.', 0},
    };
    for (const Case &c : cases) {
        mxSpecialChars_t set;
        // The fill pattern is neither 0 nor an expected character, so a field that the call leaves
        // unset shows up in the checks.
        memset(&set, 0x55, sizeof set);
        ASSERT_EQ(0u, mxSetSpecialChars(c.code, &set)) << c.code;
        EXPECT_EQ(c.one, set.onechar);
        EXPECT_EQ('*', set.anychars);
        EXPECT_EQ(c.sep, set.dirsep);
        EXPECT_EQ(c.drive, set.drivesep);
        EXPECT_EQ(c.dot, set.maybedir);
        EXPECT_EQ(c.flag, set.leading_dirsep);
        EXPECT_EQ('[', set.openclass);
        EXPECT_EQ('-', set.range);
        EXPECT_EQ(']', set.closeclass);
        EXPECT_EQ('\\', set.literal);
        EXPECT_EQ('\\', set.sharePrefix[0]);
        EXPECT_EQ('\\', set.sharePrefix[1]);
    }
    // Unknown codes must be refused with the structure untouched, which the surviving 0x55 in its
    // onechar field shows.
    for (int code : {0, 10, 15, 16, 17, 19, 24, -1}) {
        mxSpecialChars_t set;
        memset(&set, 0x55, sizeof set);
        EXPECT_EQ(RC_INVALID_PARM, mxSetSpecialChars(code, &set)) << code;
        EXPECT_EQ(0x55, (uint8)set.onechar);
    }

    // A set with a drive: a pattern without its own drive matches on any drive.
    mxSpecialChars_t drive;
    ASSERT_EQ(0u, mxSetSpecialChars(20, &drive));
    uint8 out[256];
    uint32 len;
    ASSERT_EQ(0u, mxCompile("/tmp/*", out, sizeof out, &len, &drive, 0));
    EXPECT_EQ(1, mxMatch(out, "c:/tmp/x", &drive));
    EXPECT_EQ(0, mxMatch(out, "c:/usr/x", &drive));
    // Once the pattern names a drive, that drive has to agree: "d:" accepts the same path on d and
    // refuses it on c.
    ASSERT_EQ(0u, mxCompile("d:/tmp/*", out, sizeof out, &len, &drive, 0));
    EXPECT_EQ(1, mxMatch(out, "d:/tmp/x", &drive));
    EXPECT_EQ(0, mxMatch(out, "c:/tmp/x", &drive));
}

TEST_F(Utf8Names, MultibyteCharactersAreWhole)
{
    // "é" is two bytes: any-one takes both; neither byte can act as a special character.
    EXPECT_EQ(1, matches("/a/?", "/a/\xc3\xa9"));
    // Two any-one operations need two characters, and the name offers one character made of two
    // bytes.
    EXPECT_EQ(0, matches("/a/??", "/a/\xc3\xa9"));
    EXPECT_EQ(1, matches("/a/\xc3\xa9*", "/a/\xc3\xa9x"));
    EXPECT_EQ(1, matches("/*/\xe2\x82\xac", "/x/\xe2\x82\xac"));
    // A class holds one bit per byte value and has no place for a character of several bytes, so
    // it is refused both as a member and as a range end.
    EXPECT_EQ(RC_PAT_MBCS_IN_CLASS, compile("/a/[x\xc3\xa9]").rc);
    EXPECT_EQ(RC_PAT_MBCS_IN_CLASS, compile("/a/[\xc3\xa9-z]").rc);
    Compiled two = compile("/\xc3\xa9");
    ASSERT_EQ(0u, two.rc);
    // The minimum length counts bytes, not characters: 1 for the separator and 2 for the letter.
    EXPECT_EQ(3, mxPatternMinLength(two.code.data()));
    // A cut character at the very end is taken byte by byte, never read past its NUL.
    EXPECT_EQ(1, matches("/a/?", "/a/\xc3"));
    EXPECT_EQ(0, matches("/a/??", "/a/\xc3"));
}

TEST_F(Utf8Names, WideMatchRunsAndSingles)
{
    // Passes the lengths explicitly, because Match is given counted text and not NUL-terminated
    // strings.
    auto m = [](const std::string &name, const std::string &pattern) {
        return Match(name.data(), name.size(), pattern.data(), pattern.size());
    };
    // Byte 0x18 stands for a run of any length and 0x19 for exactly one character. The literal is
    // split because a 'c' directly after \x18 would be read as another hex digit.
    EXPECT_EQ(1, m("abc", "a\x18" "c"));
    EXPECT_EQ(1, m("ac", "a\x18" "c"));
    EXPECT_EQ(0, m("ab", "a\x18" "c"));
    EXPECT_EQ(1, m("a\xc3\xa9" "c", "a\x19" "c"));
    EXPECT_EQ(1, m("", "\x18\x18"));
    EXPECT_EQ(0, m("", "\x19"));
    // The run has to give back its first choice: it takes "xa", the letter matches the second 'a',
    // and the single takes 'b'.
    EXPECT_EQ(1, m("xaab", "\x18" "a\x19"));
    // Only the two codes are wildcards: a letter whose low byte is 0x18 is a letter.
    EXPECT_EQ(0, m("x", "\xd0\x98"));           // U+0418
    EXPECT_EQ(1, m("\xd0\x98", "\xd0\x98"));
    // Lengths bound both texts; bytes beyond them are never read.
    EXPECT_EQ(1, Match("abcXYZ", 3, "a\x18zzz", 2));
    // Text that is not UTF-8 still matches itself.
    EXPECT_EQ(1, m("a\xff" "b", "a\x18" "b"));
    EXPECT_EQ(0, m("a\xff" "b", "a\x18" "c"));
    // Runs alone, or after the delimiter, as a directory operand's names are matched.
    EXPECT_EQ(1, m("/f", "/\x18"));
    EXPECT_EQ(1, m("/", "/\x18\x18"));
    EXPECT_EQ(1, m("/\xff", "/\x18"));
    EXPECT_EQ(1, m("\xc3\xa9", "\x18"));
    EXPECT_EQ(0, m("f/", "/\x18"));
    EXPECT_EQ(0, m("", "/\x18"));
    EXPECT_EQ(0, m("/a", "/"));
    EXPECT_EQ(1, m("/", "/"));
}

TEST(PatternMatcher, AgreesWithBacktrackingModel)
{
    // A fixed seed gives the same patterns and names in each run, so a reported mismatch can be
    // repeated.
    std::mt19937 rng(20240611);
    // The range "[.-b]" spans the separator, and "**" and "/.../" bring in adjoining wildcards.
    // Joining the pieces at random also yields invalid patterns, which are skipped below.
    const char *tokens[] = {"a", "b", ".", "/", "*", "?", "[ab]", "[.-b]", "/.../", "**"};
    const char nameChars[] = {'a', 'b', '.', '/', 'c'};
    mxSpecialChars_t set = unixSet();
    int compiled = 0, positives = 0;
    for (int i = 0; i < 4000; i++) {
        std::string pattern;
        int n = 1 + (int)(rng() % 7);
        for (int k = 0; k < n; k++)
            pattern += tokens[rng() % (sizeof tokens / sizeof tokens[0])];
        Compiled c = compile(pattern);
        if (c.rc != 0)
            continue;
        compiled++;
        for (int j = 0; j < 25; j++) {
            // Three names in four begin with a separator; without one, hardly any name could
            // match, since relative patterns are given a leading separator too.
            std::string name = rng() % 4 ? "/" : "";
            int len = (int)(rng() % 11);
            for (int k = 0; k < len; k++)
                name += nameChars[rng() % sizeof nameChars];
            int model = modelMatch(c.code.data(), name.c_str());
            // The model answers 0 or 1, so the sum counts the matches.
            positives += model;
            ASSERT_EQ(model, mxMatch(c.code.data(), name.c_str(), &set))
                << "pattern '" << pattern << "' name '" << name << "'";
        }
    }
    // Enough of both answers to mean something.
    EXPECT_GT(compiled, 2000);
    EXPECT_GT(positives, 3000);
}

TEST(PatternMatcher, HostilePatternsDoNotBacktrackForever)
{
    // Backtracking tries every placement of the runs: about 3000^16 for the first case.
    std::string runs = "/a/";
    for (int i = 0; i < 16; i++)
        runs += "*a";
    runs += "*b";
    std::string as = "/a/" + std::string(3000, 'a');
    // The name has no 'b', so no placement of the runs can succeed, and a matcher that retries
    // would have to exhaust them all. Adding one 'b' makes the same pattern match.
    EXPECT_EQ(0, matches(runs, as));
    EXPECT_EQ(1, matches(runs, as + "b"));

    std::string levels;
    for (int i = 0; i < 12; i++)
        levels += "/.../a";
    levels += "/.../b";
    std::string deep;
    // The same growth with directory levels: 1500 levels are shared out among 13 wildcards that
    // may cross separators.
    for (int i = 0; i < 1500; i++)
        deep += "/a";
    EXPECT_EQ(0, matches(levels, deep));
    EXPECT_EQ(1, matches(levels, deep + "/b"));
    // Runs stay within one level: eight a's are not in any level of this name.
    EXPECT_EQ(0, matches("*a*a*a*a*a*a*a*a*", deep));
}

TEST(AnyWildCards, StarOrQuestionMarkWithinLength)
{
    EXPECT_EQ(clmAnyWildCards("/home/*.c", 9), 1);
    EXPECT_EQ(clmAnyWildCards("/home/a?c", 9), 1);
    EXPECT_EQ(clmAnyWildCards("/home/abc", 9), 0);
    EXPECT_EQ(clmAnyWildCards("abc*", 3), 0);   // only the first len bytes
    EXPECT_EQ(clmAnyWildCards("", 0), 0);
    // There is no NUL after the last byte, so the function has to stop at the given length. Bytes
    // above 0x7F must not be mistaken for wildcards.
    std::vector<char> counted = {'a', '\xE9', '\xC3'};   // not terminated
    EXPECT_EQ(clmAnyWildCards(counted.data(), (int)counted.size()), 0);
}
