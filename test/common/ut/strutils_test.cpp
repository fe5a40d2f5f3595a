// Tests of path shortening, file-system name comparison, network-share names and byte/UCS-2 widening.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "common/ut/hvrc.h"
#include "common/ut/strutils.h"

// Each path in a buffer exactly its own size, so growing it in place would be caught.
static std::string compress(const char *path, unsigned short width)
{
    std::vector<char> buf(path, path + strlen(path) + 1);
    EXPECT_EQ(strCompressPathName(buf.data(), width), buf.data());
    return buf.data();
}

TEST(Strutils, CompressPathName)
{
    const char *p = "/usr/local/lib/very/long/path/file.txt";
    EXPECT_EQ(compress(p, 20), "/usr/.../file.txt");
    EXPECT_EQ(compress(p, 30), "/usr/.../long/path/file.txt");
    EXPECT_EQ(compress(p, 38), p);
    EXPECT_EQ(compress(p, 37), "/usr/.../lib/very/long/path/file.txt");
    EXPECT_EQ(compress(p, 5), "/usr/.../file.txt");   // the minimal form even when too wide
    EXPECT_EQ(compress("relative/dir/sub/name", 12), "relative/.../name");
    std::string noSlash(80, 'n');
    EXPECT_EQ(compress(noSlash.c_str(), 10), noSlash);
    EXPECT_EQ(compress("/only/one", 3), "/only/one");
    // "..." would be longer than what it replaces: the path stays.
    EXPECT_EQ(compress("/a/b/c", 3), "/a/b/c");
    EXPECT_EQ(compress("/a/bcd/e", 3), "/a/bcd/e");
    EXPECT_EQ(compress("/a/bcde/f", 3), "/a/.../f");
}

TEST(Strutils, StripAndCompare)
{
    char a[] = "abc  ";
    EXPECT_STREQ(strStripTrailingSpaces(a), "abc");
    char b[] = "  ";
    EXPECT_STREQ(strStripTrailingSpaces(b), "");
    char c[] = " a b \t\n";
    EXPECT_STREQ(strStripTrailingSpaces(c), " a b");

    EXPECT_EQ(strStrCmpFS("/home", "/home"), 0);
    EXPECT_NE(strStrCmpFS("/home", "/HOME"), 0);
    EXPECT_EQ(strStrnCmpFS("/home/user", "/home", 5), 0);
    EXPECT_NE(strStrnCmpFS("/home/user", "/home", 6), 0);
    EXPECT_EQ(strStrnCmpFS("/ho", "/ho", 50), 0);
    EXPECT_LT(strStrnCmpFS("/ho", "/home", 50), 0);
    std::string longA(3000, 'a'), longB(2000, 'a');
    EXPECT_EQ(strStrnCmpFS(longA.c_str(), longB.c_str(), 2000), 0);

    EXPECT_STREQ(strCheckRoot("/", "/home"), "");
    EXPECT_STREQ(strCheckRoot("/", ""), "");
    EXPECT_STREQ(strCheckRoot("/", "home"), "/");
    EXPECT_STREQ(strCheckRoot("/x", "/home"), "/x");
}

TEST(Strutils, UncNames)
{
    char server[16], share[16];
    const char *rest = nullptr;
    const char *text = "Server/Share/dir/file";
    EXPECT_EQ(parseUncName(text, server, sizeof(server), share, sizeof(share), &rest), RC_OK);
    EXPECT_STREQ(server, "server");
    EXPECT_STREQ(share, "share");
    EXPECT_STREQ(rest, "/dir/file");

    EXPECT_EQ(parseUncName("HOST", server, sizeof(server), share, sizeof(share), &rest), RC_OK);
    EXPECT_STREQ(server, "host");
    EXPECT_STREQ(share, "");
    EXPECT_STREQ(rest, "");
    EXPECT_EQ(parseUncName("h/S", server, sizeof(server), share, sizeof(share), &rest), RC_OK);
    EXPECT_STREQ(share, "s");
    EXPECT_STREQ(rest, "");

    std::vector<char> small(4);
    text = "VeryLongServer/SH/x";
    EXPECT_EQ(parseUncName(text, small.data(), small.size(), share, sizeof(share), &rest), RC_NAME_TOO_LONG);
    EXPECT_STREQ(small.data(), "ver");
    EXPECT_STREQ(share, "sh");
    EXPECT_STREQ(rest, "/x");
}

TEST(Strutils, UcsWidening)
{
    uint8 out[16];
    uint32 n = 99;
    EXPECT_EQ(strLocalToUcs("AbC", 3, out, sizeof(out), &n), 0);
    EXPECT_EQ(n, 6u);
    const uint8 want[] = {0, 'A', 0, 'b', 0, 'C'};
    EXPECT_EQ(memcmp(out, want, 6), 0);
    // Whole units only: 5 bytes of room take two.
    std::vector<uint8> five(5);
    strLocalToUcs("xyz", 3, five.data(), 5, &n);
    EXPECT_EQ(n, 4u);
    strLocalToUcs("xyz", 100, out, sizeof(out), &n);   // stops at the NUL
    EXPECT_EQ(n, 6u);

    char local[8];
    EXPECT_EQ(strUcsToLocal(want, 6, local, sizeof(local), &n), 0);
    EXPECT_STREQ(local, "AbC");
    EXPECT_EQ(n, 3u);
    std::vector<char> tiny(3);
    strUcsToLocal(want, 6, tiny.data(), 3, &n);
    EXPECT_EQ(n, 2u);
    EXPECT_STREQ(tiny.data(), "Ab");
    strUcsToLocal(want, 5, local, sizeof(local), &n);   // a half unit at the end is not read
    EXPECT_EQ(n, 2u);
}
