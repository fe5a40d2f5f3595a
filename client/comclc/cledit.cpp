// The line editor of LOOP mode: key actions on the line buffer, its screen drawing and the history of 20 lines.
#include "client/comclc/cledit.h"
#include <cstdio>
#include <cstring>
#include "client/comclc/clhook.h"
#include "client/comclc/clterm.h"
#include "common/mem/hvkem.h"
#include "common/unx/psraw.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "cledit.cpp";

static int openTerm(editor_t *ed)
{
    return psInitialize(&ed->term);
}

static void closeTerm(editor_t *ed)
{
    psCleanUp(&ed->term);
}

static int signalPending()
{
    return clHookInterrupted();
}

static edLine_t *newNode()
{
    edLine_t *n = (edLine_t *)HV_MALLOC(sizeof(edLine_t));
    if (n != nullptr)
        memset(n, 0, sizeof *n);
    return n;
}

int StartEditor(editor_t **edOut, int plainInput)
{
    *edOut = nullptr;
    editor_t *ed = (editor_t *)HV_MALLOC(sizeof(editor_t));
    if (ed == nullptr)
        return RC_NO_MEMORY;
    memset(ed, 0, sizeof *ed);
    ed->edOpenTerm = openTerm;
    ed->edCloseTerm = closeTerm;
    ed->edScreenSize = clUtGetScreenSize;
    ed->edSignalPending = signalPending;
    ed->first = ed->last = ed->cursor = newNode();
    if (ed->first == nullptr) {
        HV_FREE(ed);
        return RC_NO_MEMORY;
    }
    ed->limit = ED_HISTORY_LIMIT;
    ed->plainInput = plainInput;
    ed->out = stdout;
    *edOut = ed;
    return 0;
}

void DeleteFirst(editor_t *ed)
{
    edLine_t *n = ed->first;
    if (n == nullptr || n == ed->last)
        return;
    ed->first = n->next;
    ed->first->prev = nullptr;
    if (ed->cursor == n)
        ed->cursor = ed->last;
    if (n->text != nullptr)
        HV_FREE(n->text);
    HV_FREE(n);
    ed->count--;
}

void DeleteLinesInMemory(editor_t *ed)
{
    while (ed->first != nullptr && ed->first != ed->last)
        DeleteFirst(ed);
    ed->count = 0;
    ed->cursor = ed->last;
}

void EndEditor(editor_t **edp)
{
    editor_t *ed = *edp;
    if (ed == nullptr)
        return;
    if (ed->term != nullptr)
        ed->edCloseTerm(ed);
    DeleteLinesInMemory(ed);
    if (ed->last != nullptr)
        HV_FREE(ed->last);
    HV_FREE(ed);
    *edp = nullptr;
}

int EditIsPlain(const editor_t *ed)
{
    return ed == nullptr || ed->plainInput;
}

const char *EditHistoryLine(const editor_t *ed, int i)
{
    for (const edLine_t *n = ed->first; n != nullptr && n != ed->last; n = n->next, i--)
        if (i == 0)
            return n->text;
    return nullptr;
}

// ---- screen operations ----

static void bell(editor_t *ed)
{
    fputc(0x07, ed->out);
}

static int termFd(const editor_t *ed)
{
    return psRawFd(ed->term);
}

static void fwdChar(editor_t *ed, char c)
{
    MoveFwd(ed->out, (unsigned char)c, &ed->col, ed->cols, ed->promptCol, &ed->row, ed->promptCol);
}

void MoveBack(editor_t *ed)
{
    if (ed->pos <= 0)
        return;
    if (ed->row > 0 && ed->col == ed->promptCol) {
        psLineUp(ed->out, ed->cols, ed->buf, ed->pos, &ed->col, &ed->row, ed->promptCol,
                 ed->promptCol);
    } else {
        fputc('\b', ed->out);
        ed->col--;
    }
    ed->pos--;
}

void GoHome(editor_t *ed)
{
    while (ed->pos > 0)
        MoveBack(ed);
}

void GoToEnd(editor_t *ed)
{
    while (ed->pos < ed->len)
        fwdChar(ed, ed->buf[ed->pos++]);
}

void MoveBackToCurrPos(editor_t *ed, int from, int to)
{
    ed->pos = from;
    while (ed->pos > to)
        MoveBack(ed);
}

// The last row the line may use (rows are counted from the prompt's row).
static bool atBottom(const editor_t *ed)
{
    return ed->row >= ed->rows && ed->col >= ed->cols;
}

int PutTheRest(editor_t *ed, int from)
{
    ed->pos = from;
    while (ed->pos < ed->len) {
        if (atBottom(ed)) {
            bell(ed);
            return 1;
        }
        fwdChar(ed, ed->buf[ed->pos++]);
    }
    if (ed->len >= ed->size - 1) {
        bell(ed);
        return 1;
    }
    return 0;
}

void ClearTheRest(editor_t *ed, int oldLen)
{
    int here = ed->pos;
    int end = here;
    while (end < oldLen && !atBottom(ed)) {
        fwdChar(ed, ' ');
        end++;
    }
    // The blanks are not part of the line: walk back over them on screen only.
    int saveLen = ed->len;
    ed->len = end;
    MoveBackToCurrPos(ed, end, here);
    ed->len = saveLen;
}

// ---- key actions ----

static void moveRight(editor_t *ed, int n)
{
    while (n-- > 0 && ed->pos < ed->len)
        fwdChar(ed, ed->buf[ed->pos++]);
}

static void moveLeft(editor_t *ed, int n)
{
    while (n-- > 0 && ed->pos > 0)
        MoveBack(ed);
}

static void previousWord(editor_t *ed)
{
    while (ed->pos > 0 && ed->buf[ed->pos] != ' ')
        MoveBack(ed);
    while (ed->pos > 0 && ed->buf[ed->pos] == ' ')
        MoveBack(ed);
    while (ed->pos > 0 && ed->buf[ed->pos] != ' ')
        MoveBack(ed);
    if (ed->pos > 0)
        moveRight(ed, 1);
}

static void nextWord(editor_t *ed)
{
    if (ed->buf[ed->pos] == ' ')
        while (ed->pos < ed->len && ed->buf[ed->pos] == ' ')
            moveRight(ed, 1);
    while (ed->pos < ed->len && ed->buf[ed->pos] != ' ')
        moveRight(ed, 1);
    while (ed->pos < ed->len && ed->buf[ed->pos] == ' ')
        moveRight(ed, 1);
}

// Writes buf[from, to) from the cursor (at from), stopping at the screen's last row.
static void drawRange(editor_t *ed, int from, int to)
{
    ed->pos = from;
    while (ed->pos < to && !atBottom(ed))
        fwdChar(ed, ed->buf[ed->pos++]);
}

// Removes the character at the cursor and redraws the rest of the line over it; one blank more
// wipes the old last character off the screen.
static void closeGap(editor_t *ed)
{
    int at = ed->pos;
    memmove(ed->buf + at, ed->buf + at + 1, (size_t)(ed->len - at - 1));
    ed->len--;
    ed->buf[ed->len] = ' ';
    drawRange(ed, at, ed->len + 1);
    MoveBackToCurrPos(ed, ed->pos, at);
}

static void clearToEnd(editor_t *ed)
{
    int at = ed->pos;
    for (int i = at; i < ed->len; i++)
        ed->buf[i] = ' ';
    drawRange(ed, at, ed->len);
    MoveBackToCurrPos(ed, ed->pos, at);
    ed->len = at;
}

static void showStored(editor_t *ed, const char *text)
{
    int oldLen = ed->len;
    GoHome(ed);
    memset(ed->buf, ' ', (size_t)(ed->size - 1));
    int n = text != nullptr ? (int)strlen(text) : 0;
    if (n > ed->size - 1)
        n = ed->size - 1;
    if (n > 0)
        memcpy(ed->buf, text, (size_t)n);
    ed->len = n;
    int stopped = PutTheRest(ed, 0);
    ed->len = ed->pos;
    if (!stopped && ed->len < oldLen)
        ClearTheRest(ed, oldLen);
}

static bool lineWouldOverflow(const editor_t *ed)
{
    if (ed->len >= ed->size - 1)
        return true;
    int width = ed->cols - ed->promptCol + 1;
    if (width < 1)
        width = 1;
    // Rows the line needs once it is one character longer.
    return (ed->len + 1) / width > ed->rows;
}

static void typeChar(editor_t *ed, int key)
{
    bool atEnd = ed->pos >= ed->len;
    if ((atEnd || ed->insert) && lineWouldOverflow(ed)) {
        bell(ed);
        return;
    }
    char c = (char)key;
    if (!ed->insert || atEnd) {
        ed->buf[ed->pos] = c;
        fwdChar(ed, c);
        ed->pos++;
        if (ed->pos > ed->len)
            ed->len = ed->pos;
        return;
    }
    int at = ed->pos;
    memmove(ed->buf + at + 1, ed->buf + at, (size_t)(ed->len - at));
    ed->buf[at] = c;
    ed->len++;
    PutTheRest(ed, at);
    MoveBackToCurrPos(ed, ed->pos, at + 1);
}

// Acts on one key; 1 when the line is complete.
static int actOnKey(editor_t *ed, int key, int control, int fromTable)
{
    int fd = termFd(ed);
    switch (key) {
    case PS_KEY_CTRL_C:
        GoToEnd(ed);
        snprintf(ed->buf, (size_t)ed->size, "QUIT");
        ed->len = (int)strlen(ed->buf);
        return 1;
    case PS_KEY_BACKSPACE:
        if (ed->pos > 0) {
            MoveBack(ed);
            closeGap(ed);
        }
        return 0;
    case PS_KEY_TAB_RIGHT:
        moveRight(ed, ED_TAB_WIDTH);
        return 0;
    case PS_KEY_ENTER:
        return fromTable || control ? 1 : 0;
    default:
        break;
    }
    if (control) {
        switch (key) {
        case PS_KEY_CTRL_D: case PS_KEY_CTRL_DELETE:
            psScarf(fd);
            clearToEnd(ed);
            return 0;
        case PS_KEY_TAB_LEFT:
            moveLeft(ed, ED_TAB_WIDTH);
            return 0;
        case PS_KEY_CTRL_L: case PS_KEY_CTRL_LEFT:
            psScarf(fd);
            previousWord(ed);
            return 0;
        case PS_KEY_CTRL_R: case PS_KEY_CTRL_RIGHT:
            psScarf(fd);
            nextWord(ed);
            return 0;
        case PS_KEY_INSERT:
            psScarf(fd);
            ed->insert = !ed->insert;
            return 0;
        case PS_KEY_END:
            psScarf(fd);
            GoToEnd(ed);
            return 0;
        case PS_KEY_F3:
            GoToEnd(ed);
            ed->buf[0] = 0x1B;
            ed->len = 1;
            return 1;
        case PS_KEY_UP:
            if (ed->cursor != nullptr && ed->cursor->prev != nullptr) {
                ed->cursor = ed->cursor->prev;
                showStored(ed, ed->cursor->text);
            } else {
                bell(ed);
            }
            return 0;
        case PS_KEY_DOWN:
            if (ed->cursor != nullptr && ed->cursor->next != nullptr) {
                ed->cursor = ed->cursor->next;
                showStored(ed, ed->cursor->text);
            } else {
                bell(ed);
            }
            return 0;
        case PS_KEY_RIGHT:
            moveRight(ed, 1);
            return 0;
        case PS_KEY_LEFT:
            moveLeft(ed, 1);
            return 0;
        case PS_KEY_HOME:
            psScarf(fd);
            GoHome(ed);
            return 0;
        case PS_KEY_DELETE:
            psScarf(fd);
            if (ed->pos < ed->len)
                closeGap(ed);
            return 0;
        default:
            break;
        }
    }
    if (!fromTable && key >= 32 && key <= 168)
        typeChar(ed, key);
    return 0;
}

static void storeLine(editor_t *ed, const char *line)
{
    ed->cursor = ed->last;
    if (line[0] == '\0' || line[0] == 0x1B)
        return;
    const edLine_t *newest = ed->last->prev;
    if (newest != nullptr && newest->text != nullptr && strcmp(newest->text, line) == 0)
        return;
    char *copy = HV_STRDUP(line);
    edLine_t *node = copy != nullptr ? newNode() : nullptr;
    if (node == nullptr) {
        // No memory: the history starts afresh, the line itself is still returned.
        if (copy != nullptr)
            HV_FREE(copy);
        DeleteLinesInMemory(ed);
        return;
    }
    ed->last->text = copy;
    ed->last->next = node;
    node->prev = ed->last;
    ed->last = node;
    ed->cursor = node;
    ed->count++;
    while (ed->count > ed->limit)
        DeleteFirst(ed);
}

static char *plainLine(char *buffer, int size)
{
    return fgets(buffer, size, stdin);
}

char *Edit(editor_t *ed, char *buffer, int size, int promptColumn)
{
    if (size < 2)
        return nullptr;
    if (ed->plainInput)
        return plainLine(buffer, size);
    ed->edScreenSize(&ed->rows, &ed->cols);
    memset(buffer, ' ', (size_t)(size - 1));
    buffer[size - 1] = '\0';
    ed->buf = buffer;
    ed->size = size;
    ed->len = ed->pos = ed->row = 0;
    ed->promptCol = ed->col = promptColumn;
    ed->insert = 0;
    ed->prevKey = 0;

    int rc = ed->edOpenTerm(ed);
    if (rc == PS_RAW_STDIN_IS_FILE) {
        ed->plainInput = 1;
        return plainLine(buffer, size);
    }
    if (rc != 0) {
        TRACE(TR_GENERAL, "Edit: the terminal cannot be prepared (%d).\n", rc);
        return nullptr;
    }
    int fd = termFd(ed);
    bool ended = false;
    for (;;) {
        if (ed->prevKey == PS_KEY_ESC && psRemainingBytes(fd) == 0) {
            GoToEnd(ed);
            buffer[0] = 0x1B;
            ed->len = 1;
            break;
        }
        // A signal that came before the terminal's catcher was in place would not cut the
        // wait short: look for it between short waits.
        int key = psGetchWait(ed->term, 200);
        if (key == PS_GETCH_TIMEOUT) {
            if (ed->edSignalPending != nullptr && ed->edSignalPending()) {
                ended = true;
                break;
            }
            continue;
        }
        if (key < 0) {
            ended = true;
            break;
        }
        int control = 0, fromTable = 0;
        psPreDetermineControl(ed->term, key, &control);
        psRemapControlChar(&key, ed->prevKey, fd, ed->out, &fromTable, &control);
        ed->edScreenSize(&ed->rows, &ed->cols);
        int done = actOnKey(ed, key, control, fromTable);
        fflush(ed->out);
        ed->prevKey = key;
        psPostDetermineControl(&control, &fromTable);
        if (done)
            break;
    }
    if (!ended) {
        buffer[ed->len] = '\0';
        storeLine(ed, buffer);
    } else {
        ed->cursor = ed->last;
    }
    ed->edCloseTerm(ed);
    fputs("\n\r", ed->out);
    fflush(ed->out);
    (void)trSrcFile;
    return ended ? nullptr : buffer;
}
