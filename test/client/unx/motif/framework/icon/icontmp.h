// A scratch directory that the icon tests work in ("icons.ncc" is always in the current one).
#pragma once
#include <gtest/gtest.h>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

// Gives a test its own new directory under /tmp as the current one, so that relative names such as
// icons.ncc resolve there. SetUp records the old directory before it moves, because TearDown must
// return to it before deleting the scratch one. The helpers move whole files as bytes and convert
// 32-bit little-endian values.
class IconDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char here[PATH_MAX];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        previous = here;
        char tmpl[] = "/tmp/hvicon-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    void TearDown() override
    {
        ASSERT_EQ(chdir(previous.c_str()), 0);
        std::string cmd = "rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    static std::string readFile(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void writeFile(const std::string &path, const std::string &bytes)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    static int le(const std::string &b, size_t at)
    {
        // Going through unsigned char keeps a byte such as 0xff from sign-extending over the
        // others; 1a 00 00 00 gives 26. The caller must ensure that at + 3 lies inside the string.
        return int(uint32_t((unsigned char)b[at]) | uint32_t((unsigned char)b[at + 1]) << 8 |
                   uint32_t((unsigned char)b[at + 2]) << 16 | uint32_t((unsigned char)b[at + 3]) << 24);
    }
    static std::string leBytes(int v)
    {
        std::string s(4, '\0');
        for (int i = 0; i < 4; i++)
            s[size_t(i)] = char((uint32_t(v) >> (8 * i)) & 0xff);
        return s;
    }
    std::string previous, dir;
};
