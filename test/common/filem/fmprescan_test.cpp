// The option pre-scan of a command line and the growable operand array.
#include <gtest/gtest.h>
#include "common/filem/fmprescan.h"
#include "common/mem/hvkem.h"

static const char trSrcFile[] = "fmprescan_test.cpp";

namespace {

TEST(PreScan, FindsAbbreviatedOptionsAndQuotedValues)
{
    clPreScanRow_t table[] = {
        {"OPTFILE", nullptr, 7}, {"TRACEMAX", nullptr, 6}, {"TRACEFILE", nullptr, 7},
        {nullptr, nullptr, 0}};
    ASSERT_EQ(0u, clPreScan(table, "q ses -opt=x -optfile=\"/tmp/a b.opt\" \"quoted word\" -tracem=5 -tracefile"));
    ASSERT_NE(nullptr, table[0].value);
    EXPECT_STREQ("/tmp/a b.opt", table[0].value);
    ASSERT_NE(nullptr, table[1].value);
    EXPECT_STREQ("5", table[1].value);
    ASSERT_NE(nullptr, table[2].value);
    EXPECT_STREQ("", table[2].value);

    // A second scan starts from nothing; a quote left open is an error.
    EXPECT_EQ(1u, clPreScan(table, "q ses -optfile=\"/tmp/open"));
    EXPECT_EQ(nullptr, table[1].value);
    EXPECT_EQ(1u, clPreScan(table, "sel \"/a b"));
    EXPECT_EQ(0u, clPreScan(table, "-OPTFILE=/x/y"));
    EXPECT_STREQ("/x/y", table[0].value);
    clPreScanFree(table);
    EXPECT_EQ(nullptr, table[0].value);
}

TEST(PreScan, ParsingSpaceGrowsByTwenty)
{
    char **array = nullptr;
    int32 count = 0, capacity = 0;
    for (int32 i = 0; i < 45; i++) {
        ASSERT_EQ(0u, getParsingSpace(&array, &count, &capacity));
        EXPECT_EQ(nullptr, array[count]);
        EXPECT_EQ(count < 20 ? 20 : count < 40 ? 40 : 60, capacity);
        array[count] = (char *)"x";
        count++;
    }
    for (int32 i = 45; i < capacity; i++)
        EXPECT_EQ(nullptr, array[i]);
    HV_FREE(array);
    (void)trSrcFile;
}

}  // namespace
