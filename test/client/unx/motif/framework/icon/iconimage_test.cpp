// Tests of the built-in image against the generator's own output, record by record from the raw bytes.
#include <cstdlib>
#include <map>
#include <string>
#include <sys/stat.h>
#include "client/unx/motif/framework/icon/icon.h"
#include "client/unx/motif/framework/icon/iconlib.h"
#include "test/client/unx/motif/framework/icon/icontmp.h"

namespace {
// The picture sizes of the image's names.
std::map<std::string, std::pair<int, int>> partSizes()
{
    // The groups hold 12, 18, 24, 24, 1 and 1 names, 80 together. A name entered twice would
    // collapse into one key and make the count check in the record test fail.
    std::map<std::string, std::pair<int, int>> m;
    auto add = [&m](int w, int h, std::initializer_list<const char *> names) {
        for (const char *n : names)
            m[n] = {w, h};
    };
    add(12, 12, {"selecta", "selectp", "selectf", "selectn", "inact12", "descrip", "drive", "file", "machine", "network",
                 "qorfold1", "qorfold2"});
    add(24, 24, {"tbinfo", "tbmagnif", "tbsel", "tbdesel", "tbactiv", "tbinact", "activ24", "point24", "option24",
                 "inact24", "rest24", "arch24", "adel24", "bkup24", "est24", "ret24", "filton24", "fltoff24"});
    add(32, 32, {"password", "passold", "option32", "filedel", "rdest", "uview32", "plcyinf", "info32", "search",
                 "alist", "coninfo", "prompt", "rrest", "descrp32", "drive32", "file32", "machin32", "netwrk32",
                 "fexist", "qorfld32", "lightneu", "lightrcv", "lightsnd", "point32"});
    add(40, 40, {"bkup", "bkupp", "bkupx", "rest", "restp", "restx", "arch", "archp", "archx", "ret", "retp", "retx",
                 "start", "startp", "archive", "backup", "retriev", "restore", "startup", "archivex", "backupx",
                 "retrievx", "restorex", "startupx"});
    add(48, 48, {"bkarch"});
    add(412, 90, {"qorsplsh"});
    return m;
}

// The bytes of a generated C source: the values between the braces, in order.
std::string parseCSource(const std::string &c)
{
    std::string out;
    size_t open = c.find('{');
    // When there is no opening brace the search starts at npos and fails too, so the test below
    // covers both.
    size_t close = c.find('}', open);
    if (open == std::string::npos || close == std::string::npos)
        return "<no initialiser>";
    const char *p = c.c_str() + open + 1, *end = c.c_str() + close;
    while (p < end) {
        if (*p == ' ' || *p == '\n' || *p == ',') {
            p++;
            continue;
        }
        char *after = nullptr;
        // Base 0 accepts the hexadecimal values as well as the plain 0 that closes the list.
        unsigned long v = std::strtoul(p, &after, 0);
        // If nothing was converted, after stays at p; returning here also keeps the loop from
        // running forever on a stray character.
        if (after == p || v > 255)
            return "<bad value>";
        out += char(v);
        p = after;
    }
    return out;
}

// The size is given because the image is full of zero bytes.
std::string image() { return std::string(icon_memory_datei, icon_memory_datei_size); }
}  // namespace

using GeneratedImageTest = IconDirTest;

TEST_F(GeneratedImageTest, ImageIsTheGeneratorsLibraryPlusOneZeroAndRunsAreIdentical)
{
    std::string runs[2], sources[2];
    for (int i = 0; i < 2; i++) {
        // The generator leaves its icons.ncc in the current directory, so each run gets a
        // directory of its own and cannot pick up the other's file.
        std::string sub = dir + "/run" + std::to_string(i);
        ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
        std::string cmd = "cd '" + sub + "' && '" HV_ICONGEN "' image.c";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        runs[i] = readFile(sub + "/icons.ncc");
        sources[i] = readFile(sub + "/image.c");
    }
    ASSERT_EQ(runs[0].size(), 178745u);
    EXPECT_TRUE(runs[0] == runs[1]) << "two runs differ";
    EXPECT_TRUE(sources[0] == sources[1]);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both images of some 178 KB.
    EXPECT_TRUE(image() == runs[0] + std::string(1, '\0')) << "the compiled image is not the generator's file";
    EXPECT_TRUE(parseCSource(sources[0]) == runs[0] + std::string(1, '\0'));
}

TEST(BuiltInImage, EveryRecordIsAUsedIndexedPictureOfItsSize)
{
    const std::string b = image();
    ASSERT_EQ(b.size(), 178746u);
    ASSERT_EQ(b.substr(0, 8), "NCC-1701");
    // Bytes go through unsigned char first; a signed char of 0x80 or more would spread its sign
    // over the higher bytes.
    auto le = [&b](size_t at) {
        return int(uint32_t((unsigned char)b[at]) | uint32_t((unsigned char)b[at + 1]) << 8 |
                   uint32_t((unsigned char)b[at + 2]) << 16 | uint32_t((unsigned char)b[at + 3]) << 24);
    };
    std::map<std::string, std::pair<int, int>> sizes = partSizes();
    ASSERT_EQ(sizes.size(), 80u);
    size_t at = 8;
    int records = 0;
    for (;;) {
        ASSERT_LE(at + 4, b.size());
        // L counts the bytes after its own field, so the next record is at + 4 + L, and an L of 0
        // ends the list.
        int L = le(at);
        if (L == 0)
            break;
        // U is the used length: the name length field, the name with its NUL, the type and the
        // payload. For "backup" it is 4 + 7 + 4 + 2380 = 2395, which makes L 2399.
        int U = le(at + 4), N = le(at + 8);
        ASSERT_GT(U, 0) << "record " << records << " is free";
        ASSERT_EQ(L, U + 4) << "record " << records << " has slack";
        ASSERT_TRUE(N >= 1 && N <= ICON_NAME_SIZE);
        std::string name = b.substr(at + 12, size_t(N));
        ASSERT_EQ(name.back(), '\0');
        name.pop_back();
        ASSERT_EQ(name.size() + 1, size_t(N)) << "one NUL, at the end";
        SCOPED_TRACE(name);
        ASSERT_TRUE(sizes.count(name));
        // The type sits between name and payload, so it is read from the four bytes before this
        // position.
        size_t payload = at + 12 + size_t(N) + 4;
        EXPECT_EQ(le(payload - 4), ICON_TYPE_INDEXED);
        int w = le(payload), h = le(payload + 4);
        EXPECT_EQ(std::make_pair(w, h), sizes[name]);
        EXPECT_EQ(le(payload + 8), 256) << "colour count";
        EXPECT_EQ(U - N - 8, ICON_INDEXED_HEADER + w * h) << "payload size";
        // Erasing the name makes a second record with it fail the lookup above, and leaves over at
        // the end any name that had no record.
        sizes.erase(name);
        records++;
        at += 4 + size_t(L);
    }
    EXPECT_EQ(records, 80);
    EXPECT_TRUE(sizes.empty()) << "a name appears twice or not at all";
    // The end marker, then the generator's one extra 0.
    EXPECT_EQ(at + 4 + 1, b.size());
    EXPECT_EQ(b.back(), '\0');

    Icon backup("backup", char(0));
    EXPECT_EQ(backup.width, 40);
    EXPECT_EQ(backup.height, 40);
    EXPECT_EQ(Icon::pictureBytes(backup.kind, backup.width, backup.height), 1600);
}
