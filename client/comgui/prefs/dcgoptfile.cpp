// The option file editor: reading whole lines, finding an option's line (in the file or in a server's stanza), replacing it and writing the file back safely.
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include "client/comgui/prefs/dcgoptfile.h"
#include "common/opt/optkeyw.h"
#include "common/opt/optobj.h"
#include "common/opt/optsrc.h"
#include "common/unx/psrewrite.h"
#include "common/ut/vequtil.h"

namespace {
void *(*allocateText)(size_t) = std::malloc;
const char deleteNodeLine[] = "NODENAME ";
}  // namespace

void optionFileClass::ciSetAllocator(void *(*allocate)(size_t)) { allocateText = allocate ? allocate : std::malloc; }

optionFileClass::optionFileClass(optionObject *o) : obj(o) {}

optionFileClass::~optionFileClass() { freeResources(); }

char *optionFileClass::copyText(const char *text)
{
    size_t n = strlen(text);
    char *p = static_cast<char *>(allocateText(n + 1));
    if (p)
        memcpy(p, text, n + 1);
    return p;
}

optLineElement *optionFileClass::newElement(const char *text)
{
    void *block = std::malloc(sizeof(optLineElement));
    if (!block)
        return nullptr;
    optLineElement *e = new (block) optLineElement{};
    e->text = copyText(text ? text : "");
    if (!e->text) {
        std::free(e);
        return nullptr;
    }
    return e;
}

void optionFileClass::append(optLineElement *e)
{
    if (last)
        last->next = e;
    else
        first = e;
    last = e;
}

void optionFileClass::freeResources()
{
    if (stream)
        fclose(stream);
    stream = nullptr;
    for (optLineElement *e = first; e;) {
        optLineElement *next = e->next;
        std::free(e->text);
        std::free(e);
        e = next;
    }
    first = last = cursor = nullptr;
    lineCount = 0;
    modified = 0;
    memset(path, 0, sizeof path);
}

int optionFileClass::openInto(FILE *f, const char *name)
{
    if (name && name[0])
        snprintf(path, sizeof path, "%s", name);
    stream = f;
    return f != nullptr;
}

int optionFileClass::getFile(const char *mode)
{
    if (!obj || !mode)
        return 0;
    freeResources();
    if (!openFile(mode))
        return 0;
    std::string line;
    char piece[256];
    size_t total = 0;
    bool failed = false;
    // Pieces are joined up to the line end, so a line of any length comes back whole.
    while (!failed && fgets(piece, sizeof piece, stream)) {
        size_t n = strlen(piece);
        total += n;
        if (total > OPTFILE_MAX_SIZE) {
            failed = true;
            break;
        }
        line.append(piece, n);
        if (n == 0 || piece[n - 1] != '\n')
            continue;
        line.pop_back();
        optLineElement *e = newElement(line.c_str());
        if (!e) {
            failed = true;
            break;
        }
        append(e);
        lineCount++;
        line.clear();
    }
    if (!failed && ferror(stream))
        failed = true;
    if (!failed && !line.empty()) {
        // The last line had no line end.
        optLineElement *e = newElement(line.c_str());
        if (!e)
            failed = true;
        else {
            append(e);
            lineCount++;
        }
    }
    if (failed) {
        freeResources();
        return 0;
    }
    cursor = first;
    modified = 0;
    return 1;
}

int optionFileClass::setFile()
{
    saveError = 0;
    if (stream)
        fclose(stream);
    stream = nullptr;
    if (!modified)
        return 1;
    if (!path[0]) {
        saveError = EINVAL;
        return 0;
    }
    std::string all;
    for (optLineElement *e = first; e; e = e->next)
        if (e->text) {
            all += e->text;
            all += '\n';
        }
    int rc = psRewriteFile(path, all.data(), all.size());
    if (rc != 0) {
        saveError = rc;
        return 0;
    }
    modified = 0;
    return 1;
}

int optionFileClass::getPathFileName(char *out, size_t size)
{
    if (!path[0] || !out || size == 0)
        return 0;
    snprintf(out, size, "%s", path);
    return 1;
}

const char *optionFileClass::getFirstString()
{
    cursor = first;
    return cursor ? cursor->text : nullptr;
}

const char *optionFileClass::getNextString()
{
    if (!cursor || !cursor->text)
        return nullptr;
    cursor = cursor->next;
    return cursor ? cursor->text : nullptr;
}

void optionFileClass::firstWord(const char **cur, char *word, bool upper)
{
    memset(word, 0, OPTFILE_WORD_SIZE);
    char *p = const_cast<char *>(*cur);
    GetToken(&p, word, OPTFILE_WORD_SIZE);
    *cur = p;
    if (upper)
        StrUpper(word);
}

bool optionFileClass::resolve(const char *option, const char **keyword, int *minimum)
{
    if (!option || !option[0])
        return false;
    for (uint32 i = 0; i < optSharedOptionTableEntries; i++) {
        const optSharedTableEntry &row = optSharedOptionTable[i];
        if (row.id >= 999)
            break;
        if (Abbrev(option, row.keyword, row.minLen)) {
            *keyword = row.keyword;
            *minimum = row.minLen;
            return true;
        }
    }
    return false;
}

bool optionFileClass::lineMatches(const char *text, const char *keyword, int minimum)
{
    if (!text)
        return false;
    char word[OPTFILE_WORD_SIZE];
    firstWord(&text, word, true);
    if (!word[0] || word[0] == '*')
        return false;
    return Abbrev(word, keyword, minimum) != 0;
}

optLineElement *optionFileClass::locateOption(const char *option, hvBool_t *known)
{
    const char *keyword = nullptr;
    int minimum = 0;
    if (!resolve(option, &keyword, &minimum))
        return nullptr;
    if (known)
        *known = 1;
    optLineElement *found = nullptr;
    for (optLineElement *e = first; e; e = e->next)
        if (lineMatches(e->text, keyword, minimum))
            found = e;
    return found;
}

const char *optionFileClass::getOptionString(const char *option)
{
    hvBool_t known = 0;
    optLineElement *e = locateOption(option, &known);
    return e ? e->text : nullptr;
}

bool optionFileClass::isDeleteLine(const char *line) { return strcmp(line, deleteNodeLine) == 0; }

bool optionFileClass::checkLine(const char *line, char *word)
{
    if (!obj || !line || !line[0])
        return false;
    // A line end would write a further option line.
    if (strpbrk(line, "\r\n"))
        return false;
    const char *p = line;
    firstWord(&p, word, false);
    if (!word[0] || word[0] == '*')
        return false;
    const char *keyword = nullptr;
    int minimum = 0;
    if (!resolve(word, &keyword, &minimum))
        return false;
    if (isDeleteLine(line))
        return true;
    std::string copy(line);
    return obj->optValidateAnyOptionStr(obj, &copy[0], 0, 16) == 0;
}

int optionFileClass::replaceOptionString(char **text, const char *line)
{
    if (!text || !line)
        return 0;
    const char *old = *text ? *text : "";
    size_t indent = strspn(old, " \t");
    // The comment begins before the first word that starts with "*", with the blanks ahead of it.
    const char *comment = nullptr;
    const char *p = old;
    while (*p) {
        const char *before = p;
        char word[OPTFILE_WORD_SIZE];
        firstWord(&p, word, false);
        if (!word[0])
            break;
        if (word[0] == '*') {
            comment = before;
            break;
        }
    }
    if (isDeleteLine(line)) {
        std::free(*text);
        *text = nullptr;
        modified = 1;
        return 1;
    }
    std::string next(old, indent);
    next += line;
    if (comment) {
        next += ' ';
        next += comment;
    }
    if (*text && next == *text)
        return 1;
    char *made = copyText(next.c_str());
    if (!made)
        return 0;
    std::free(*text);
    *text = made;
    modified = 1;
    return 1;
}

int optionFileClass::setOptionString(const char *line)
{
    char word[OPTFILE_WORD_SIZE];
    if (!checkLine(line, word))
        return 0;
    hvBool_t known = 0;
    optLineElement *e = locateOption(word, &known);
    if (!known)
        return 0;
    if (e)
        return replaceOptionString(&e->text, line);
    if (isDeleteLine(line))
        return 1;
    optLineElement *added = newElement(line);
    if (!added)
        return 0;
    append(added);
    modified = 1;
    return 1;
}

FILE *optionUserFileClass::openFile(const char *mode)
{
    if (!obj || !obj->optOpenUserOptionFile)
        return nullptr;
    char name[OPTFILE_PATH_SIZE] = "";
    FILE *f = obj->optOpenUserOptionFile(obj, name, sizeof name, mode);
    openInto(f, name);
    return f;
}

FILE *optionSystemFileClass::openFile(const char *mode)
{
    if (!obj || !obj->optOpenSystemOptionFile)
        return nullptr;
    char name[OPTFILE_PATH_SIZE] = "";
    FILE *f = obj->optOpenSystemOptionFile(obj, name, sizeof name, mode);
    openInto(f, name);
    return f;
}

bool optionSystemFileClass::isHeader(const char *text)
{
    if (!text || !obj || !obj->shTab)
        return false;
    char word[OPTFILE_WORD_SIZE];
    firstWord(&text, word, true);
    return word[0] && word[0] != '*' && obj->shTab->optSTAbbrev(obj->shTab, word, OPT_SERVERNAME) != 0;
}

optLineElement *optionSystemFileClass::locateServer(const char *server)
{
    if (!server || !server[0])
        return nullptr;
    char wanted[256];
    snprintf(wanted, sizeof wanted, "%s", server);
    StrUpper(wanted);
    for (optLineElement *e = first; e; e = e->next) {
        if (!isHeader(e->text))
            continue;
        const char *p = e->text;
        char word[OPTFILE_WORD_SIZE];
        firstWord(&p, word, true);
        firstWord(&p, word, true);
        if (strcmp(word, wanted) == 0)
            return e;
    }
    return nullptr;
}

optLineElement *optionSystemFileClass::locateOption(const char *server, const char *option, hvBool_t *known)
{
    if (!server || !server[0] || !option || !option[0] || !known)
        return nullptr;
    const char *keyword = nullptr;
    int minimum = 0;
    if (!resolve(option, &keyword, &minimum))
        return nullptr;
    *known = 1;
    optLineElement *header = locateServer(server);
    if (!header)
        return nullptr;
    optLineElement *found = nullptr;
    for (optLineElement *e = header->next; e && !isHeader(e->text); e = e->next)
        if (lineMatches(e->text, keyword, minimum))
            found = e;
    return found;
}

const char *optionSystemFileClass::getOptionString(const char *server, const char *option)
{
    hvBool_t known = 0;
    optLineElement *e = locateOption(server, option, &known);
    return e ? e->text : nullptr;
}

int optionSystemFileClass::setOptionString(const char *server, const char *line)
{
    char word[OPTFILE_WORD_SIZE];
    if (!server || !server[0] || !checkLine(line, word))
        return 0;
    hvBool_t known = 0;
    optLineElement *e = locateOption(server, word, &known);
    if (!known)
        return 0;
    if (e)
        return replaceOptionString(&e->text, line);
    if (isDeleteLine(line))
        return 1;
    optLineElement *added = newElement(line);
    if (!added)
        return 0;
    optLineElement *header = locateServer(server);
    if (!header) {
        char text[OPTFILE_HEADER_SIZE];
        // The header keeps its line end, so an empty line follows it in the file.
        snprintf(text, sizeof text, "servername %.64s\n", server);
        header = newElement(text);
        if (!header) {
            std::free(added->text);
            std::free(added);
            return 0;
        }
        append(header);
    }
    added->next = header->next;
    header->next = added;
    if (last == header)
        last = added;
    modified = 1;
    return 1;
}
