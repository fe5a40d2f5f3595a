// Column header lists: total width, first-of-type lookups, sort marks and bounded titles.
#include <gtest/gtest.h>
#include <clocale>
#include <cstring>
#include <string>
#include "client/unx/motif/tree/lists/dcgcolhd.h"
#include "common/nls/nlsinfo.h"

// Checks a column list through what its lookups, totals and marks report after each change.
// Columns are added as pointers and then read directly, so the checks see what the list wrote into
// them. The title checks build items alone and switch the global nls state for multibyte text.
TEST(ColumnHeaders, EmptyListAnswersNothing)
{
    DcgColumnHeaderList list;
    EXPECT_EQ(list.cgGetNextColumn(), nullptr);
    EXPECT_EQ(list.cgGetColumnWidth(CG_COL_NAME), 0u);
    // No column has this type, so both setters must leave the empty list as it is.
    list.setSortedItem(CG_COL_NAME);
    list.cgSetColumnWidth(CG_COL_NAME, 5);
    EXPECT_EQ(list.getTotalWidth(), 0u);
    DcgColHeadItem item;
    EXPECT_EQ(item.visible, 1);
    EXPECT_EQ(item.justification, 1);
    EXPECT_EQ(item.title[0], 0);
}

TEST(ColumnHeaders, WidthsVisibilityDuplicatesAndSortMarks)
{
    DcgColumnHeaderList list;
    DcgColHeadItem *a = new DcgColHeadItem("Name", 40, HV_SORT_ASCENDING, CG_COL_NAME, 1);
    DcgColHeadItem *b = new DcgColHeadItem("Size", 10, HV_SORT_ASCENDING, CG_COL_SIZE, 1);
    DcgColHeadItem *c = new DcgColHeadItem("Name again", 50, HV_SORT_ASCENDING, CG_COL_NAME, 1);
    ASSERT_EQ(list.cgAddColumn(a), 0);
    ASSERT_EQ(list.cgAddColumn(b), 0);
    ASSERT_EQ(list.cgAddColumn(c), 0);
    EXPECT_EQ(list.getTotalWidth(), 100u);
    // Hiding a column does not take its width out of the total: 40 + 10 + 50 stays 100.
    b->visible = 0;
    EXPECT_EQ(list.getTotalWidth(), 100u);
    list.cgSetColumnWidth(CG_COL_SIZE, 30);
    EXPECT_EQ(list.getTotalWidth(), 120u);
    EXPECT_EQ(b->width, 30u);

    // The first column of a type is the one changed and read.
    list.cgSetColumnWidth(CG_COL_NAME, 45);
    EXPECT_EQ(a->width, 45u);
    EXPECT_EQ(c->width, 50u);
    EXPECT_EQ(list.cgGetColumnWidth(CG_COL_NAME), 45u);
    EXPECT_EQ(list.getTotalWidth(), 125u);

    // Unlike a width change, the sort mark goes to every column of the type, so both a and c get
    // it.
    list.setSortedItem(CG_COL_NAME);
    EXPECT_EQ(a->sorted, 1);
    EXPECT_EQ(b->sorted, 0);
    EXPECT_EQ(c->sorted, 1);
    // No column has type 99, so the call only clears the old marks.
    list.setSortedItem(99);
    EXPECT_EQ(a->sorted + b->sorted + c->sorted, 0);

    // The lookups restart the iteration; a fresh walk sees all three in order.
    list.cgPrimeIterator();
    EXPECT_EQ(list.cgGetNextColumn(), a);
    EXPECT_EQ(list.cgGetNextColumn(), b);
    EXPECT_EQ(list.cgGetNextColumn(), c);
    EXPECT_EQ(list.cgGetNextColumn(), nullptr);
    list.setSortedMode(1);
    EXPECT_EQ(list.getSortedMode(), 1);
}

TEST(ColumnHeaders, TitlesAreBoundedInBytes)
{
    std::string eighty(80, 'x');
    DcgColHeadItem plain(eighty.c_str(), 10, 1, CG_COL_NAME, 1);
    EXPECT_EQ(std::string(plain.title), std::string(63, 'x'));

    // 32 two-byte characters are 64 bytes: the copy keeps 31 whole ones, never half of one.
    if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
        GTEST_SKIP() << "no C.UTF-8 locale";
    // Set only after the skip, so a skipped test leaves the shared nls state alone.
    nlsFillVector(&nls, NLS_KIND_MBCS);
    nls.codeSetKind = NLS_KIND_MBCS;
    std::string wide;
    for (int i = 0; i < 32; i++)
        wide += "\xc3\xa9";
    DcgColHeadItem multi(wide.c_str(), 10, 1, CG_COL_NAME, 1);
    // The title is already copied, so the shared state can go back before the checks.
    nlsFillVector(&nls, NLS_KIND_SBCS);
    nls.codeSetKind = NLS_KIND_SBCS;
    std::setlocale(LC_CTYPE, "C");
    EXPECT_EQ(std::strlen(multi.title), 62u);
    EXPECT_EQ(std::string(multi.title), wide.substr(0, 62));
}
