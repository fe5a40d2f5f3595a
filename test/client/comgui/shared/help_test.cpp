// Tests of the help paths: the directory order and the language directory with its fallback.
#include "test/client/comgui/comguifix.h"
#include "client/comgui/shared/dcghelp.h"

namespace {

class HelpPathTest : public GuiLogicTest {};

TEST_F(HelpPathTest, LanguageDirectoryRules)
{
    // Pairs of locale and expected directory. The codeset after the dot is dropped, a known bare
    // language gains a territory with its case kept (Ja gives Ja_JP), and an unlisted one such as
    // nl stays as it is. Only an empty or null locale gives en_US.
    struct Case {
        const char *locale;
        const char *dir;
    } cases[] = {
        {"de", "de_DE"},       {"de_DE.UTF-8", "de_DE"}, {"en", "en_US"}, {"ja", "ja_JP"}, {"Ja", "Ja_JP"},
        {"zh", "zh_CN"},       {"Zh", "Zh_CN"},          {"pt", "pt_BR"}, {"sv", "sv_SE"}, {"ko", "ko_KR"},
        {"fr_CA.ISO8859-1", "fr_CA"}, {"nl", "nl"},      {"", "en_US"},   {nullptr, "en_US"}, {"C", "C"},
    };
    for (const Case &c : cases) {
        char out[HELP_LANG_SIZE];
        DcgHelp::cgLanguageDirectory(c.locale, out, sizeof out);
        EXPECT_STREQ(out, c.dir) << (c.locale ? c.locale : "(null)");
    }
}

TEST_F(HelpPathTest, MissingVolumeFallsBackToEnglish)
{
    std::filesystem::create_directories(path("en_US"));
    std::filesystem::create_directories(path("fr_FR"));
    spit(path("en_US/hvkhelp.txt"), "== _hometopic Help\n");
    spit(path("fr_FR/hvkhelp.txt"), "== _hometopic Aide\n");
    // The %s stands for the language directory, which cgLocateVolume fills in.
    std::string pattern = dir + "/%s/hvkhelp.txt";
    char out[HELP_PATH_SIZE];
    // No de_DE directory was made, so the English volume is returned. The fr_FR call below shows
    // that an existing one is preferred to the fallback.
    DcgHelp::cgLocateVolume(pattern.c_str(), "de_DE", out);
    EXPECT_EQ(std::string(out), path("en_US/hvkhelp.txt"));
    DcgHelp::cgLocateVolume(pattern.c_str(), "fr_FR", out);
    EXPECT_EQ(std::string(out), path("fr_FR/hvkhelp.txt"));
}

TEST_F(HelpPathTest, DirectoryFromTheEnvironmentThenTheDefault)
{
    const char *saved = getenv("HVK_DIR");
    // Copied before the first setenv, which may invalidate the string getenv returned.
    std::string keep = saved ? saved : "";
    setenv("HVK_DIR", dir.c_str(), 1);
    DcgHelp withDir("%s/hvkhelp.txt", "%s/hvkgetst.txt");
    // The %s is still in the path: the constructor joins only the directory, and the language is
    // filled in separately.
    EXPECT_EQ(std::string(withDir.cgHelpPath()), dir + "/%s/hvkhelp.txt");
    EXPECT_EQ(std::string(withDir.cgGettingStartedPath()), dir + "/%s/hvkgetst.txt");
    // A directory with a trailing slash must not lead to a double slash. The object already
    // exists, so cgReInitialize is called to take up the changed variable.
    setenv("HVK_DIR", (dir + "/").c_str(), 1);
    withDir.cgReInitialize();
    EXPECT_EQ(std::string(withDir.cgHelpPath()), dir + "/%s/hvkhelp.txt");
    unsetenv("HVK_DIR");
    DcgHelp plain("%s/hvkhelp.txt", "%s/hvkgetst.txt");
    EXPECT_STREQ(plain.cgHelpPath(), "/usr/holv/%s/hvkhelp.txt");
    // If the variable was unset at the start, the unsetenv above has already restored that state;
    // only a former value needs putting back.
    if (saved)
        setenv("HVK_DIR", keep.c_str(), 1);
}
}  // namespace
