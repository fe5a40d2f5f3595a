// Tests of the framework's message texts and of the text and settings doubles.
#include "test/gui/guitest.h"
#include "client/unx/motif/framework/motmsg.h"
#include <cstring>
#include "client/comgui/shared/dunxtext.h"
#include "test/gui/doubles/doubles.h"

namespace {
char *scripted(void *data, int number)
{
    static char text[32];
    if (number == 7)
        return nullptr;
    std::snprintf(text, sizeof text, "%s %d", static_cast<const char *>(data), number);
    return text;
}
}  // namespace

TEST(MotifMessageTest, FallsBackToTheNumberBetweenQuestionMarks)
{
    MotifMessageSetFunction(nullptr, nullptr);
    EXPECT_STREQ(MotifMessage(7), "?7?");
    char data[] = "text";
    MotifMessageSetFunction(scripted, data);
    EXPECT_STREQ(MotifMessage(7), "?7?");
    EXPECT_STREQ(MotifMessage(8), "text 8");
    EXPECT_STREQ(MotifMessage(-12), "text -12");
    MotifMessageSetFunction(nullptr, nullptr);
    EXPECT_STREQ(MotifMessage(-12), "?-12?");
}

TEST(GuiDoubles, TextFunctionGivesCatalogueTextsOrThePlaceholder)
{
    ASSERT_TRUE(hvGuiOpenCatalogue());
    EXPECT_STREQ(dUnxTextGetCB(nullptr, 15641), "OK");
    EXPECT_STREQ(dUnxTextGetCB(nullptr, 15322), "Backup Client");
    EXPECT_STREQ(dUnxTextGetCB(nullptr, 20), "??00020??");
    EXPECT_STREQ(dUnxTextGetCB(nullptr, 70000), "??70000??");
    hvGuiCloseCatalogue();
}

TEST(GuiDoubles, TreeSortRelinksChildrenOrPets)
{
    TreeDouble tree;
    TreeDouble::Link *top = tree.add(nullptr, "/", DCG_NODE_VOLUME, false);
    TreeDouble::Link *a = tree.add(top, "a", DCG_NODE_DIRECTORY, false);
    TreeDouble::Link *b = tree.add(top, "b", DCG_NODE_DIRECTORY, false);
    TreeDouble::Link *x = tree.add(top, "x", DCG_NODE_FILE, true);
    TreeDouble::Link *y = tree.add(top, "y", DCG_NODE_FILE, true);
    void *dirs[] = {b, a};
    tree.cgSortItemsFromList(dirs, 2, 1);
    EXPECT_EQ(TreeDouble::names(top->child), (std::vector<std::string>{"b", "a"}));
    void *files[] = {y, x};
    tree.cgSortItemsFromList(files, 2, 0);
    EXPECT_EQ(TreeDouble::names(static_cast<TreeDouble::Link *>(tree.cgGetPet(top))), (std::vector<std::string>{"y", "x"}));
    EXPECT_EQ(tree.cgGetDataItem(y)->nodeType, DCG_NODE_FILE);
    EXPECT_STREQ(tree.cgGetDataItem(a)->name, "a");
    EXPECT_EQ(tree.cgGetParent(a), top);
    EXPECT_EQ(tree.cgGetParent(top), nullptr);
}
