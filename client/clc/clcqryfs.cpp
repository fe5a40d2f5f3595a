// QUERY FILESPACE and the numbered file-space table (also shown by DELETE FILESPACE).
#include "client/clc/clcqryfs.h"
#include <cstdio>
#include <cstring>
#include "client/clc/clcdisp.h"
#include "client/clc/clcqryfmt.h"
#include "client/clc/clcsrvtab.h"
#include "client/clc/clcutil.h"
#include "client/clc/hvkccb.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/fs/ctcorr.h"
#include "common/mem/hvkem.h"
#include "common/nls/nlmsg.h"
#include "common/opt/optobj.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Lists the file spaces of the session as a numbered table, paged to the screen. QueryFilespace
// obtains the table and its null-terminated index from clcFileSpaceIndex, passes both to
// PrintFilespaceTable and then frees the index. The printer formats one line per entry, cuts it at
// the screen width and counts the pieces, so the scroll prompt follows the rows really printed and
// not the number of entries.
static const char trSrcFile[] = "clcqryfs.cpp";

// Answers of the scroll prompt 11320.
enum { SCROLL_QUIT = 1, SCROLL_NO_MORE_PROMPTS = 2 };

static void headings()
{
    nlprintf(11002);
    nlprintf(11003);
}

// Rows the scroll prompt itself takes at this width.
static int promptRows(int cols)
{
    char text[NL_MSGTEXT_SIZE];
    nlsprintf(text, 11320);
    // Whole rows only, as the division drops the rest: 100 characters on 80 columns count as 1,
    // and 60 characters as 0.
    return (int)strlen(text) / (cols > 0 ? cols : 1);
}

int PrintFilespaceTable(CorrSTable *table, corrSInfo_t **index)
{
    if (index == nullptr)
        return RC_PATH_INVALID;
    clientOptions *o = optionObjectP->optGetOptionP(optionObjectP);
    int32 rows = 0, cols = 0;
    clcGetScreenSize(&rows, &cols);
    if (cols <= 0)
        cols = 79;
    int prompting = clcScrollPromptOn();
    // With 24 rows and a prompt shorter than the width, this gives 24 - 0 - 4 = 20 pieces between
    // prompts.
    int pageLimit = rows - promptRows(cols) - 4;
    int pieces = 0;
    char never[64];
    clcMsgWord(11040, never, sizeof(never));
    headings();
    static char line[CLC_QRY_LINE_SIZE];
    for (int i = 0; index[i] != nullptr; i++) {
        corrSInfo_t *e = index[i];
        nfDate done = table->ctGetBackCompleteDate(table, e);
        char dateText[DATE_TEXT_SIZE] = "", timeText[DATE_TEXT_SIZE] = "";
        nfDate none;
        dateSetMinusInfinite(&none);
        // A file space that never finished an incremental has no date to show.
        if (dateCmp(&done, &none) == 0)
            snprintf(dateText, sizeof(dateText), "%-10.10s", never);
        else
            dateFmt(&done, dateText, timeText);
        const char *type = table->ctGetFilespaceType(table, e);
        const char *name = table->ctGetFilespaceName(table, e);
        // The number shown is the array position plus one, so the order of index decides it.
        clcFsLine(line, sizeof(line), i + 1, dateText, timeText, type != nullptr ? type : "",
                  name != nullptr ? name : "");
        // Added before the length is taken below, so the longer line is still cut at the screen
        // width.
        if (Trace[TR_GENERAL] || Trace[TR_FILEOPS]) {
            size_t used = strlen(line);
            snprintf(line + used, sizeof(line) - used, " fsID: %d",
                     (int)table->ctGetfsID(table, e));
        }
        size_t len = strlen(line), at = 0;
        do {
            // Tested before a piece is printed, so no prompt follows the last one, but one may
            // fall in the middle of an entry. A scrolllines of 0 leaves pageLimit alone in force.
            if (prompting && o != nullptr &&
                ((o->scrolllines > 0 && pieces >= o->scrolllines) || pieces >= pageLimit)) {
                nlprintf(11320);
                int answer = CheckResp(11320);
                if (answer == SCROLL_QUIT)
                    return 0;
                if (answer == SCROLL_NO_MORE_PROMPTS) {
                    nlprintf(11322);
                    prompting = 0;
                }
                ClearScrn();
                headings();
                pieces = 0;
            }
            // A line of 170 characters on 80 columns goes out as pieces of 80, 80 and 10.
            size_t piece = len - at > (size_t)cols ? (size_t)cols : len - at;
            printf("%.*s\n", (int)piece, line + at);
            at += piece;
            pieces++;
        } while (at < len);
    }
    return 0;
}

int QueryFilespace()
{
    hvkcCB *cb = &hvkcCb;
    Sess_o *sess = cb->session;
    CorrSTable *table = nullptr;
    corrSInfo_t **index = nullptr;
    int count = 0;
    int rc = clcFileSpaceIndex(sess, &table, &index, &count);
    if (rc != 0 || index == nullptr)
        return rc;
    rc = PrintFilespaceTable(table, index);
    // The table itself is not freed here; HvcQueryTop calls clcReleaseServerTable once the
    // subcommand has returned.
    HV_FREE(index);
    return rc;
}
