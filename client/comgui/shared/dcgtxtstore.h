// TextLineClass and TextStoreClass: a list of text lines with file load and save, under the settings store and the trace console.
#pragma once

// One line; its text is a heap copy and never null.
class TextLineClass {
public:
    explicit TextLineClass(const char *text);
    ~TextLineClass();
    void setText(const char *text);
    char *text = nullptr;
    TextLineClass *next = nullptr;
};

// Lines read from a file: one stored line per read of at most this many bytes (a longer
// physical line becomes several), with its trailing CR and LF removed.
enum { TEXT_STORE_READ_SIZE = 490 };

class TextStoreClass {
public:
    TextStoreClass();
    // An empty store, then loadFromFile(fileName).
    explicit TextStoreClass(const char *fileName);
    ~TextStoreClass();
    TextStoreClass(const TextStoreClass &) = delete;
    TextStoreClass &operator=(const TextStoreClass &) = delete;

    // Replaces the lines by the file's; a null name or an unreadable file leaves the store empty.
    void loadFromFile(const char *fileName);
    // Writes every line and a new line through a temporary file and a rename (the file keeps its
    // mode, a new one gets 0600; mode >= 0 sets that mode). 0, or -1 when the name is null or the
    // file cannot be written (errno holds the reason).
    int saveToFile(const char *fileName, int mode = -1);

    void addLine(const char *text);
    // The text of line i (from 0), null outside the list.
    char *getLine(int i);
    // Outside the list these change nothing.
    void changeLine(int i, const char *text);
    void deleteLine(int i);
    // At position i; i equal to the number of lines appends.
    void insertLine(int i, const char *text);
    int getNumberOfLines() const { return count; }
    void deleteAllLines();
    void clearAccess();
    void setAccess(TextLineClass *line, int index);
    // Diagnostic listing on standard error.
    void print();

private:
    TextLineClass *lineAt(int i);

    TextLineClass *first = nullptr;
    TextLineClass *last = nullptr;
    TextLineClass *accessLine = nullptr; // the line last reached, for walks in ascending order
    int accessIndex = -1;                // -1: no cached line
    int count = 0;
};
