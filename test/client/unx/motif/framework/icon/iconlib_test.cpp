// Tests of the icon library file and the built-in image.
#include "client/unx/motif/framework/icon/iconlib.h"
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>
#include "test/client/unx/motif/framework/icon/icontmp.h"

namespace {
// Stores a raw payload under name; true when the close committed it.
bool put(const char *name, const std::string &payload, int type = ICON_TYPE_BITMAP)
{
    IconLibrary *lib = IconLibrary::IconLibWriteOpen(name, type);
    if (!lib)
        return false;
    // An empty payload is allowed and gives a record with name and type but no data.
    if (!payload.empty())
        lib->IconLibWriteWrite(payload.data(), int(payload.size()));
    // Write errors need no check of their own here, because a handle whose write failed does not
    // commit and the close returns 0.
    return IconLibrary::IconLibWriteClose(lib) == 1;
}

// Reads an entry of the library file in one go. The marker strings make a missing or shortened
// entry differ from the payloads the tests store.
std::string get(const char *name, int *type = nullptr)
{
    int t = 0, size = 0;
    IconLibrary *lib = IconLibrary::IconLibReadOpen(name, &t, &size, 1);
    if (!lib)
        return "<none>";
    std::string out(size_t(size), '\0');
    int got = lib->IconLibReadRead(out.data(), size);
    IconLibrary::IconLibReadClose(lib);
    if (type)
        *type = t;
    return got == size ? out : "<short>";
}

// Lists the used entries in file order, from the library file or, with 0, from the built-in image.
// A library that cannot be opened looks the same as an empty one here.
std::vector<std::string> names(char fromFile)
{
    std::vector<std::string> out;
    IconLibrary *lib = IconLibrary::IconLibSearchOpen(fromFile);
    if (!lib)
        return out;
    char name[ICON_NAME_SIZE];
    int type, size;
    while (lib->IconLibSearchNext(name, &type, &size))
        out.push_back(name);
    IconLibrary::IconLibSearchClose(lib);
    return out;
}

const char *const imageOrder[] = {
    "selecta", "selectp", "password", "passold", "selectf", "selectn", "bkup", "bkupp", "bkupx",
    "rest", "restp", "restx", "arch", "archp", "archx", "ret", "retp", "retx", "start", "startp",
    "qorsplsh", "option32", "filedel", "inact12", "bkarch", "rdest", "uview32", "plcyinf", "info32",
    "search", "alist", "coninfo", "prompt", "rrest", "descrip", "drive", "file", "machine", "network",
    "descrp32", "drive32", "file32", "machin32", "netwrk32", "fexist", "tbinfo", "tbmagnif", "tbsel",
    "tbdesel", "tbactiv", "tbinact", "qorfold1", "qorfold2", "qorfld32", "archive", "backup",
    "retriev", "restore", "startup", "archivex", "backupx", "retrievx", "restorex", "startupx",
    "lightneu", "lightrcv", "lightsnd", "activ24", "point24", "point32", "option24", "inact24",
    "rest24", "arch24", "adel24", "bkup24", "est24", "ret24", "filton24", "fltoff24"};
}  // namespace

using IconLibTest = IconDirTest;

TEST_F(IconLibTest, EmptyLibraryIsTwelveBytesWithNoEntry)
{
    ASSERT_EQ(IconLibrary::IconLibCreate(), 1);
    std::string bytes = readFile("icons.ncc");
    // Eight bytes of magic are followed by a record length of 0, which serves as the end marker.
    EXPECT_EQ(bytes, std::string("NCC-1701") + std::string(4, '\0'));
    EXPECT_TRUE(names(1).empty());
    struct stat st;
    ASSERT_EQ(stat("icons.ncc", &st), 0);
    // A data file: never executable.
    EXPECT_EQ(st.st_mode & 0111, 0u);
}

TEST_F(IconLibTest, FirstRecordTakesThePlaceOfTheEndMarker)
{
    ASSERT_EQ(IconLibrary::IconLibCreate(), 1);
    ASSERT_TRUE(put("abc", "0123456789"));
    std::string b = readFile("icons.ncc");
    // Magic 8, record 4 + 26, end marker 4. The marker that stood at byte 8 is overwritten by the
    // record's length and a new one follows at byte 38.
    ASSERT_EQ(b.size(), 42u);
    EXPECT_EQ(le(b, 8), 26);    // L
    // Name length field 4, name with NUL 4, type 4 and payload 10 make 22; L adds the 4 bytes of
    // this field.
    EXPECT_EQ(le(b, 12), 22);   // U
    EXPECT_EQ(le(b, 16), 4);    // N
    EXPECT_EQ(b.substr(20, 4), std::string("abc\0", 4));
    EXPECT_EQ(le(b, 24), ICON_TYPE_BITMAP);
    EXPECT_EQ(b.substr(28, 10), "0123456789");
    EXPECT_EQ(le(b, 38), 0);
    int type = 0;
    EXPECT_EQ(get("abc", &type), "0123456789");
    EXPECT_EQ(type, ICON_TYPE_BITMAP);
}

TEST_F(IconLibTest, ReplacingFreesTheOldRecordAndReorgDropsIt)
{
    ASSERT_EQ(IconLibrary::IconLibCreate(), 1);
    ASSERT_TRUE(put("file", "old picture"));
    // "file" is the beginning of "file32", so a lookup that compared only a prefix would replace
    // or return the wrong entry.
    ASSERT_TRUE(put("file32", "other"));
    ASSERT_TRUE(put("file", "new"));
    std::string b = readFile("icons.ncc");
    // Freeing sets the used length to 0 and keeps the record length, which the scan still needs to
    // step over the record.
    EXPECT_EQ(le(b, 12), 0) << "the first record is free";
    EXPECT_EQ(get("file"), "new");
    EXPECT_EQ(get("file32"), "other");
    // The replacement is appended, so "file" now comes after "file32".
    EXPECT_EQ(names(1), (std::vector<std::string>{"file32", "file"}));
    size_t before = b.size();
    int firstL = le(b, 8);
    ASSERT_EQ(IconLibrary::IconLibReorg(), 1);
    // The freed record disappears with its length field: L is 4 + 4 + 5 + 4 + 11 = 28 for "old
    // picture", so the file shrinks by 32 bytes.
    EXPECT_EQ(readFile("icons.ncc").size(), before - size_t(firstL) - 4);
    EXPECT_EQ(get("file"), "new");
    EXPECT_EQ(names(1), (std::vector<std::string>{"file32", "file"}));
}

TEST_F(IconLibTest, DeleteMarksFreeAndIgnoresUnknownNames)
{
    ASSERT_EQ(IconLibrary::IconLibCreate(), 1);
    ASSERT_TRUE(put("keep", "k"));
    ASSERT_TRUE(put("gone", "g"));
    std::string before = readFile("icons.ncc");
    IconLibrary::IconLibDelete("absent");
    IconLibrary::IconLibDelete("");
    IconLibrary::IconLibDelete(nullptr);
    EXPECT_EQ(readFile("icons.ncc"), before);
    IconLibrary::IconLibDelete("gone");
    std::string once = readFile("icons.ncc");
    EXPECT_EQ(get("gone"), "<none>");
    IconLibrary::IconLibDelete("gone");
    // Deleting a name a second time finds no used record and must not change a byte.
    EXPECT_EQ(readFile("icons.ncc"), once);
    EXPECT_EQ(names(1), std::vector<std::string>{"keep"});
}

TEST_F(IconLibTest, ReadStopsAtTheEntrysPayload)
{
    ASSERT_EQ(IconLibrary::IconLibCreate(), 1);
    ASSERT_TRUE(put("a", "12345"));
    // A second record follows directly, so a read running past the end of "a" would return bytes
    // of this one.
    ASSERT_TRUE(put("b", "tail"));
    int type, size;
    IconLibrary *lib = IconLibrary::IconLibReadOpen("a", &type, &size, 1);
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(size, 5);
    char buf[64] = {0};
    EXPECT_EQ(lib->IconLibReadRead(buf, 3), 3);
    // 60 bytes are asked for but two of the five remain; after that a read yields 0 and leaves the
    // buffer as it was.
    EXPECT_EQ(lib->IconLibReadRead(buf + 3, 60), 2);
    EXPECT_EQ(lib->IconLibReadRead(buf, 10), 0);
    EXPECT_STREQ(buf, "12345");
    IconLibrary::IconLibReadClose(lib);
    // Preset to a wrong value to show that a failed open sets the size to 0.
    size = 99;
    EXPECT_EQ(IconLibrary::IconLibReadOpen("missing", &type, &size, 1), nullptr);
    EXPECT_EQ(size, 0);
}

TEST_F(IconLibTest, NoFileOrWrongMagicOpensNothing)
{
    int type, size;
    EXPECT_EQ(IconLibrary::IconLibSearchOpen(1), nullptr);
    EXPECT_EQ(IconLibrary::IconLibWriteOpen("x", 1), nullptr);
    EXPECT_EQ(IconLibrary::IconLibReorg(), 0);
    // One digit of the magic differs and the rest is a valid empty library, so the refusal can
    // come from nothing else.
    writeFile("icons.ncc", "NCC-1702" + leBytes(0));
    EXPECT_EQ(IconLibrary::IconLibReadOpen("x", &type, &size, 1), nullptr);
    EXPECT_EQ(IconLibrary::IconLibWriteOpen("x", 1), nullptr);
    EXPECT_EQ(IconLibrary::IconLibReorg(), 0);
    EXPECT_EQ(readFile("icons.ncc"), "NCC-1702" + leBytes(0));
}

TEST_F(IconLibTest, MalformedRecordsEndTheScanWithoutReadingPastThem)
{
    // Writes the three length fields exactly as given, however little they agree with the bytes
    // that follow.
    auto record = [](int L, int U, int N, const std::string &rest) {
        return leBytes(L) + leBytes(U) + leBytes(N) + rest;
    };
    // A correct record with U = 4 + 4 + 4 + 2 = 14 and L = 18. It precedes each broken one, so the
    // scan must deliver "ok1" and then stop.
    std::string good = record(4 + 4 + 4 + 4 + 2, 4 + 4 + 4 + 2, 4, std::string("ok1\0", 4) + leBytes(1) + "pp");
    // Several cases keep L and U consistent, such as 400 and 396 with a name of 300 bytes, so that
    // the name length has to be checked by itself. A free record with L 2 ends inside its own
    // used-length field and gives no position to continue from.
    struct Case {
        const char *what;
        std::string body;
    } cases[] = {
        {"name longer than the buffer", record(400, 396, 300, std::string(300, 'n') + leBytes(1) + std::string(80, 'p'))},
        {"name length 0", record(20, 16, 0, leBytes(1) + std::string(8, 'p'))},
        {"name length 101", record(115, 111, 101, std::string(100, 'n') + std::string(1, '\0') + leBytes(1) + "pp")},
        {"used length below the name", record(30, 10, 8, std::string("abcdefg\0", 8) + leBytes(1) + "pppppp")},
        {"record length below used length", record(10, 30, 4, std::string("abc\0", 4) + leBytes(1))},
        {"negative record length", record(-16, 12, 4, std::string("abc\0", 4))},
        {"free record too short to move on", leBytes(2) + leBytes(0)},
        {"record running past the end", record(100000, 99996, 4, std::string("abc\0", 4) + leBytes(1))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("icons.ncc", "NCC-1701" + good + c.body + leBytes(0));
        EXPECT_EQ(names(1), std::vector<std::string>{"ok1"});
        int type, size;
        EXPECT_EQ(IconLibrary::IconLibReadOpen("later", &type, &size, 1), nullptr);
        EXPECT_EQ(get("ok1"), "pp");
        // A library that cannot be scanned to its end is not written to.
        std::string before = readFile("icons.ncc");
        EXPECT_EQ(IconLibrary::IconLibWriteOpen("later", 1), nullptr);
        EXPECT_EQ(IconLibrary::IconLibReorg(), 0);
        EXPECT_EQ(readFile("icons.ncc"), before);
    }
}

TEST_F(IconLibTest, LongestNameFillsTheNameBuffer)
{
    ASSERT_EQ(IconLibrary::IconLibCreate(), 1);
    // With its NUL this name fills the buffer exactly. One more character must be refused, not cut
    // off, as a cut name would collide with this entry.
    std::string longest(ICON_NAME_SIZE - 1, 'n');
    ASSERT_TRUE(put(longest.c_str(), "pp"));
    EXPECT_FALSE(put((longest + "n").c_str(), "too long"));
    EXPECT_EQ(names(1), std::vector<std::string>{longest});
    EXPECT_EQ(get(longest.c_str()), "pp");
}

TEST_F(IconLibTest, TruncatedMagicIsNoLibrary)
{
    for (const char *bytes : {"", "N", "NCC-170"}) {
        SCOPED_TRACE(std::string("\"") + bytes + "\"");
        writeFile("icons.ncc", bytes);
        int type, size;
        EXPECT_EQ(IconLibrary::IconLibSearchOpen(1), nullptr);
        EXPECT_EQ(IconLibrary::IconLibReadOpen("x", &type, &size, 1), nullptr);
        EXPECT_EQ(IconLibrary::IconLibWriteOpen("x", 1), nullptr);
        // The delete has no result, so the unchanged file at the end of the loop is the evidence
        // that it did nothing.
        IconLibrary::IconLibDelete("x");
        EXPECT_EQ(IconLibrary::IconLibReorg(), 0);
        EXPECT_EQ(readFile("icons.ncc"), bytes);
    }
}

TEST_F(IconLibTest, ReorgWhoseCopyCannotBeWrittenLeavesTheLibraryAndNoCopy)
{
    ASSERT_EQ(IconLibrary::IconLibCreate(), 1);
    ASSERT_TRUE(put("a", std::string(300, 'a')));
    ASSERT_TRUE(put("b", std::string(300, 'b')));
    // One entry is freed and the 300 bytes of the other have to be copied, which the limit below
    // does not allow.
    IconLibrary::IconLibDelete("a");
    std::string before = readFile("icons.ncc");
    // The copy may grow only to 100 bytes (EFBIG instead of SIGXFSZ beyond).
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    auto previous = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int reorganised = IconLibrary::IconLibReorg();
    // The result is kept and the limit lifted before anything is checked, since both the checks
    // and later tests may need to write files.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, previous);
    EXPECT_EQ(reorganised, 0);
    EXPECT_EQ(readFile("icons.ncc"), before);
    EXPECT_EQ(get("b"), std::string(300, 'b'));
    std::string ls;
    // The option -A also lists names beginning with a dot, so a leftover copy shows whatever it is
    // called.
    FILE *p = popen("ls -A", "r");
    char line[256];
    while (fgets(line, sizeof line, p))
        ls += line;
    pclose(p);
    EXPECT_EQ(ls, "icons.ncc\n");
}

TEST_F(IconLibTest, FailedWriteKeepsTheOldEntryAndTheFile)
{
    ASSERT_EQ(IconLibrary::IconLibCreate(), 1);
    ASSERT_TRUE(put("pic", "first version"));
    std::string before = readFile("icons.ncc");
    // Writes beyond this size fail (EFBIG) instead of raising SIGXFSZ.
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    auto previous = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // The 20 bytes of lengths, name and type start where the end marker was and fit within the
    // extra 30; the payload of 200 does not.
    small.rlim_cur = before.size() + 30;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    IconLibrary *lib = IconLibrary::IconLibWriteOpen("pic", ICON_TYPE_BITMAP);
    ASSERT_NE(lib, nullptr);
    std::string big(200, 'x');
    EXPECT_EQ(lib->IconLibWriteWrite(big.data(), int(big.size())), 0);
    // A single byte might still fit under the limit, yet accepting it after a failure would leave
    // a gap in the payload.
    EXPECT_EQ(lib->IconLibWriteWrite("y", 1), 0) << "a failed handle writes nothing more";
    int committed = IconLibrary::IconLibWriteClose(lib);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, previous);
    EXPECT_EQ(committed, 0);
    // Both parts of the update must be undone: the partly written record is gone and the old entry
    // has not been freed.
    EXPECT_EQ(readFile("icons.ncc"), before);
    EXPECT_EQ(get("pic"), "first version");
}

TEST_F(IconLibTest, ReorgWritesBesideTheFileAndFollowsNoPlantedLink)
{
    ASSERT_EQ(IconLibrary::IconLibCreate(), 1);
    ASSERT_TRUE(put("a", "1"));
    writeFile("victim", "untouched");
    // The link bears the unfilled form of a mkstemp name. Opening that name as it stands would
    // write through the link into "victim".
    ASSERT_EQ(symlink("victim", "icons.ncc.XXXXXX"), 0);
    // The umask is fixed so that the expected mode is known: 0666 without 022 is 0644. A file made
    // by mkstemp starts as 0600, so its mode has to be widened.
    mode_t old = umask(022);
    ASSERT_EQ(IconLibrary::IconLibReorg(), 1);
    umask(old);
    EXPECT_EQ(readFile("victim"), "untouched");
    struct stat st;
    ASSERT_EQ(stat("icons.ncc", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(get("a"), "1");
    // Nothing left over but the planted link.
    std::string ls;
    FILE *p = popen("ls -A", "r");
    char line[256];
    while (fgets(line, sizeof line, p))
        ls += line;
    pclose(p);
    EXPECT_EQ(ls, "icons.ncc\nicons.ncc.XXXXXX\nvictim\n");
}

TEST_F(IconLibTest, CFileHoldsTheLibraryBytesTwelveToALine)
{
    ASSERT_EQ(IconLibrary::IconLibCreate(), 1);
    ASSERT_TRUE(put("abc", "0123456789"));
    ASSERT_EQ(IconLibrary::IconLibCreateCFile("out.c"), 1);
    std::string c = readFile("out.c");
    std::string lib = readFile("icons.ncc");
    std::string expect = "/* automatic generated icon-datafile */ \n/* MUST NOT BE CHANGED */ \n\n"
                         "char icon_memory_datei[] =\n {\n  ";
    for (size_t i = 0; i < lib.size(); i++) {
        char hex[8];
        // The cast prevents a negative char from printing as ffffffxx. One item is six characters
        // and its NUL, which fits the eight bytes.
        std::snprintf(hex, sizeof hex, "0x%02x, ", (unsigned char)lib[i]);
        expect += hex;
        // The line breaks after each full dozen: the 42 bytes of this library give three full
        // lines and one of six.
        if ((i + 1) % 12 == 0)
            expect += "\n  ";
    }
    // The closing 0 is an additional array element, which is why the built-in image is one byte
    // longer than the library it was made from.
    expect += "0  };\n";
    EXPECT_EQ(c, expect);
    EXPECT_EQ(IconLibrary::IconLibCreateCFile("missing-dir/out.c"), 0);
}

TEST(IconImage, HoldsTheEightyPicturesInImageOrder)
{
    EXPECT_EQ(icon_memory_datei_size, 178746u);
    std::vector<std::string> expect(std::begin(imageOrder), std::end(imageOrder));
    // Compares the order as well as the names.
    EXPECT_EQ(names(0), expect);
    int type = 0, size = 0;
    IconLibrary *lib = IconLibrary::IconLibReadOpen("backup", &type, &size, 0);
    ASSERT_NE(lib, nullptr);
    EXPECT_TRUE(lib->isImageMode());
    EXPECT_EQ(type, ICON_TYPE_INDEXED);
    // 780 bytes of sizes and colour table plus 40 * 40 pixels.
    EXPECT_EQ(size, 2380);
    IconLibrary::IconLibReadClose(lib);
    // "file3" lies between the existing names "file" and "file32", so a prefix match in either
    // direction would wrongly find something.
    EXPECT_EQ(IconLibrary::IconLibReadOpen("file3", &type, &size, 0), nullptr);
}

TEST_F(IconLibTest, RandomWritesDeletesAndReorgsMatchAnOrderedModel)
{
    ASSERT_EQ(IconLibrary::IconLibCreate(), 1);
    // The model: entries in file order; a write moves its name to the end.
    std::vector<std::pair<std::string, std::string>> model;
    // The fixed seed makes every run take the same steps, so a reported step number can be
    // reproduced.
    unsigned seed = 12345;
    // The comma operator updates the seed and then returns bits 16 to 30 of it, a value from 0 to
    // 32767. Unsigned arithmetic makes the overflow wrap.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    const char *pool[] = {"a", "file", "file32", "bkup", "x1", "longer-name"};
    for (int step = 0; step < 300; step++) {
        std::string name = pool[next() % 6];
        // Out of ten values six write, three delete and one reorganises, so free records pile up
        // between reorganisations.
        unsigned op = next() % 10;
        if (op < 6) {
            // Lengths from 0 to 39 include the empty payload, and the letter changes with the
            // step, so that an outdated copy can usually be told from the current one.
            std::string payload(next() % 40, char('a' + step % 26));
            ASSERT_TRUE(put(name.c_str(), payload));
            for (auto it = model.begin(); it != model.end(); ++it)
                if (it->first == name) {
                    // Erasing invalidates the iterator, so the loop must stop here; names are
                    // unique in the model, so there is nothing more to find.
                    model.erase(it);
                    break;
                }
            model.emplace_back(name, payload);
        } else if (op < 9) {
            IconLibrary::IconLibDelete(name.c_str());
            for (auto it = model.begin(); it != model.end(); ++it)
                if (it->first == name) {
                    model.erase(it);
                    break;
                }
        } else {
            // The model stays as it is, because a reorganisation may change neither the entries
            // nor their order.
            ASSERT_EQ(IconLibrary::IconLibReorg(), 1);
        }
        std::vector<std::string> expect;
        for (const auto &e : model)
            expect.push_back(e.first);
        // Checked after every step, so a difference is reported at the operation that caused it.
        ASSERT_EQ(names(1), expect) << "step " << step;
        for (const auto &e : model)
            ASSERT_EQ(get(e.first.c_str()), e.second) << "step " << step << " " << e.first;
    }
}
