// Paged output of the QUERY lists: lines cut to the screen width, the scroll prompt and the headings of each page.
#include "client/clc/clcdisp.h"
#include <cstdio>
#include <cstring>
#include "client/clc/clcutil.h"
#include "client/clc/hvkccb.h"
#include "common/nls/nlmsg.h"
#include "common/opt/optobj.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

[[maybe_unused]] static const char trSrcFile[] = "clcdisp.cpp";

// Answers of the scroll prompt 11320 in its answer-list order.
enum { SCROLL_QUIT = 1, SCROLL_NO_MORE_PROMPTS = 2 };

// The list being shown: no screen clear before its first page; no more headings once the
// user chose to go on without prompts.
static int gFirstPage = 1;
static int gNoPrompt = 0;

void HvcDisplayStart()
{
    gFirstPage = 1;
    gNoPrompt = 0;
}

static clientOptions *options()
{
    return optionObjectP != nullptr ? optionObjectP->optGetOptionP(optionObjectP) : nullptr;
}

int clcScrollPromptOn()
{
    clientOptions *o = options();
    // Output to a file or a pipe is never paged: nobody reads the prompt there.
    return o != nullptr && o->scrollprompt == bTrue && !hvkcCb.scrollPromptOff &&
           !hvkcCb.stdoutRedirected;
}

void clcMsgWord(unsigned msgNum, char *out, size_t size)
{
    char text[NL_MSGTEXT_SIZE];
    nlsprintf(text, msgNum);
    text[strcspn(text, "\n")] = '\0';
    snprintf(out, size, "%.*s", (int)(size - 1), text);
}

void clcPrintHeading()
{
    hvkcCB *cb = &hvkcCb;
    int sub = cb->subCommandId;
    switch (cb->commandId) {
    case CMD_QUERY:
        if (sub == QRY_BACKUP) {
            nlprintf(11017);
            nlprintf(11018);
        } else if (sub == QRY_ARCHIVE) {
            nlprintf(11015);
            nlprintf(11016);
        } else if (sub == QRY_ACCESS) {
            nlprintf(11009);
            nlprintf(11010);
        } else if (sub == QRY_RESTORE) {
            nlprintf(11560);
        }
        break;
    case CMD_DELETE:
        if (sub == DEL_ACCESS) {
            nlprintf(11011);
            nlprintf(11012);
        }
        break;
    case CMD_CANCEL: case CMD_RESTART:
        if (sub == SUB_RESTORE)
            nlprintf(11560);
        break;
    case CMD_RESTORE:
        nlprintf(11560);
        break;
    default:
        break;
    }
}

int CheckPrompt(int *lineCount, int *firstPage, int *noPrompt)
{
    clientOptions *o = options();
    if (!clcScrollPromptOn() || o->scrolllines <= 0 || *lineCount < o->scrolllines)
        return 0;
    *firstPage = 0;
    nlprintf(11320);
    int answer = CheckResp(11320);
    *lineCount = 0;
    if (answer == SCROLL_QUIT)
        return RC_USER_QUIT;
    if (answer == SCROLL_NO_MORE_PROMPTS) {
        nlprintf(11322);
        hvkcCb.scrollPromptOff = 1;
        *noPrompt = 1;
    }
    return 0;
}

int HvcDisplayResp(const char *text, int listKind, int *lineCount)
{
    if (text == nullptr || text[0] == '\0')
        return CLC_DISPLAY_EMPTY;
    int32 rows = 0, cols = 0;
    clcGetScreenSize(&rows, &cols);
    if (cols <= 0)
        cols = 79;
    char work[CLC_DISPLAY_MAX + 1];
    snprintf(work, sizeof(work), "%s", text);
    size_t len = strlen(work);
    while (len > 0 && (work[len - 1] == '\n' || work[len - 1] == ' '))
        work[--len] = '\0';
    TRACE(TR_GENERAL, "HvcDisplayResp: list %d, %u characters, line %d.\n", listKind,
          (unsigned)len, *lineCount);
    // An all-blank line still takes its row.
    size_t at = 0;
    do {
        if (CheckPrompt(lineCount, &gFirstPage, &gNoPrompt) == RC_USER_QUIT)
            return RC_USER_QUIT;
        if (*lineCount == 0 && !gNoPrompt) {
            if (!gFirstPage)
                ClearScrn();
            gFirstPage = 0;
            clcPrintHeading();
        }
        size_t piece = len - at > (size_t)cols ? (size_t)cols : len - at;
        printf("%.*s\n", (int)piece, work + at);
        at += piece;
        (*lineCount)++;
    } while (at < len);
    return 0;
}
