// The option-error object: reset state, bounded texts, and that it frees what it takes.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "common/opt/opterror.h"
#include "heapcount.h"

namespace {

TEST(OptError, FreshObjectIsReset)
{
    optError *err = new_optError();
    ASSERT_NE(err, nullptr);
    EXPECT_STREQ(err->keyword, "");
    EXPECT_STREQ(err->statement, "");
    EXPECT_STREQ(err->fileName, "");
    EXPECT_EQ(err->lineNumber, 0u);
    EXPECT_EQ(err->rc, 0u);
    EXPECT_EQ(err->new_optError, &new_optError);
    EXPECT_EQ(err->delete_optError, &delete_optError);
    EXPECT_EQ(err->optErrorReset, &optErrorReset);
    EXPECT_EQ(err->optErrorLog, &optErrorLog);

    optErrorSetStatementInfo(err, "TCPPORT", "TCPPORT 99", 7);
    optErrorSetFileName(err, "/tmp/hvk.opt");
    err->rc = 400;
    EXPECT_STREQ(err->keyword, "TCPPORT");
    EXPECT_STREQ(err->statement, "TCPPORT 99");
    EXPECT_STREQ(err->fileName, "/tmp/hvk.opt");
    EXPECT_EQ(err->lineNumber, 7u);
    err->optErrorLog(err);
    err->optErrorReset(err);
    EXPECT_STREQ(err->keyword, "");
    EXPECT_STREQ(err->fileName, "");
    EXPECT_EQ(err->lineNumber, 0u);
    EXPECT_EQ(err->rc, 0u);
    EXPECT_EQ(err->optErrorReset, &optErrorReset);
    err->delete_optError(err);
    delete_optError(nullptr);
}

// Linux file names and statements can be longer than the fields: the copies are cut and
// terminated, and nothing beyond the field is touched.
TEST(OptError, LongTextsAreCut)
{
    optError *err = new_optError();
    ASSERT_NE(err, nullptr);
    std::string longName(4000, 'f');
    std::string longLine(3000, 's');
    optErrorSetFileName(err, longName.c_str());
    optErrorSetStatementInfo(err, longLine.c_str(), longLine.c_str(), 3);
    EXPECT_EQ(strlen(err->fileName), (size_t)OPT_ERR_FILE_SIZE - 1);
    EXPECT_EQ(strlen(err->statement), (size_t)OPT_ERR_STATEMENT_SIZE - 1);
    EXPECT_EQ(strlen(err->keyword), (size_t)OPT_ERR_KEYWORD_SIZE - 1);
    EXPECT_EQ(err->lineNumber, 3u);
    EXPECT_EQ(err->rc, 0u);
    EXPECT_EQ(err->new_optError, &new_optError);
    optErrorSetFileName(err, nullptr);
    EXPECT_STREQ(err->fileName, "");
    optErrorSetKeyword(nullptr, "X");   // ignored
    delete_optError(err);
}

TEST(OptError, NewAndDeleteLeaveNothing)
{
    delete_optError(new_optError());    // warm up the heap's segments
    uint32 before = HeapBusyBlocks();
    for (int i = 0; i < 5; i++)
        delete_optError(new_optError());
    EXPECT_EQ(HeapBusyBlocks(), before);
}

}  // namespace
