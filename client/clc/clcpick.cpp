// The pick list of hvkc: the pick array, the answers that choose entries, the row formats and the screen.
#include "client/clc/clcpick.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "client/clc/clcdisp.h"
#include "client/clc/clcqryfmt.h"
#include "client/clc/clcutil.h"
#include "common/ba/restobj.h"
#include "common/ba/restrun.h"
#include "common/mem/hvkem.h"
#include "common/nls/nlmsg.h"
#include "common/unx/pkint64.h"
#include "common/ut/dates.h"
#include "common/ut/trace.h"

[[maybe_unused]] static const char trSrcFile[] = "clcpick.cpp";

// The one pick array of the process: hvkc shows one list at a time.
static restEntry_t **gPick = nullptr;
static int gPickCount = 0;

// Lines of a screen that are not entry rows: title, blank, header, dashes above; ruler, three
// help lines and the prompt below.
enum { PK_LINES_ABOVE = 4, PK_LINES_BELOW = 4, PK_ROW_PREFIX = 12, PK_HEADER_PREFIX = 10,
       PK_RULER_PREFIX = 8 };

void pkFreeEntries()
{
    if (gPick != nullptr)
        HV_FREE(gPick);
    gPick = nullptr;
    gPickCount = 0;
}

int pkEntryCount()
{
    return gPickCount;
}

restEntry_t *pkEntry(int number)
{
    if (gPick == nullptr || number < 1 || number > gPickCount)
        return nullptr;
    return gPick[number - 1];
}

int pkInitEntries(RestoreObj *ro)
{
    pkFreeEntries();
    rpSortUnique(ro);
    uint32 n = 0;
    for (uint32 i = 0; i < ro->numEntries; i++)
        for (restEntry_t *e = ro->entries[i]; e != nullptr; e = e->nextLink)
            n++;
    gPick = n > 0 ? static_cast<restEntry_t **>(HV_MALLOC((int32)(n * sizeof(restEntry_t *))))
                  : nullptr;
    if (gPick == nullptr) {
        printf("\nOut of memory PickList can't be allocated\n");
        rmDestroyMemPool(ro);
        return 0;
    }
    int k = 0;
    for (uint32 i = 0; i < ro->numEntries; i++)
        for (restEntry_t *e = ro->entries[i]; e != nullptr; e = e->nextLink) {
            // Not chosen until the user says so: the engine passes over entries marked done.
            e->done = 1;
            gPick[k++] = e;
        }
    gPickCount = k;
    return k;
}

void pkHighlightEntry(RestoreObj *ro, int number, int mode)
{
    (void)ro;
    restEntry_t *e = pkEntry(number);
    if (e == nullptr)
        return;
    switch (mode) {
    case PK_UNCHOOSE: e->done = 1; break;
    case PK_CHOOSE: e->done = 0; break;
    default: e->done = e->done ? 0 : 1; break;
    }
}

void pkApiSizeText(uint64 size, char *sizeText)
{
    // "API", nine blanks and the unit letter; the number ends just before the letter, over
    // the blanks and, when long, over "API".
    char text[PK_SIZE_TEXT_SIZE] = "API          ";
    const char *digits = "UNKNOWN";
    char number[I64_TEXT_SIZE];
    char letter = ' ';
    struct unit_t { uint64 above; uint64 divisor; char letter; };
    static const unit_t units[] = {
        {(uint64)1 << 56, 1000000000000ull, 'T'},
        {(uint64)1 << 46, 1000000000ull, 'G'},
        {(uint64)1 << 40, 1000000ull, 'M'},
        {99614720ull, 1000ull, 'K'},
    };
    // 0 and all ones: the API caller did not say how large the object is.
    if (size != 0 && size != ~(uint64)0) {
        uint64 shown = size;
        letter = 'B';
        for (const unit_t &u : units)
            if (size > u.above) {
                shown = size / u.divisor;
                letter = u.letter;
                break;
            }
        digits = I64toCh(shown, number, 10);
    }
    text[12] = letter;
    size_t len = strlen(digits);
    if (len > 12)
        len = 12;
    memcpy(text + 12 - len, digits + strlen(digits) - len, len);
    snprintf(sizeText, PK_SIZE_TEXT_SIZE, "%13s", text);
}

void ScaleFileSizeForPick(RestoreObj *ro, int index, char *sizeText)
{
    (void)ro;
    restEntry_t *e = pkEntry(index);
    pkApiSizeText(e != nullptr ? e->attrib.size : 0, sizeText);
}

int pkFormatEntry(RestoreObj *ro, restSpec_t *spec, int kind, char *line,
                  const char *fileSpaceName, int number)
{
    (void)spec;
    line[0] = '\0';
    restEntry_t *e = pkEntry(number);
    if (e == nullptr)
        return 0;
    char dateText[DATE_TEXT_SIZE] = "", timeText[DATE_TEXT_SIZE] = "";
    dateFmt(&e->attrib.date, dateText, timeText);
    char sizeText[PK_SIZE_TEXT_SIZE + I64_TEXT_SIZE];
    if (e->attrib.attrOrigin == CLC_ORIGIN_API)
        ScaleFileSizeForPick(ro, number, sizeText);
    else
        I64toCh(e->attrib.size, sizeText, 10);
    const char *fs = fileSpaceName != nullptr ? fileSpaceName : "";
    const char *path = e->path != nullptr ? e->path : "";
    const char *name = e->name != nullptr ? e->name : "";
    // The root file space is not shown twice in front of its paths.
    if (strcmp(fs, "/") == 0 && path[0] == '/')
        fs = "";
    if (kind == PK_KIND_RESTORE)
        snprintf(line, PK_LINE_SIZE, "%s %s %13s  %c   %s%s%s", dateText, timeText, sizeText,
                 e->active ? 'A' : 'I', fs, path, name);
    else
        snprintf(line, PK_LINE_SIZE, "%s %s %13s   %s%s%s", dateText, timeText, sizeText, fs,
                 path, name);
    return e->done ? 0 : 1;
}

void FitStringToScreenSize(char *out, const char *in, int offset, int width)
{
    if (out == nullptr)
        return;
    out[0] = '\0';
    if (in == nullptr)
        return;
    if (width < 0)
        width = 0;
    size_t len = strlen(in);
    if (offset < 0 || len < (size_t)offset) {
        snprintf(out, (size_t)width + 1, " ");
        return;
    }
    snprintf(out, (size_t)width + 1, "%.*s", width, in + offset);
}

// Text of a message without its line end.
static void msgText(unsigned msgNum, char *out, size_t size)
{
    clcMsgWord(msgNum, out, size);
}

static void printFitted(unsigned msgNum, int width)
{
    char text[NL_MSGTEXT_SIZE], fitted[NL_MSGTEXT_SIZE];
    msgText(msgNum, text, sizeof(text));
    FitStringToScreenSize(fitted, text, 0, width < (int)sizeof(fitted) - 1 ? width
                                                                           : (int)sizeof(fitted) - 1);
    printf("%s\n", fitted);
}

// The ruler: columns counted from 1 at the offset; a multiple of 10 shows its number.
static void printRuler(int columns, int offset)
{
    int width = columns - PK_RULER_PREFIX;
    if (width < 0)
        width = 0;
    char *ruler = static_cast<char *>(HV_MALLOC(width + 1));
    if (ruler == nullptr)
        return;
    int k = 0;
    while (k < width) {
        int column = offset + k + 1;
        if (column % 10 == 0) {
            char digits[16];
            int n = snprintf(digits, sizeof(digits), "%d", column);
            for (int d = 0; d < n && k < width; d++)
                ruler[k++] = digits[d];
        } else {
            ruler[k++] = '-';
        }
    }
    ruler[width] = '\0';
    printf("%*s%s\n", PK_RULER_PREFIX, "", ruler);
    HV_FREE(ruler);
}

int DisplayList(RestoreObj *ro, restSpec_t *spec, int kind, const char *fileSpaceName, int top,
                int lines, int columns, int offset)
{
    ClearScrn();
    unsigned title = kind == PK_KIND_RESTORE ? 11295 : kind == PK_KIND_RETRIEVE ? 11296 : 11297;
    printFitted(title, columns);
    printf("\n");

    static char text[PK_LINE_SIZE], fitted[PK_LINE_SIZE];
    msgText(kind == PK_KIND_RESTORE ? 11299 : 11298, text, sizeof(text));
    int width = columns - PK_HEADER_PREFIX;
    FitStringToScreenSize(fitted, text, offset, width > 0 ? width : 0);
    printf("     #    %s\n", fitted);
    printf("%*s", PK_RULER_PREFIX, "");
    for (int i = 0; i < columns - PK_RULER_PREFIX; i++)
        fputc('-', stdout);
    fputc('\n', stdout);

    int left = lines - PK_LINES_ABOVE;
    width = columns - PK_ROW_PREFIX;
    for (int number = top; left >= 5; number++) {
        int chosen = pkFormatEntry(ro, spec, kind, text, fileSpaceName, number);
        if (text[0] == '\0')
            break;
        FitStringToScreenSize(fitted, text, offset, width > 0 ? width : 0);
        printf("%c%5d. | %s\n", chosen ? 'x' : ' ', number, fitted);
        left--;
    }
    for (; left > PK_LINES_BELOW; left--)
        printf("        | \n");
    printRuler(columns, offset);
    printFitted(11300, columns);
    printFitted(11301, columns);
    printFitted(11302, columns);
    nlprintf(11303);
    fflush(stdout);
    return lines - PK_LINES_ABOVE - PK_LINES_BELOW;
}

void ProcessAnswer(RestoreObj *ro, const char *answer)
{
    if (answer == nullptr)
        return;
    static const char separators[] = " +-:,\t\n";
    size_t len = strlen(answer);
    char *copy = static_cast<char *>(HV_MALLOC((int32)len + 1));
    if (copy == nullptr)
        return;
    memcpy(copy, answer, len + 1);
    int start = -1, end = -1, mode = PK_CHOOSE;
    char *save = nullptr;
    for (char *tok = strtok_r(copy, separators, &save); tok != nullptr;
         tok = strtok_r(nullptr, separators, &save)) {
        // The character after the token where it stands in the answer, however many
        // separators came before it ("3:9+ 12:15+" is two ranges).
        size_t at = (size_t)(tok - copy) + strlen(tok);
        char c = at < len ? answer[at] : '\0';
        int v = atoi(tok);
        bool consumed = true, signedRange = false;
        if (c == ':') {
            start = v;
        } else if (c == '+' || c == '-') {
            mode = c == '+' ? PK_CHOOSE : PK_UNCHOOSE;
            if (start < 0)
                start = v;
            end = v;
            signedRange = true;
        } else {
            consumed = false;
        }
        if (consumed) {
            for (int k = start; k <= end; k++)
                pkHighlightEntry(ro, k, mode);
            // A finished range does not reach into the next one ("7+ 9+" chooses two entries).
            if (signedRange)
                start = end = -1;
        } else {
            pkHighlightEntry(ro, v, PK_TOGGLE);
        }
    }
    HV_FREE(copy);
}

// The number after a command letter: the first token after it, or dflt when there is none.
static int numberAfter(const char *answer, int dflt)
{
    char copy[PK_ANSWER_SIZE + 1];
    snprintf(copy, sizeof(copy), "%s", answer + 1);
    char *save = nullptr;
    char *tok = strtok_r(copy, " :,\t\n", &save);
    return tok != nullptr ? atoi(tok) : dflt;
}

static int clampShift(int offset)
{
    return offset < 0 ? 0 : offset > PK_SHIFT_MAX ? PK_SHIFT_MAX : offset;
}

int pkPickHandler(RestoreObj *ro, restSpec_t *spec, const char *fileSpaceName, int kind)
{
    int n = pkInitEntries(ro);
    if (n == 0)
        return 0;
    int top = 1, offset = 0, result = 0;
    for (;;) {
        int32 rows = 0, cols = 0;
        clcGetScreenSize(&rows, &cols);
        if (cols < PK_MIN_COLS || rows < PK_MIN_ROWS) {
            nlprintf(1828);
            break;
        }
        int page = DisplayList(ro, spec, kind, fileSpaceName, top, rows - 1, cols, offset);
        char answer[PK_ANSWER_SIZE + 1];
        if (ReadAnswer(answer, PK_ANSWER_SIZE) != 0)
            break;  // end of input: nothing confirmed
        char first = answer[0] >= 'a' && answer[0] <= 'z' ? (char)(answer[0] - 'a' + 'A')
                                                          : answer[0];
        if (first == 'C' || first == 'Q')
            break;
        if (first == 'O') {
            result = 1;
            break;
        }
        switch (first) {
        case 'T': top = 1; break;
        case 'B': if (top + page <= n) top = n - page + 1; break;
        case 'U': top = top - page < 1 ? 1 : top - page; break;
        case 'D': if (top + page <= n) top += page; break;
        case 'R': offset = clampShift(offset + numberAfter(answer, PK_SHIFT_STEP)); break;
        case 'L': offset = clampShift(offset - numberAfter(answer, PK_SHIFT_STEP)); break;
        case 'G': {
            int g = numberAfter(answer, 0);
            if (g >= 1 && g <= n)
                top = g;
            break;
        }
        case '+': for (int i = 1; i <= n; i++) pkHighlightEntry(ro, i, PK_CHOOSE); break;
        case '-': for (int i = 1; i <= n; i++) pkHighlightEntry(ro, i, PK_UNCHOOSE); break;
        default: ProcessAnswer(ro, answer); break;
        }
    }
    pkFreeEntries();
    return result;
}
