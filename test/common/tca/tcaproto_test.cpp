// The agent's checks on what a user hands it: the segment and semaphores of the peer, spans inside the segment, the server name of the password file and the locale name of the catalogue.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "common/tca/tcaproto.h"

namespace {

// Blanks and control characters are ruled out, and so are bytes above 0x7E. The length check comes
// first because a marker of another length makes the rest pointless.
TEST(TcaMarker, PrintableThirtyTwoCharacters)
{
    ASSERT_EQ(32u, strlen(TCA_START_MARKER));
    for (char c : std::string(TCA_START_MARKER))
        EXPECT_TRUE(c > ' ' && c < 0x7F) << c;
}

// Starts from one accepted pair of facts and changes one thing per row, so each 200 can be put
// down to that change alone.
TEST(TcaCheckPeer, OnlyTheRealUsersOwnSegmentFromItsParent)
{
    const uint32 uid = 1234;
    const int32 parent = 4321;
    // The fields are creator, owner, mode, creating process and size.
    const TcaIpcFacts seg{uid, uid, 0600, parent, 30000};
    // No creating process or size is given for the semaphores. The first row passes with -1 and 0
    // here, so those two facts are checked on the segment only.
    const TcaIpcFacts sem{uid, uid, 0600, -1, 0};
    struct Case {
        const char *what;
        TcaIpcFacts seg, sem;
        int32 parent;
        uint64 need;
        uint32 rc;
    };
    // Takes the facts by value: each row gets its own altered copy and the accepted seg and sem
    // stay as they are.
    auto with = [](TcaIpcFacts f, auto change) {
        change(f);
        return f;
    };
    // Creator and owner must both be the user, and the mode must be exactly 0600, so the narrower
    // 0400 fails as well. Only the permission bits count: 01600 & 0777 is 0600 and passes. A
    // parent of 1 is refused even when process 1 made the segment, as that is where orphaned
    // processes commonly end up. The size may equal the need but not fall below it.
    const std::vector<Case> cases = {
        {"the user's own", seg, sem, parent, 30000, 0},
        {"segment flags above the permission bits", with(seg, [](TcaIpcFacts &f) { f.mode = 01600; }),
         sem, parent, 30000, 0},
        {"root's segment", with(seg, [](TcaIpcFacts &f) { f.creatorUid = f.ownerUid = 0; }), sem,
         parent, 30000, 200},
        {"segment handed to the user", with(seg, [](TcaIpcFacts &f) { f.creatorUid = 0; }), sem,
         parent, 30000, 200},
        {"segment given away", with(seg, [](TcaIpcFacts &f) { f.ownerUid = 0; }), sem, parent,
         30000, 200},
        {"root's semaphores", seg, with(sem, [](TcaIpcFacts &f) { f.creatorUid = 0; }), parent,
         30000, 200},
        {"semaphores given away", seg, with(sem, [](TcaIpcFacts &f) { f.ownerUid = 99; }), parent,
         30000, 200},
        {"segment of mode 0644", with(seg, [](TcaIpcFacts &f) { f.mode = 0644; }), sem, parent,
         30000, 200},
        {"segment of mode 0400", with(seg, [](TcaIpcFacts &f) { f.mode = 0400; }), sem, parent,
         30000, 200},
        {"semaphores of mode 0666", seg, with(sem, [](TcaIpcFacts &f) { f.mode = 0666; }), parent,
         30000, 200},
        {"a parent that did not create it", seg, sem, parent + 1, 30000, 200},
        {"a parent of 1", with(seg, [](TcaIpcFacts &f) { f.creatorPid = 1; }), sem, 1, 30000, 200},
        {"segment one byte short", seg, sem, parent, 30001, 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.rc, tcaCheckPeer(c.seg, c.sem, uid, c.parent, c.need));
    }
}

// A refusal says which object and which fact, so that the user can tell a stray start from a
// segment of the wrong mode.
TEST(TcaCheckPeer, RefusalSaysWhichFactFailed)
{
    const uint32 uid = 1234;
    const int32 parent = 4321;
    const TcaIpcFacts seg{uid, uid, 0600, parent, 30000};
    const TcaIpcFacts sem{uid, uid, 0600, -1, 0};
    struct Case {
        TcaIpcFacts seg, sem;
        int32 parent;
        const char *why;
    };
    // The first row has both creator and owner wrong and the message names the creator, so that
    // fact is looked at before the owner. Each text is only a part of the message, which may say
    // more around it.
    const std::vector<Case> cases = {
        {{0, 0, 0600, parent, 30000}, sem, parent,
         "the shared memory segment was made by user 0, not by or to user 1234"},
        {{uid, 77, 0600, parent, 30000}, sem, parent, "the shared memory segment belongs to user 77"},
        {{uid, uid, 0644, parent, 30000}, sem, parent, "the shared memory segment has mode 0644, not 0600"},
        {{uid, uid, 0666, parent, 30000}, sem, parent, "the shared memory segment has mode 0666"},
        {seg, {0, 0, 0600, -1, 0}, parent, "the semaphore set was made by user 0"},
        {seg, {uid, uid, 0660, -1, 0}, parent, "the semaphore set has mode 0660"},
        {seg, sem, parent + 1, "was made by process 4321, not by the agent's parent 4322"},
        {{uid, uid, 0600, parent, 100}, sem, parent, "holds 100 bytes"},
    };
    for (const Case &c : cases) {
        // The buffer starts with a text no row expects, so a refusal that writes nothing fails the
        // search below.
        char why[256] = "unset";
        EXPECT_EQ(200u, tcaCheckPeerWhy(c.seg, c.sem, uid, c.parent, 30000, why, sizeof(why)));
        EXPECT_NE(nullptr, strstr(why, c.why)) << why;
    }
    char why[256] = "unset";
    EXPECT_EQ(0u, tcaCheckPeerWhy(seg, sem, uid, parent, 30000, why, sizeof(why)));
    // Acceptance empties the text; a caller does not find an old reason there.
    EXPECT_STREQ("", why);
}

// A span may end exactly at the segment's end, and an empty one may stand there, but not one byte
// beyond. The last two sums wrap in 64 bits, UINT64_MAX + 2 to 1, so comparing the plain sum with
// 100 would let them in.
TEST(TcaSpan, InsideTheSegmentIn64Bits)
{
    EXPECT_TRUE(tcaSpanInside(0, 100, 100));
    EXPECT_TRUE(tcaSpanInside(100, 0, 100));
    EXPECT_FALSE(tcaSpanInside(99, 2, 100));
    EXPECT_FALSE(tcaSpanInside(101, 0, 100));
    EXPECT_FALSE(tcaSpanInside(1, UINT64_MAX, 100));
    EXPECT_FALSE(tcaSpanInside(UINT64_MAX, 2, 100));
}

// The two checks differ in three rows: 64 characters and a colon are fine for a server but not for
// a locale, and a single dot is fine for a locale but not for a server. Both refuse the empty
// text, a slash, two dots in a row, blanks and bytes outside ASCII.
TEST(TcaTexts, ServerAndLocaleNames)
{
    struct Case {
        std::string text;
        bool server, locale;
    };
    const std::vector<Case> cases = {
        {"SERVER1", true, true},
        {"en_US", true, true},
        {"de_DE.UTF-8@euro", true, true},
        {std::string(64, 'S'), true, false},
        {std::string(65, 'S'), false, false},
        {"", false, false},
        {"../shadow", false, false},
        {"a/b", false, false},
        {"..", false, false},
        {".", false, true},
        {"x..y", false, false},
        {"two words", false, false},
        {"tab\there", false, false},
        {"caf\xc3\xa9", false, false},
        {"srv:1", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        char field[80];
        // The copy below brings no NUL of its own; the zeros end the text. The longest row has 65
        // bytes, which leaves 15 of the 80.
        memset(field, 0, sizeof(field));
        memcpy(field, c.text.data(), c.text.size());
        EXPECT_EQ(c.server, tcaServerNameOk(field, sizeof(field)));
        EXPECT_EQ(c.locale, tcaLocaleOk(field, sizeof(field)));
    }
    // A field without its NUL is never read past its end.
    char full[8];
    // Eight letters that would pass as a name, so only the missing NUL can be the reason for the
    // refusals.
    memset(full, 'a', sizeof(full));
    EXPECT_FALSE(tcaTextOk(full, sizeof(full)));
    EXPECT_FALSE(tcaServerNameOk(full, sizeof(full)));
    EXPECT_FALSE(tcaLocaleOk(full, sizeof(full)));
    // With a size of 0 there is no room even for a NUL, so the field cannot hold a text.
    EXPECT_FALSE(tcaTextOk(full, 0));
}

}  // namespace
