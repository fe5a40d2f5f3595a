// Archive with DELETEFILES deletes the local file at the commit only when it is the copy that was sent.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "client/clc/clcbprog.h"
#include "common/ba/txnlist.h"
#include "common/fio/fioattr.h"
#include "common/filem/fmspec.h"

namespace {

struct ArchivedFile : ::testing::Test {
    std::string dir;
    void SetUp() override
    {
        char tmpl[] = "/tmp/clcbprogXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { std::system(("rm -rf " + dir).c_str()); }
    void write(const char *text)
    {
        FILE *f = std::fopen((dir + "/f").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(text, f);
        std::fclose(f);
    }
    bool exists() { return access((dir + "/f").c_str(), F_OK) == 0; }
};

// The item as the transaction list holds it: the name and the attributes read when it was sent.
static TxnBlock itemFor(fileSpec_t *spec)
{
    TxnBlock b{};
    b.kind = TXN_KIND_ARCHFILE2;
    b.fileSpec = spec;
    EXPECT_EQ(fioGetAttrib(spec, &b.attrib, 0), 0u);
    return b;
}

TEST_F(ArchivedFile, UnchangedFileIsDeleted)
{
    write("archived content\n");
    fileSpec_t *spec = fmNewFileSpec("/", dir.c_str(), "/f");
    TxnBlock b = itemFor(spec);
    EXPECT_EQ(clcDeleteArchivedFile(&b), 1);
    EXPECT_FALSE(exists());
    fmDeleteFileSpec(spec);
}

TEST_F(ArchivedFile, FileChangedAfterReadingIsKept)
{
    write("archived content\n");
    fileSpec_t *spec = fmNewFileSpec("/", dir.c_str(), "/f");
    TxnBlock b = itemFor(spec);
    write("newer content written while the archive was on its way\n");
    EXPECT_EQ(clcDeleteArchivedFile(&b), 0);
    EXPECT_TRUE(exists());
    // Same size but a new modification time also counts as changed.
    b = itemFor(spec);
    struct stat st;
    ASSERT_EQ(stat((dir + "/f").c_str(), &st), 0);
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    times[1].tv_sec += 10;
    ASSERT_EQ(utimensat(AT_FDCWD, (dir + "/f").c_str(), times, 0), 0);
    EXPECT_EQ(clcDeleteArchivedFile(&b), 0);
    EXPECT_TRUE(exists());
    fmDeleteFileSpec(spec);
}

} // namespace
