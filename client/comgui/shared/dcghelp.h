// DcgHelp: the help interface, its volume paths and the language directory of the help volumes.
#pragma once

// Entry ids of the standard help pulldown.
enum {
    HELP_MENU_INDEX = 512, HELP_MENU_WINDOW = 513, HELP_MENU_ITEM = 514, HELP_MENU_ON_HELP = 515,
    HELP_MENU_GETTING_STARTED = 516, HELP_MENU_BOOKS = 517, HELP_MENU_ABOUT = 518
};

enum { HELP_PATTERN_SIZE = 256, HELP_PATH_SIZE = 1280, HELP_LANG_SIZE = 64 };

// The home topic of a volume and the volume of help on help.
#define HELP_HOME_TOPIC "_hometopic"
#define HELP_ON_HELP_VOLUME "Help4Help"
#define HELP_DEFAULT_DIR "/usr/holv"
#define HELP_DEFAULT_LANG "en_US"

class DcgHelp {
public:
    // Keeps the patterns ("%s/hvkhelp.txt": %s takes the language directory) and computes the paths.
    DcgHelp(const char *volumePattern, const char *gettingStartedPattern);
    virtual ~DcgHelp() = default;

    virtual void cgDisplayHelpSection(const char *location) { (void)location; }
    virtual void cgDisplayHelpSection(unsigned short id) { (void)id; }
    virtual void cgDisplayHelp(const char *location) { (void)location; }
    virtual void cgDisplayHelp(unsigned short id) { (void)id; }
    virtual void cgDisplayHelpOnHelp() {}
    virtual void cgDisplayHelpOnItem(void *widget) { (void)widget; }
    virtual void cgDisplayHelpPickItem(void *widget) { (void)widget; }
    // Recomputes the paths (after the options are read).
    virtual void cgReInitialize() { cgUpdateVolumePath(); }
    virtual void cgQuitHelp() {}
    virtual void cgDisplayGettingStarted() {}

    // Directory: the options' installation directory, else HVK_DIR, else /usr/holv, with a final
    // "/"; each path is the directory and its pattern.
    void cgUpdateVolumePath();
    const char *cgHelpPath() const { return helpPath; }
    const char *cgGettingStartedPath() const { return gettingStartedPath; }

    // The language directory for a message locale: none gives "en_US"; the part from "." on is
    // cut; a two-letter name is widened ("de" to "de_DE").
    static void cgLanguageDirectory(const char *locale, char *out, int size);
    // The pattern formatted with the language directory, or with "en_US" when no such file
    // exists; into out (HELP_PATH_SIZE bytes).
    static void cgLocateVolume(const char *pathPattern, const char *language, char *out);

protected:
    char volumePattern[HELP_PATTERN_SIZE] = {};
    char gettingStartedPattern[HELP_PATTERN_SIZE] = {};
    char helpPath[HELP_PATH_SIZE] = {};
    char gettingStartedPath[HELP_PATH_SIZE] = {};
};
