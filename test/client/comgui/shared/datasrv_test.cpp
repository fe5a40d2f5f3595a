// Tests of the settings store: typed reads with bounds, exact keys, line limits, the modified flag and the safe save.
#include "test/client/comgui/comguifix.h"
#include <sys/stat.h>
#include <unistd.h>
#include "client/comgui/shared/dcgdatasrv.h"

namespace {

// The tests write a settings file as plain text, open a store on it and compare both what the
// store returns and the bytes it saves.
class SettingsTest : public GuiLogicTest {
protected:
    // The same base name that cgSettingsPath appends to HOME.
    std::string file() const { return path(".holvrc"); }
};

TEST_F(SettingsTest, TypedReadsTakeDefaultsAndBounds)
{
    spit(file(), "Win.Visible=2\nWin.Width=0\nWin.Text=abc\nWin.Ratio=2.5\nWin.Name=some value\n");
    DcgBaseDataServer store(file().c_str());
    EXPECT_TRUE(store.isLoaded());
    // For each key: the default and bounds passed in, then the expected return (1 when the key is
    // present) and the expected output.
    struct Case {
        const char *key;
        int def, lo, hi;
        int found, value;
    } cases[] = {
        {"Win.Visible", 1, 0, 1, 1, 1},     // stored 2 lowered to the maximum
        {"Win.Width", 10, 1, 99, 1, 1},     // stored 0 raised to the minimum
        {"Win.Text", 10, 1, 99, 1, 1},      // not a number reads 0, raised
        {"Win.Height", 500, 1, 99, 0, 500}, // missing: the default, unchecked
    };
    for (const Case &c : cases) {
        // -7 is no expected result, so an output left unwritten fails the comparison.
        int v = -7;
        EXPECT_EQ(store.getInt(c.key, &v, c.def, c.lo, c.hi), c.found) << c.key;
        EXPECT_EQ(v, c.value) << c.key;
    }
    // A missing key returns 0 both times, but the output differs: without a default it keeps its
    // -7, with the default 3 it becomes 3.
    int v = -7;
    EXPECT_EQ(store.getInt("Win.Missing", &v), 0);
    EXPECT_EQ(v, -7);
    EXPECT_EQ(store.getInt("Win.Missing", &v, 3), 0);
    EXPECT_EQ(v, 3);
    double d = 0;
    EXPECT_EQ(store.getDouble("Win.Ratio", &d), 1);
    EXPECT_DOUBLE_EQ(d, 2.5);
    char text[DATA_SERVER_MAX_TEXT + 1];
    EXPECT_EQ(store.getString("Win.Name", text), 1);
    EXPECT_STREQ(text, "some value");
    // A null or empty key is answered as not found.
    EXPECT_EQ(store.getInt(nullptr, &v), 0);
    EXPECT_EQ(store.getInt("", &v), 0);
    // Bounding affects only the value returned: Win.Visible was read as 1 while its stored 2
    // stays, so nothing needs saving.
    EXPECT_FALSE(store.isModified());
}

TEST_F(SettingsTest, KeysMatchWholeAndTheFirstLineWins)
{
    spit(file(), "# kept comment\nHub.PositionXY=9\nHub.PositionX = 5\nHub.PositionX=6\n\nHub=1\n");
    DcgBaseDataServer store(file().c_str());
    int v = 0;
    // "Hub.PositionX" is not taken from the longer key; blanks before "=" are passed over.
    EXPECT_EQ(store.getInt("Hub.PositionX", &v), 1);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(store.getInt("Hub", &v), 1);
    EXPECT_EQ(v, 1);
    // Hub.Position begins three of the lines but is the whole key of none, so it is not found.
    EXPECT_EQ(store.getInt("Hub.Position", &v), 0);
    // A write changes the first line only; other lines are kept verbatim.
    store.setInt("Hub.PositionX", 7);
    ASSERT_EQ(store.saveAllData(), 0);
    // The rewritten line loses the blanks around "=", while the second Hub.PositionX, the comment
    // and the empty line come back unchanged.
    EXPECT_EQ(slurp(file()), "# kept comment\nHub.PositionXY=9\nHub.PositionX=7\nHub.PositionX=6\n\nHub=1\n");
    // What the store wrote reads back the same.
    DcgBaseDataServer again(file().c_str());
    EXPECT_EQ(again.getInt("Hub.PositionX", &v), 1);
    EXPECT_EQ(v, 7);
    EXPECT_EQ(again.getInt("Hub.PositionXY", &v), 1);
    EXPECT_EQ(v, 9);
}

TEST_F(SettingsTest, LineLimitsAndLineEnds)
{
    // A last line without a new line is read; CR LF loses both; 489 bytes a piece.
    std::string longLine = "Long=" + std::string(600, 'x');
    // The long line has 5 + 600 = 605 characters and is split into pieces of 489 and 116. With A,
    // B and C that makes the five lines expected below.
    spit(file(), "A=1\r\nB=2\n" + longLine + "\nC=3");
    DcgBaseDataServer store(file().c_str());
    TextStoreClass *lines = store.getStore();
    ASSERT_EQ(lines->getNumberOfLines(), 5);
    EXPECT_STREQ(lines->getLine(0), "A=1");
    EXPECT_EQ(std::string(lines->getLine(2)).size(), 489u);
    EXPECT_EQ(std::string(lines->getLine(3)), longLine.substr(489));
    EXPECT_STREQ(lines->getLine(4), "C=3");
    // Valid indexes are 0 to 4; one past the end and a negative one both give null.
    EXPECT_EQ(lines->getLine(5), nullptr);
    EXPECT_EQ(lines->getLine(-1), nullptr);

    std::string key = "K";
    // key, "=" and value: 489 characters of key and value are stored, 490 refused.
    EXPECT_EQ(store.setString(key.c_str(), std::string(488, 'v').c_str()), 1);
    char text[DATA_SERVER_MAX_TEXT + 1];
    ASSERT_EQ(store.getString("K", text), 1);
    EXPECT_EQ(std::string(text).size(), 488u);
    // One character for the key and 489 for the value make 490. The value is refused whole rather
    // than cut, so the read that follows finds no J.
    EXPECT_EQ(store.setString("J", std::string(489, 'v').c_str()), 0);
    EXPECT_EQ(store.getString("J", text), 0);
    EXPECT_EQ(store.setString(nullptr, "v"), 0);
    EXPECT_EQ(store.setString("J", nullptr), 0);
    // Here the key alone exceeds the limit, whatever the length of the number.
    EXPECT_EQ(store.setInt(std::string(600, 'k').c_str(), 1), 0);
}

TEST_F(SettingsTest, ModifiedFlagFollowsEffectiveChanges)
{
    spit(file(), "W.Width=500\n");
    struct stat before;
    ASSERT_EQ(stat(file().c_str(), &before), 0);
    {
        // The store lives in its own block so that it is destroyed before the second stat; a write
        // from its destructor would be noticed too.
        DcgBaseDataServer store(file().c_str());
        // Storing the value already present succeeds without marking the store as modified, and so
        // does deleting a missing key.
        EXPECT_EQ(store.setInt("W.Width", 500), 1);
        EXPECT_FALSE(store.isModified());
        EXPECT_EQ(store.cgDeleteItem("W.Missing"), 1);
        EXPECT_FALSE(store.isModified());
        EXPECT_EQ(store.saveAllData(), 0);
    }
    struct stat after;
    ASSERT_EQ(stat(file().c_str(), &after), 0);
    // Not rewritten: the same file, untouched.
    EXPECT_EQ(before.st_ino, after.st_ino);
    // Replacing the file would give another inode; writing it in place would keep the inode but
    // move the time, of which the nanosecond part is compared.
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);

    DcgBaseDataServer store(file().c_str());
    store.setDouble("W.Rate", 1.5);
    store.setString("W.Name", "x");
    store.cgDeleteItem("W.Width");
    EXPECT_TRUE(store.isModified());
    // The new keys were appended in call order after W.Width=500, and the deletion then took out
    // that first line, leaving the two lines checked below.
    ASSERT_EQ(store.saveAllData(), 0);
    EXPECT_FALSE(store.isModified());
    EXPECT_EQ(slurp(file()), "W.Rate=1.5\nW.Name=x\n");
}

TEST_F(SettingsTest, SettingsPathFollowsHome)
{
    const char *saved = getenv("HOME");
    // Copied because a later setenv may invalidate the string getenv returned.
    std::string keep = saved ? saved : "";
    char out[DATA_SERVER_PATH_SIZE];
    // The flag set separates an empty HOME from an unset one; both give the bare name. A HOME of
    // 1022 characters is the longest accepted, making a path of 1022 + 8 = 1030 characters; 1023
    // falls back to ".holvrc" instead of being cut.
    struct Case {
        std::string home;
        bool set;
        std::string expect;
    } cases[] = {
        {dir, true, dir + "/.holvrc"},
        {"", true, ".holvrc"},
        {"", false, ".holvrc"},
        {std::string(1022, 'h'), true, std::string(1022, 'h') + "/.holvrc"},
        {std::string(1023, 'h'), true, ".holvrc"},
    };
    for (const Case &c : cases) {
        if (c.set)
            setenv("HOME", c.home.c_str(), 1);
        else
            unsetenv("HOME");
        DcgBaseDataServer::cgSettingsPath(out);
        EXPECT_EQ(out, c.expect) << c.home.size();
    }
    if (saved)
        setenv("HOME", keep.c_str(), 1);
}

TEST_F(SettingsTest, FailedSaveIsLoggedAndKeepsTheFlag)
{
    // HOME names a regular file: "$HOME/.holvrc" cannot be made.
    std::string home = path("notadir");
    spit(home, "plain file\n");
    std::string name = home + "/.holvrc";
    DcgBaseDataServer store(name.c_str());
    // A change is needed first: an unmodified store returns 0 from saveAllData without writing.
    store.setInt("W.Width", 1);
    EXPECT_EQ(store.saveAllData(), -1);
    // The flag stays set, so the unsaved change is not mistaken for a saved one.
    EXPECT_TRUE(store.isModified());
    std::string log = slurp(errorLog());
    EXPECT_NE(log.find(name), std::string::npos) << log;
    EXPECT_NE(log.find("could not be written"), std::string::npos) << log;
}

TEST_F(SettingsTest, SaveReplacesAPlantedLinkAndKeepsTheMode)
{
    std::string target = path("victim");
    spit(target, "precious\n");
    // The settings path is a link to a file with content of its own; a save that wrote through the
    // link would overwrite that file.
    ASSERT_EQ(symlink(target.c_str(), file().c_str()), 0);
    DcgBaseDataServer store(file().c_str());
    store.setInt("W.Width", 3);
    ASSERT_EQ(store.saveAllData(), 0);
    EXPECT_EQ(slurp(target), "precious\n");
    struct stat st;
    // lstat looks at the name itself; stat would follow a link and report a regular file even if
    // the link were still there.
    ASSERT_EQ(lstat(file().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The old lines were read through the link; the link itself is what was replaced.
    EXPECT_EQ(slurp(file()), "precious\nW.Width=3\n");

    // An existing file keeps its mode; nothing is left beside it.
    ASSERT_EQ(chmod(file().c_str(), 0640), 0);
    // The value must differ from the stored 3, or the save would skip the rewrite and the mode
    // check would prove nothing.
    store.setInt("W.Width", 4);
    ASSERT_EQ(store.saveAllData(), 0);
    ASSERT_EQ(stat(file().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    for (auto &e : std::filesystem::directory_iterator(dir))
        EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

TEST_F(SettingsTest, LineStoreEditsKeepOrder)
{
    // Built step by step: b, then ab, abd and abcd. Inserting at the line count appends, an index
    // beyond it is ignored, and a null text adds an empty fifth line.
    TextStoreClass s;
    s.addLine("b");
    s.insertLine(0, "a");
    s.insertLine(2, "d");
    s.insertLine(2, "c");
    s.insertLine(9, "never");
    s.addLine(nullptr);
    ASSERT_EQ(s.getNumberOfLines(), 5);
    EXPECT_STREQ(s.getLine(4), "");
    s.deleteLine(4);
    s.deleteLine(0);
    s.deleteLine(7);
    s.changeLine(1, "C");
    s.changeLine(5, "never");
    std::string all;
    for (int i = 0; i < s.getNumberOfLines(); i++)
        all += s.getLine(i);
    EXPECT_EQ(all, "bCd");
    s.addLine("e");
    EXPECT_STREQ(s.getLine(3), "e");
}
}  // namespace
