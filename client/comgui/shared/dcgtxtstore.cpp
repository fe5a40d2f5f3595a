// TextStoreClass: the lines in a singly linked list with a cache of the last line reached.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include "client/comgui/shared/dcgtxtstore.h"
#include "common/unx/psreplace.h"

// Keeps text lines as heap copies of their own, fills them from a file and writes them back in one
// replacement. Line numbers are resolved by walking the list from the last line reached or from
// the front, so an ascending walk costs one step per line. Each change to the chain of lines drops
// that remembered position, because a deleted line would leave it dangling and a shifted one would
// give it a wrong number.
static char *copyText(const char *text)
{
    size_t n = text ? strlen(text) : 0;
    char *p = new char[n + 1];
    // Skipped for null and empty input, so memcpy never gets a null source; both become an empty
    // string.
    if (n)
        memcpy(p, text, n);
    p[n] = '\0';
    return p;
}

TextLineClass::TextLineClass(const char *t) : text(copyText(t)) {}

TextLineClass::~TextLineClass() { delete[] text; }

void TextLineClass::setText(const char *t)
{
    // The copy is made before the old text goes, so the argument may point into this line's own
    // text, as a pointer from getLine does.
    char *copy = copyText(t);
    delete[] text;
    text = copy;
}

TextStoreClass::TextStoreClass() = default;

TextStoreClass::TextStoreClass(const char *fileName) : TextStoreClass() { loadFromFile(fileName); }

TextStoreClass::~TextStoreClass() { deleteAllLines(); }

void TextStoreClass::clearAccess()
{
    accessLine = nullptr;
    accessIndex = -1;
}

void TextStoreClass::setAccess(TextLineClass *line, int index)
{
    accessLine = line;
    accessIndex = line ? index : -1;
}

TextLineClass *TextStoreClass::lineAt(int i)
{
    if (i < 0 || i >= count)
        return nullptr;
    TextLineClass *l = first;
    int at = 0;
    if (accessLine && accessIndex >= 0 && accessIndex <= i) {
        l = accessLine;
        at = accessIndex;
    }
    for (; l && at < i; at++)
        l = l->next;
    setAccess(l, i);
    return l;
}

void TextStoreClass::loadFromFile(const char *fileName)
{
    deleteAllLines();
    if (!fileName)
        return;
    FILE *f = fopen(fileName, "r");
    if (!f)
        return;
    // fgets keeps one byte for the terminator, so a read yields at most 489 characters: a line of
    // 1000 characters is stored as 489, 489 and 22.
    char buffer[TEXT_STORE_READ_SIZE];
    while (fgets(buffer, sizeof buffer, f)) {
        size_t n = strlen(buffer);
        while (n > 0 && (buffer[n - 1] == '\n' || buffer[n - 1] == '\r'))
            buffer[--n] = '\0';
        addLine(buffer);
    }
    fclose(f);
}

int TextStoreClass::saveToFile(const char *fileName, int mode)
{
    if (!fileName) {
        errno = EINVAL;
        return -1;
    }
    std::string all;
    for (TextLineClass *l = first; l; l = l->next) {
        all += l->text;
        all += '\n';
    }
    int rc = psReplaceFile(fileName, all.data(), all.size(), mode < 0 ? PS_REPLACE_KEEP_MODE : mode);
    if (rc != 0) {
        errno = rc;
        return -1;
    }
    return 0;
}

void TextStoreClass::addLine(const char *text)
{
    TextLineClass *l = new TextLineClass(text);
    if (last)
        last->next = l;
    else
        first = l;
    last = l;
    count++;
    clearAccess();
}

char *TextStoreClass::getLine(int i)
{
    TextLineClass *l = lineAt(i);
    return l ? l->text : nullptr;
}

void TextStoreClass::changeLine(int i, const char *text)
{
    if (TextLineClass *l = lineAt(i))
        l->setText(text);
}

void TextStoreClass::deleteLine(int i)
{
    if (i < 0 || i >= count)
        return;
    // The range check above guarantees that line i - 1 and its successor exist, so gone is never
    // null here.
    TextLineClass *prev = i > 0 ? lineAt(i - 1) : nullptr;
    TextLineClass *gone = prev ? prev->next : first;
    if (prev)
        prev->next = gone->next;
    else
        first = gone->next;
    if (last == gone)
        last = prev;
    delete gone;
    count--;
    clearAccess();
}

void TextStoreClass::insertLine(int i, const char *text)
{
    if (i < 0 || i > count)
        return;
    // Appending is left to addLine, which moves last; further down, the new line always has a
    // successor and last stays as it is.
    if (i == count) {
        addLine(text);
        return;
    }
    TextLineClass *l = new TextLineClass(text);
    TextLineClass *prev = i > 0 ? lineAt(i - 1) : nullptr;
    l->next = prev ? prev->next : first;
    if (prev)
        prev->next = l;
    else
        first = l;
    count++;
    clearAccess();
}

void TextStoreClass::deleteAllLines()
{
    while (first) {
        TextLineClass *n = first->next;
        delete first;
        first = n;
    }
    last = nullptr;
    count = 0;
    clearAccess();
}

void TextStoreClass::print()
{
    fprintf(stderr, "Number of lines = %d\n", count);
    int i = 0;
    for (TextLineClass *l = first; l; l = l->next, i++) {
        if (l->text)
            fprintf(stderr, "%6d:<%s>\n", i, l->text);
        else
            fprintf(stderr, "%6d:(NULL)\n", i);
    }
}
