// optionFileClass and its two kinds: an option file held as a list of lines, the line that sets an option found, replaced, deleted or added, and the file rewritten safely.
#pragma once
#include <cstddef>
#include <cstdio>
#include "common/ut/hvtypes.h"

struct optionObject;

// One line of the file without its line end; a null text is a deleted line, skipped when
// searching and when writing.
struct optLineElement {
    optLineElement *next = nullptr;
    char *text = nullptr;
};

enum { OPTFILE_PATH_SIZE = 1280, OPTFILE_WORD_SIZE = 1024, OPTFILE_HEADER_SIZE = 256 };
// Files larger than this are not taken for an option file.
enum : size_t { OPTFILE_MAX_SIZE = 16u * 1024u * 1024u };

class optionFileClass {
public:
    explicit optionFileClass(optionObject *obj);
    virtual ~optionFileClass();
    optionFileClass(const optionFileClass &) = delete;
    optionFileClass &operator=(const optionFileClass &) = delete;

    // Opens the file with an fopen mode and keeps the stream; its path is remembered.
    virtual FILE *openFile(const char *mode) = 0;

    // Releases what is held, opens the file and reads it whole, line by line however long the
    // lines are. 1, or 0 (nothing held) when it cannot be opened or read or memory runs out.
    int getFile(const char *mode);
    // Writes the lines back when one of them changed since getFile (psRewriteFile: the file
    // keeps its owner, group and mode, a link stays a link); unchanged, nothing is written.
    // 1, or 0 with the file as it was. The list is kept.
    int setFile();
    void freeResources();
    int unGetFile()
    {
        freeResources();
        return 1;
    }
    int createFile() { return 0; }
    FILE *getFileP() { return stream; }
    // 1 with the path copied into out (size bytes), 0 when none is known.
    int getPathFileName(char *out, size_t size);
    // The walk stops at the end and at a deleted line.
    const char *getFirstString();
    const char *getNextString();
    int getStringCount() const { return lineCount; }
    // Whether a line was replaced, deleted or added since getFile.
    int isModified() const { return modified; }
    // The system's error number of the last failed setFile (0 when none).
    int lastSaveError() const { return saveError; }

    optLineElement *newElement(const char *text);
    // The LAST line in the whole file that sets option (an upper-case keyword or abbreviation);
    // *known becomes 1 when the keyword table has it.
    optLineElement *locateOption(const char *option, hvBool_t *known);
    const char *getOptionString(const char *option);
    // Sets, replaces or (line "NODENAME ") deletes the line of the option line's first word
    // names; a missing one is appended. The line is validated as for any client and file; a
    // line holding a line end is refused. 1, or 0 with the list unchanged.
    int setOptionString(const char *line);
    // Puts line in the place of *text, keeping the old indentation and trailing comment (one
    // blank before it). The new text is made before the old one goes: 0 leaves *text as it was.
    int replaceOptionString(char **text, const char *line);

    // Allocation of line texts (tests make it fail); null puts malloc back.
    static void ciSetAllocator(void *(*allocate)(size_t));

protected:
    // The first word of text (upper-cased when upper) into word (OPTFILE_WORD_SIZE bytes); the
    // cursor is left after it.
    static void firstWord(const char **cursor, char *word, bool upper);
    // The keyword row option names: keyword and minimum; false when unknown.
    static bool resolve(const char *option, const char **keyword, int *minimum);
    static bool lineMatches(const char *text, const char *keyword, int minimum);
    // Common checks of both setOptionString forms: the first word, known, validation.
    bool checkLine(const char *line, char *word);
    void append(optLineElement *e);
    static bool isDeleteLine(const char *line);
    char *copyText(const char *text);
    int openInto(FILE *f, const char *name);

    FILE *stream = nullptr;
    optLineElement *first = nullptr;
    optLineElement *last = nullptr;
    int lineCount = 0;
    char path[OPTFILE_PATH_SIZE] = {};
    optLineElement *cursor = nullptr;
    optionObject *obj = nullptr;
    int modified = 0;
    int saveError = 0;
};

class optionUserFileClass : public optionFileClass {
public:
    explicit optionUserFileClass(optionObject *o) : optionFileClass(o) {}
    ~optionUserFileClass() override { freeResources(); }
    FILE *openFile(const char *mode) override;
};

class optionSystemFileClass : public optionFileClass {
public:
    explicit optionSystemFileClass(optionObject *o) : optionFileClass(o) {}
    ~optionSystemFileClass() override { freeResources(); }
    FILE *openFile(const char *mode) override;
    // The FIRST stanza header ("SE" and longer abbreviations of SERVERNAME) naming server.
    optLineElement *locateServer(const char *server);
    // The LAST line inside server's stanza that sets option.
    optLineElement *locateOption(const char *server, const char *option, hvBool_t *known);
    const char *getOptionString(const char *server, const char *option);
    // As the user-file form, inside the stanza: a missing line goes right after the header, a
    // missing stanza is appended ("servername NAME" and an empty line).
    int setOptionString(const char *server, const char *line);

private:
    bool isHeader(const char *text);
};
