// DcgBaseDataServer: the GUI's settings store of key=value lines, kept in ".holvrc".
#pragma once
#include <memory>
#include "client/comgui/shared/dcgtxtstore.h"

// A line holds at most this many characters: setString refuses key and value of 490 or more.
enum { DATA_SERVER_LINE_SIZE = 500, DATA_SERVER_MAX_TEXT = 489, DATA_SERVER_PATH_SIZE = 1023 + 9 };
#define DATA_SERVER_FILE ".holvrc"

class DcgBaseDataServer {
public:
    // With a name: the file's lines (loaded flag set when it had any); without one, an empty
    // store that saveAllData() never writes.
    explicit DcgBaseDataServer(const char *fileName = nullptr);
    // Does not save.
    ~DcgBaseDataServer();
    DcgBaseDataServer(const DcgBaseDataServer &) = delete;
    DcgBaseDataServer &operator=(const DcgBaseDataServer &) = delete;

    // The value text of the first line "key", blanks, "=" (the whole key: a longer key that
    // begins with this one is another setting); its line number into *index (-1 when absent).
    char *locateLine(const char *key, int *index);

    // Found: the decimal value (atoi) into *value, answer 1. Missing: 0, value untouched.
    int getInt(const char *key, int *value);
    // Missing: the default into *value, answer 0.
    int getInt(const char *key, int *value, int defaultValue);
    // Found: the value pulled into [minimum, maximum], answer 1; missing: the default (not
    // checked against the bounds), answer 0.
    int getInt(const char *key, int *value, int defaultValue, int minimum, int maximum);
    int getDouble(const char *key, double *value);
    // The value text into buffer, which holds DATA_SERVER_MAX_TEXT + 1 bytes; answers 1 when found.
    int getString(const char *key, char *buffer);
    // The same, cut to size - 1 bytes.
    int getString(const char *key, char *buffer, int size);

    // Form "key=value" and append it, or replace the key's first line when it differs (an equal
    // line changes nothing, the modified flag included). 1; 0 for a null key or value, and for a
    // line that would not fit (setString: key and value of 490 characters or more).
    int setInt(const char *key, int value);
    int setDouble(const char *key, double value);
    int setString(const char *key, const char *value);
    // Removes the key's line (modified when it was there); 1, 0 for a null key.
    int cgDeleteItem(const char *key);

    // Writes the store to its file when modified. A failed write keeps the modified flag and
    // logs the failure in the error log. 0, or -1 after a failed write.
    int saveAllData();
    int saveAllData(const char *fileName);

    // The settings file of the user: $HOME/.holvrc when HOME is 1 to 1022 bytes long, else
    // ".holvrc" in the current directory. out holds DATA_SERVER_PATH_SIZE bytes.
    static void cgSettingsPath(char *out);

    int isLoaded() const { return loaded; }
    int isModified() const { return modified; }
    const char *getFileName() const { return fileName.get(); }
    TextStoreClass *getStore() { return store.get(); }

private:
    int putLine(const char *key, const char *line);

    std::unique_ptr<TextStoreClass> store;
    int loaded = 0;
    int modified = 0;
    std::unique_ptr<char[]> fileName;
};
