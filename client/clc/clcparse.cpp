// Turns one command line of hvkc into the control block: command, subcommand, operands, options.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "client/clc/clcparse.h"
#include "client/comclc/cledit.h"
#include "client/clc/clctabs.h"
#include "client/clc/clcutil.h"
#include "client/clc/hvkccb.h"
#include "common/filem/fmprescan.h"
#include "common/mem/hvkem.h"
#include "common/nls/nlmsg.h"
#include "common/opt/optids.h"
#include "common/opt/optkeyw.h"
#include "common/opt/optobj.h"
#include "common/opt/opttable.h"
#include "common/unx/psterm.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"
#include "common/ut/vequtil.h"

// Takes a command line from the program's arguments, a terminal, standard input or a macro file,
// and breaks it into tokens that fill hvkcCb. clcParseCmdLine clears the fields of the last
// command, obtains the line through argSetup or remakeCmdLine, and then handles command,
// subcommand, options and operands in one loop. The command tables decide which abbreviations and
// options are accepted; options without a field in the control block go to the option object.
// Operands are not copied: they point into commandLine, which is cut up in place, so they last
// only until that line is overwritten.
static const char trSrcFile[] = "clcparse.cpp";

// Set once the joined arguments did not fit the command-line text: that line is refused.
static int gLineTooLong = 0;
// ARCHMC of the current command, upper-cased; freed at the start of every parse.
static char *gArchMc = nullptr;

// Null when the current command had no ARCHMC. The string stays owned here and is freed by the
// next parse or by a second ARCHMC, so a caller must not keep or free it.
const char *clcArchMc()
{
    return gArchMc;
}

static bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Appends text to the line (size bytes); 1 when it does not fit.
static int appendText(char *line, size_t size, const char *text, size_t n)
{
    size_t len = strlen(line);
    // The 1 is for the terminator: in 10 bytes holding 6 characters, 3 more fit and 4 do not. Text
    // that does not fit is left out whole and the line stays as it was.
    if (len + n + 1 > size)
        return 1;
    memcpy(line + len, text, n);
    line[len + n] = '\0';
    return 0;
}

// Whether the words name SET PASSWORD (the command and its subcommand, abbreviated as typed).
static bool namesSetPassword(const char *command, const char *subcommand)
{
    int row = -1, rows = 0;
    // Uses the parser's own lookup, so any abbreviation the parser accepts for SET PASSWORD is
    // recognised here too.
    if (ParseCommand(command, &row) != CMD_SET)
        return false;
    const clcCmdRow_t *table = clcSubTable(CMD_SET, &rows);
    return table != nullptr && ParseSubCommand(subcommand, table, rows, &row) == SET_PASSWORD;
}

// The operands of SET PASSWORD are the old and the new password: like a -password= value they
// leave the process's argument list once they are in the line.
static void wipeSetPasswordOperands(int argc, char **argv)
{
    // argv[0] is the program, argv[1] and argv[2] are the command words, so the first password can
    // only be argv[3].
    if (argc < 4 || argv[1] == nullptr || argv[2] == nullptr || !namesSetPassword(argv[1], argv[2]))
        return;
    for (int i = 3; i < argc && argv[i] != nullptr; i++)
        if (argv[i][0] != '-')
            memset(argv[i], 0, strlen(argv[i]));
}

// The index counts as in cb->operands, where 0 is the subcommand word; the old and the new
// password start at 1.
int clcOperandIsSecret(const hvkcCB *cb, int32 index)
{
    return cb->commandId == CMD_SET && cb->subCommandId == SET_PASSWORD && index >= 1;
}

// Appends argv[1] and onwards to text, which must already be a terminated string. The shell has
// removed the user's quotes, so an argument with blanks gets new ones; otherwise the tokenizer
// would split it. Words are separated by one blank.
int remakeCmdLineChecked(int argc, char *text, char **argv)
{
    // A failed append does not end the loop: later arguments are still visited, so that a password
    // among them is wiped as well. The line may then have gaps, and the caller must refuse it.
    int tooLong = 0;
    for (int i = 1; i < argc && argv[i] != nullptr; i++) {
        char *arg = argv[i];
        char *eq = (arg[0] == '-') ? strchr(arg, '=') : nullptr;
        bool blank = strpbrk(arg, " \t") != nullptr;
        if (!blank) {
            tooLong |= appendText(text, CLC_LINE_SIZE, arg, strlen(arg));
        } else if (eq != nullptr) {
            // Only the value is quoted, because a token that begins with a quote is taken as an
            // operand and not as an option: -description=my files becomes -description="my files".
            tooLong |= appendText(text, CLC_LINE_SIZE, arg, (size_t)(eq - arg) + 1);
            tooLong |= appendText(text, CLC_LINE_SIZE, "\"", 1);
            tooLong |= appendText(text, CLC_LINE_SIZE, eq + 1, strlen(eq + 1));
            tooLong |= appendText(text, CLC_LINE_SIZE, "\"", 1);
        } else {
            tooLong |= appendText(text, CLC_LINE_SIZE, "\"", 1);
            tooLong |= appendText(text, CLC_LINE_SIZE, arg, strlen(arg));
            tooLong |= appendText(text, CLC_LINE_SIZE, "\"", 1);
        }
        tooLong |= appendText(text, CLC_LINE_SIZE, " ", 1);
        if (eq != nullptr) {
            char name[16];
            // Length of the name without the dash and the "=": for -password=abc the "=" is at 9
            // and n is 8. An empty name, or one too long for the buffer, is not compared.
            size_t n = (size_t)(eq - arg) - 1;
            if (n > 0 && n < sizeof(name)) {
                memcpy(name, arg + 1, n);
                name[n] = '\0';
                StrUpper(name);
                // The password leaves the process's argument list once it is in the line.
                if (Abbrev(name, "PASSWORD", 3))
                    memset(eq + 1, 0, strlen(eq + 1));
            }
        }
    }
    // Has to come after the loop, since the wiped operands can no longer be copied from argv. For
    // the same reason the line is not built a second time once commandLine is filled.
    wipeSetPasswordOperands(argc, argv);
    return tooLong;
}

void remakeCmdLine(int argc, char *text, char **argv)
{
    // Kept in a flag because a later clcParseCmdLine finds commandLine already filled and does not
    // join the arguments again, yet still has to refuse the line.
    if (remakeCmdLineChecked(argc, text, argv) != 0)
        gLineTooLong = 1;
}

// Compares an upper-cased copy, so case does not matter and the word itself is unchanged. The
// first matching row wins, which makes the order of cmdTable count when an abbreviation fits two
// commands.
int32 ParseCommand(const char *word, int *row)
{
    *row = -1;
    if (word == nullptr || word[0] == '\0')
        return 0;
    // Recognised by its first character before the table is searched, so *row stays -1 and the
    // caller must not use it as an index.
    if (word[0] == 27)
        return CMD_ESCAPE;
    char up[32];
    if (strlen(word) >= sizeof(up))
        return 0;
    strcpy(up, word);
    StrUpper(up);
    for (int i = 0; i < cmdTableRows; i++) {
        if (!Abbrev(up, cmdTable[i].keyword, cmdTable[i].minLen))
            continue;
        // While a command is being dispatched, SCHEDULE counts as an unknown word and so cannot be
        // started from within it.
        if (cmdTable[i].id == CMD_SCHEDULE && hvkcCb.inDispatch)
            return 0;
        *row = i;
        return cmdTable[i].id;
    }
    return 0;
}

// Works like ParseCommand on the table given. The caller keeps *row as well as the id, because the
// row holds the options this subcommand allows.
int32 ParseSubCommand(const char *word, const clcCmdRow_t *table, int rows, int *row)
{
    *row = -1;
    char up[32];
    if (word == nullptr || strlen(word) >= sizeof(up))
        return 0;
    strcpy(up, word);
    StrUpper(up);
    for (int i = 0; i < rows; i++) {
        if (Abbrev(up, table[i].keyword, table[i].minLen)) {
            *row = i;
            return table[i].id;
        }
    }
    return 0;
}

// Gives 0 with a line in buffer, 1 when there is nothing to run (a blank or overlong line), and -1
// when a macro file has ended. The end of standard input goes to clcCleanUpAndExit instead.
int argSetup(char *buffer)
{
    hvkcCB *cb = &hvkcCb;
    int promptColumn = 0;
    if (cb->macroDepth == 0 && psIsTerminal(0)) {
        promptColumn = nlprintf(11001);
        fflush(stdout);
    }
    FILE *in = cb->macroDepth > 0 ? cb->macroFiles[cb->macroDepth - 1] : stdin;
    // A terminal's lines come through the line editor (its lines never exceed the buffer).
    editor_t *ed = (editor_t *)cb->editor;
    bool edited = cb->macroDepth == 0 && psIsTerminal(0) && !EditIsPlain(ed);
    for (;;) {
        // A signal that came while the prompt was being shown must not wait for a line.
        clcCheckInterrupt();
        // Cleared before each read so that the EINTR test below speaks of this read and not of an
        // older failure.
        errno = 0;
        if (edited) {
            if (Edit(ed, buffer, CLC_LINE_SIZE, promptColumn) != nullptr)
                break;
            clcCheckInterrupt();
            // Asked again because a retry after an interrupted read may have to use fgets if the
            // editor has become plain.
            edited = !EditIsPlain(ed);
        } else if (fgets(buffer, CLC_LINE_SIZE, in) != nullptr) {
            break;
        }
        clcCheckInterrupt();
        // An interrupted read is not the end of input. The error mark must be cleared before the
        // retry, or ferror would still report it after the next read.
        if (ferror(in) && errno == EINTR) {
            clearerr(in);
            continue;
        }
        // Pops the finished macro and makes the enclosing one, or standard input, the source
        // again. With depth 2, slot 1 is closed and slot 0 is read next.
        if (cb->macroDepth > 0) {
            fclose(in);
            cb->macroFiles[--cb->macroDepth] = nullptr;
            cb->inputStream = cb->macroDepth > 0 ? cb->macroFiles[cb->macroDepth - 1] : stdin;
            return -1;
        }
        if (!clUtIsStdinRedirected())
            nlprintf(1116);
        clcCleanUpAndExit(0);
    }
    size_t len = strlen(buffer);
    if (!edited && len > 0 && buffer[len - 1] != '\n' && len == CLC_LINE_SIZE - 1) {
        // A line longer than the buffer is refused whole, not cut.
        int c;
        // The rest of the line is read away, or it would be taken as the next command.
        while ((c = fgetc(in)) != EOF && c != '\n') {
        }
        nlfprintf(stderr, 11554, CLC_LINE_SIZE - 1);
        return 1;
    }
    // The echo comes before the newline is removed, so the text brings its own line end. The
    // verbose flag is the one set when an earlier line was parsed.
    if (cb->macroDepth > 0 && cb->verbose)
        fputs(buffer, stdout);
    if (len > 0 && buffer[len - 1] == '\n')
        buffer[--len] = '\0';
    char *p = buffer;
    while (*p != '\0' && isBlank(*p))
        p++;
    if (*p == '\0')
        return 1;
    // The areas overlap, hence memmove; the extra 1 moves the terminator along.
    memmove(buffer, p, strlen(p) + 1);
    return 0;
}

static void resetCommandFields(hvkcCB *cb)
{
    cb->commandId = 0;
    cb->subCommandId = 0;
    cb->inactive = cb->dirsOnly = cb->filesOnly = cb->latest = cb->pick = cb->restart = 0;
    cb->detail = 0;
    cb->fromDateGiven = cb->toDateGiven = cb->pitDateGiven = 0;
    cb->ifNewer = cb->deleteFiles = cb->incrByDate = cb->volInformation = cb->noPrompt = 0;
    // The same letter that -ALL sets, so a command without -ALL, -ON or -OFF behaves as if -ALL
    // had been given.
    cb->accessLetter = 'g';
    // Only the times get defaults: a range runs from 00:00:00 to 23:59:59, so dates without times
    // cover whole days. Whether a date itself is valid is told by the Given flags cleared above.
    cb->fromDate.hour = cb->fromDate.min = cb->fromDate.sec = 0;
    cb->toDate.hour = 23;
    cb->toDate.min = cb->toDate.sec = 59;
    cb->pitDate.hour = 23;
    cb->pitDate.min = cb->pitDate.sec = 59;
    // The value preservePathValue gives for PARTIAL and SUBTREE.
    cb->preservePath = 1;
    cb->fromNode[0] = '\0';
    cb->fromOwner[0] = '\0';
    if (gArchMc != nullptr) {
        HV_FREE(gArchMc);
        gArchMc = nullptr;
    }
}

// The operand count a command allows: -1 for none at all (1038), else the limit n must stay under.
static int operandLimit(const hvkcCB *cb)
{
    // The subcommand word counts as operand 0 where there is one: DELETE ARCHIVE with limit 2
    // takes one more operand, and SET PASSWORD with limit 4 takes three. MACRO has no such word,
    // so its limit of 1 is the file name.
    switch (cb->commandId) {
    case CMD_HELP:
    case CMD_LOOP:
        return -1;
    case CMD_SCHEDULE:
    case CMD_MACRO:
        return 1;
    case CMD_RESTORE:
    case CMD_RETRIEVE:
        return 2;
    case CMD_QUERY:
        switch (cb->subCommandId) {
        case QRY_ACCESS: case QRY_FILESPACE: case QRY_MGMTCLASS: case QRY_OPTIONS:
        case QRY_SCHEDULE: case QRY_TRACESTATUS: case QRY_RESTORE:
            return -1;
        default:
            return 2;
        }
    case CMD_DELETE:
        return cb->subCommandId == DEL_ARCHIVE ? 2 : -1;
    case CMD_SET:
        return cb->subCommandId == SET_ACCESS ? 6 : 4;
    case CMD_CANCEL:
    case CMD_RESTART:
        return -1;
    default:
        return 20;
    }
}

// The 1107 text of a token: a PASSWORD value is never shown.
static void reportBadOption(const char *token, uint16 id)
{
    char shown[CLC_LINE_SIZE + 1];
    size_t n = strcspn(token, " \t");
    if (n > CLC_LINE_SIZE)
        n = CLC_LINE_SIZE;
    memcpy(shown, token, n);
    shown[n] = '\0';
    // Cut after the "=", so -password=abc is reported as -password= only.
    if (id == OPT_PASSWORD) {
        char *eq = strchr(shown, '=');
        if (eq != nullptr)
            eq[1] = '\0';
    }
    nlfprintf(stderr, 1107, shown);
}

// Value of PRESERVEPATH, or -1 for a word it does not know.
static int preservePathValue(char *value)
{
    // Upper-cases the caller's text in place. NONE may be cut to one letter, so "no" gives 0,
    // while NOBASE has to be written out; "al" is too short for ALL and gives -1.
    StrUpper(value);
    if (Abbrev(value, "COMPLETE", 1) || Abbrev(value, "ALL", 3))
        return 2;
    if (Abbrev(value, "PARTIAL", 1) || Abbrev(value, "SUBTREE", 3))
        return 1;
    if (Abbrev(value, "NONE", 1) || Abbrev(value, "FLATTEN", 4))
        return 0;
    if (Abbrev(value, "NOBASE", 6))
        return 3;
    return -1;
}

// Null means the option is not a plain switch, and parseOption goes on to treat its value.
static int32 *flagOf(hvkcCB *cb, uint16 id)
{
    switch (id) {
    case OPT_DELETEFILES: return &cb->deleteFiles;
    case OPT_DETAIL: return &cb->detail;
    case OPT_DIRSONLY: return &cb->dirsOnly;
    case OPT_FILESONLY: return &cb->filesOnly;
    case OPT_IFNEWER: return &cb->ifNewer;
    case OPT_INACTIVE: return &cb->inactive;
    case OPT_INCRBYDATE: return &cb->incrByDate;
    case OPT_LATEST: return &cb->latest;
    case OPT_NOPROMPT: return &cb->noPrompt;
    case OPT_PICK: return &cb->pick;
    case OPT_VOLINFORMATION: return &cb->volInformation;
    default: return nullptr;
    }
}

// One option token (already read into token; the cursor stands after it). 0 or the result.
static int parseOption(hvkcCB *cb, const clcCmdRow_t *cmdRow, const clcCmdRow_t *subRow,
                       char *token, char *rawStart, char **cursor)
{
    static char value[CLC_LINE_SIZE + 1];
    char name[CLC_LINE_SIZE + 1];
    // The buffer is static and still holds the previous option's value, so it is emptied for
    // options that have none.
    value[0] = '\0';
    char *eq = strchr(token, '=');
    if (eq != nullptr) {
        size_t nameLen = (size_t)(eq - token);
        memcpy(name, token + 1, nameLen - 1);
        name[nameLen - 1] = '\0';
        // The value is read again from the line itself, so that a quoted value with blanks comes
        // through whole. In -pick=x the "=" is at 5: the name is the 4 characters after the dash
        // and the value starts at rawStart + 6.
        char *vcur = rawStart + nameLen + 1;
        // A blank or the line's end right after "=" leaves the value empty; the next word is not
        // taken for it.
        if (*vcur != '\0' && !isBlank(*vcur)) {
            if (GetQuotedToken(&vcur, value, sizeof(value)) == RC_QUOTE_OPEN) {
                nlfprintf(stderr, 1125, token);
                return RC_QUOTE_OPEN;
            }
        }
        *cursor = vcur;
    } else {
        snprintf(name, sizeof(name), "%s", token + 1);
    }
    StrUpper(name);
    uint16 id = optGetOptionId(name);
    if (Trace[TR_GENERAL]) {
        const char *shown = value[0] == '\0' ? "No value supplied" : value;
        if (id == OPT_PASSWORD && value[0] != '\0')
            shown = "****";
        // A password value stays out of the trace: the token is shown up to its "=".
        std::string t = token;
        if (id == OPT_PASSWORD && eq != nullptr)
            t.resize((size_t)(eq - token) + 1);
        TRACE(TR_GENERAL, "Argument is: '%s', value: '%s'\n", t.c_str(), shown);
    }
    if (id == OPT_LASTENTRY || id == OPT_LANGUAGE) {
        reportBadOption(token, id);
        return RC_OPT_ERROR;
    }
    // In loop mode the options that choose the node, the server or the connection are refused,
    // with their own message, before the allowed lists are looked at.
    if (cb->loopFlag && (id == OPT_MACHINENAME || id == OPT_NODENAME || id == OPT_SERVERNAME ||
                         id == OPT_TCPPORT || id == OPT_TCPSERVERADDRESS || id == OPT_COMMMETHOD)) {
        nlfprintf(stderr, 1808, token);
        return RC_OPT_ERROR;
    }
    // A subcommand's list replaces that of its command and is not added to it; the options in
    // commonOpts pass in either case.
    const clcCmdRow_t *row = subRow != nullptr ? subRow : cmdRow;
    if (!clcOptInList(commonOpts, id) && !clcOptInList(row->allowed, id)) {
        nlfprintf(stderr, 1108, token, cmdRow->keyword);
        return row->allowed == nullptr ? (int)RC_OPT_ERROR : -1;
    }
    // A switch is set to 1 even if a value was written after it; the value is ignored.
    int32 *flag = flagOf(cb, id);
    if (flag != nullptr) {
        *flag = 1;
        return 0;
    }
    switch (id) {
    case OPT_ALL: cb->accessLetter = 'g'; return 0;
    case OPT_ON: cb->accessLetter = 'e'; return 0;
    case OPT_OFF: cb->accessLetter = 'f'; return 0;
    case OPT_OPTFILE: case OPT_PRESCHEDULECMD: case OPT_PRENSCHEDULECMD:
    case OPT_POSTSCHEDULECMD: case OPT_POSTNSCHEDULECMD:
        return 0;
    case OPT_NOTRACE: trReset(); return 0;
    case OPT_ARCHMC:
        if (value[0] == '\0') {
            nlfprintf(stderr, 1107, value);
            return -1;
        }
        // When ARCHMC is given twice the last one wins, and the earlier copy must be freed first.
        if (gArchMc != nullptr)
            HV_FREE(gArchMc);
        gArchMc = HV_STRDUP(value);
        if (gArchMc == nullptr) {
            nlfprintf(stderr, 1085);
            return -1;
        }
        StrUpper(gArchMc);
        return 0;
    case OPT_DESCRIPTION:
        snprintf(cb->description, CLC_DESCRIPTION_SIZE - 1, "%s", value);
        return 0;
    case OPT_FROMDATE: case OPT_TODATE: case OPT_PITDATE: {
        nfDate *d = id == OPT_FROMDATE ? &cb->fromDate : id == OPT_TODATE ? &cb->toDate : &cb->pitDate;
        // The Given flag is set only after the date has parsed, so a rejected date never counts as
        // given.
        if (dateParse(value, d) != 0) {
            nlfprintf(stderr, 1107, token);
            return -1;
        }
        (id == OPT_FROMDATE ? cb->fromDateGiven : id == OPT_TODATE ? cb->toDateGiven : cb->pitDateGiven) = 1;
        return 0;
    }
    // A time goes into the same nfDate as its date but does not touch the Given flag: -fromtime
    // without -fromdate does not count as a date.
    case OPT_FROMTIME: case OPT_TOTIME: case OPT_PITTIME: {
        nfDate *d = id == OPT_FROMTIME ? &cb->fromDate : id == OPT_TOTIME ? &cb->toDate : &cb->pitDate;
        if (timeParse(value, d) != 0) {
            nlfprintf(stderr, 1107, token);
            return -1;
        }
        return 0;
    }
    case OPT_FROMNODE: case OPT_FROMOWNER: {
        size_t n = strlen(value);
        // The name must have 1 to CLC_NAME_SIZE - 1 characters, which leaves room for the
        // terminator copied with it.
        if (n == 0 || n >= CLC_NAME_SIZE) {
            nlfprintf(stderr, 1107, value);
            return -1;
        }
        memcpy(id == OPT_FROMNODE ? cb->fromNode : cb->fromOwner, value, n + 1);
        return 0;
    }
    case OPT_PRESERVEPATH: {
        int v = preservePathValue(value);
        if (v < 0) {
            nlprintf(1038, token);
            return RC_OPT_ERROR;
        }
        cb->preservePath = (uint16)v;
        return 0;
    }
    default:
        break;
    }
    // Starts as an error, so the option is refused and reported when there is no option object to
    // check it.
    RetCode rc = RC_OPT_ERROR;
    if (optionObjectP != nullptr)
        rc = optionObjectP->optValidateOption(optionObjectP, value, name, 0, 1, OPT_SRC_CMDLINE);
    if (rc != 0)
        reportBadOption(token, id);
    return (int)rc;
}

// The default command of a line that does not begin with one.
static int32 defaultCommand(int *row)
{
    // LOOP is used unless the options name another command. The result is 0, with message 1141,
    // for an unknown word and also for CMD_ESCAPE, which is not accepted as a default.
    clientOptions *o = optionObjectP != nullptr ? optionObjectP->values : nullptr;
    char word[32] = "LOOP";
    if (o != nullptr && o->hvkcdefaultcommand[0] != '\0')
        snprintf(word, sizeof(word), "%s", o->hvkcdefaultcommand);
    int32 id = ParseCommand(word, row);
    if (id == 0 || id == CMD_ESCAPE)
        nlprintf(1141, word);
    return id == CMD_ESCAPE ? 0 : id;
}

int clcParseCmdLine(int argc, char **argv, clPreScanRow_t *localOptions)
{
    hvkcCB *cb = &hvkcCb;
    resetCommandFields(cb);
    // A call with localOptions only scans ahead, so it must not prompt or use up a line of input.
    bool fromInput = (cb->loopFlag || cb->macroDepth > 0) && localOptions == nullptr;
    if (fromInput) {
        int r = argSetup(cb->commandLine);
        if (r == 1)
            return 1;
        // The end of a macro is no error: 0 is returned while commandId is still 0 from the reset,
        // so no command is set.
        if (r == -1)
            return 0;
    } else if (argc == 0 && argv != nullptr && argv[0] != nullptr) {
        // With argc 0, argv[0] is a whole command line and not a program name; the length test is
        // what lets strcpy fit.
        if (strlen(argv[0]) >= CLC_LINE_SIZE) {
            nlfprintf(stderr, 11554, CLC_LINE_SIZE - 1);
            return -1;
        }
        strcpy(cb->commandLine, argv[0]);
    } else if (cb->commandLine[0] == '\0') {
        remakeCmdLine(argc, cb->commandLine, argv);
    }
    // Leaves before the length check, so an overlong argument line is reported by the full parse
    // that follows.
    if (localOptions != nullptr)
        return (int)clPreScan(localOptions, cb->commandLine);
    if (gLineTooLong && !fromInput) {
        nlfprintf(stderr, 11554, CLC_LINE_SIZE - 1);
        return -1;
    }

    static char token[CLC_LINE_SIZE + 1];
    cb->operandCount = 0;
    char *cur = cb->commandLine;
    int cmdRowIndex = -1, subRowIndex = -1;
    const clcCmdRow_t *subTable = nullptr;
    int subRows = 0;
    bool inLoop = cb->loopFlag || cb->macroDepth > 0;
    for (;;) {
        // Called in every round because a round stores at most one operand, either the subcommand
        // word or an ordinary one.
        if (getParsingSpace(&cb->operands, &cb->operandCount, &cb->operandCapacity) != 0) {
            nlfprintf(stderr, 1075);
            return RC_NO_MEMORY;
        }
        while (*cur != '\0' && isBlank(*cur))
            cur++;
        char *start = cur;
        // Remembered because quotes change the meaning: a quoted "-x" is an operand, not an
        // option, and a quoted empty text does not end the line.
        bool quoted = *cur == '"';
        if (*cur != '\0') {
            RetCode rc = quoted ? GetQuotedToken(&cur, token, sizeof(token))
                                : GetToken(&cur, token, sizeof(token));
            if (rc == RC_QUOTE_OPEN) {
                nlfprintf(stderr, 1125, start);
                return RC_QUOTE_OPEN;
            }
        } else {
            token[0] = '\0';
        }

        if (cb->commandId == 0) {
            int32 id = token[0] != '\0' ? ParseCommand(token, &cmdRowIndex) : 0;
            if (id == 0) {
                if (inLoop) {
                    nlprintf(1141, token);
                    return -1;
                }
                // The first word may be an option or operand for the default command, so reading
                // starts over at the line's beginning with commandId set. In a loop or macro an
                // unknown word is an error instead.
                id = defaultCommand(&cmdRowIndex);
                if (id == 0)
                    return -1;
                cur = cb->commandLine;
            }
            cb->commandId = id;
            // Returns at once: there is no table row for it, and the rest of the line stays
            // unparsed in commandLine.
            if (id == CMD_ESCAPE)
                return 0;
            subTable = clcSubTable(id, &subRows);
            if (subTable != nullptr) {
                while (*cur != '\0' && isBlank(*cur))
                    cur++;
                if (*cur == '-' || *cur == '"' || *cur == '\0') {
                    nlprintf(1138, cmdTable[cmdRowIndex].keyword);
                    return -1;
                }
                char *word = cur;
                GetToken(&cur, token, sizeof(token));
                // Ends the word inside the line, since operand 0 points there, and steps past the
                // cut; without the step the parser would take it for the end of the line.
                if (*cur != '\0')
                    *cur++ = '\0';
                cb->operands[cb->operandCount++] = word;
                cb->subCommandId = ParseSubCommand(word, subTable, subRows, &subRowIndex);
                if (cb->subCommandId == 0) {
                    nlprintf(1139, word, cmdTable[cmdRowIndex].keyword);
                    return -1;
                }
            }
            continue;
        }

        if (token[0] == '\0' && !quoted) {
            // Conflicting pairs can only be checked at the end of the line, as options may come in
            // any order.
            if (cb->latest && cb->pick) {
                nlfprintf(stderr, 1117);
                return 1;
            }
            if (cb->dirsOnly && cb->filesOnly) {
                nlfprintf(stderr, 1143);
                return 1;
            }
            clientOptions *o = optionObjectP != nullptr ? optionObjectP->values : nullptr;
            cb->verbose = (o != nullptr && o->verbose == 4) ? 1 : 0;
            return 0;
        }

        if (token[0] == '-' && !quoted) {
            // RESTART has a subcommand table, but its options are checked against the command's
            // own row.
            const clcCmdRow_t *subRow =
                (subTable != nullptr && cb->commandId != CMD_RESTART) ? &subTable[subRowIndex] : nullptr;
            int rc = parseOption(cb, &cmdTable[cmdRowIndex], subRow, token, start, &cur);
            if (rc != 0)
                return rc;
            continue;
        }

        int limit = operandLimit(cb);
        if (limit < 0) {
            nlprintf(1038, token);
            nlprintf(1820);
            return -1;
        }
        if (cb->operandCount >= limit) {
            nlfprintf(stderr, 1102);
            nlfprintf(stderr, 1133);
            return -1;
        }
        // cur must pass the separator before the terminator is written at end, or the next round
        // would find an empty line and drop the remaining words.
        char *end = cur;
        if (*cur != '\0')
            cur++;
        char *op = start;
        if (quoted) {
            // The operand starts after the opening quote, and the closing one, just before end,
            // becomes the terminator: "my file" is stored as my file.
            op = start + 1;
            end[-1] = '\0';
        } else {
            *end = '\0';
            // Single quotes are stripped only after the token has been cut, so they do not hold
            // blanks together as double quotes do.
            if (*op == '\'') {
                op++;
                size_t n = strlen(op);
                if (n > 0 && op[n - 1] == '\'')
                    op[n - 1] = '\0';
            }
        }
        cb->operands[cb->operandCount++] = op;
    }
}
