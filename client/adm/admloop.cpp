// The administrative client's sign-on, its command loop with macros and redirection, and its console and mount modes.
#include "client/adm/admloop.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "client/adm/admexit.h"
#include "client/adm/admglob.h"
#include "client/adm/admread.h"
#include "client/adm/admresp.h"
#include "client/comclc/cledit.h"
#include "client/comclc/clterm.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/fio/fioattr.h"
#include "common/mem/hvkem.h"
#include "common/nls/nlmsg.h"
#include "common/opt/optobj.h"
#include "common/ut/trace.h"

// Signs the client on and runs its commands, read from standard input or from a stack of open
// macro files. CommandModeProcessing gathers lines into adm.fullcmd, opens and cuts off a
// redirection, and hands the command to ProcessCommand, which expands it and sends it to the
// server. A macro command is not run there: ProcessMacro pushes its file, and the loop then reads
// from it through adm.incmds until its end. The macro level in adm decides the prompts, the
// parameter substitution, the commit and the life of a redirection.
static const char trSrcFile[] = "admloop.cpp";

// A line may have 256 characters. The buffer of 259 takes 257 characters, a newline and the null,
// so a line that is one character too long is still seen whole and can be refused.
enum { LINE_BUFFER = 259, LINE_MAX = 256, ANSWER_MAX = 999 };

void InitializeSessionValues(Sess_o *sess)
{
    sess->sessFillSCBadmin(sess, '*', '?', 1);
}

int EstablishServerSession(Sess_o *sess)
{
    sess->sessSetUint8(sess, SATTR_SIGNONKIND, 1);
    // Console mode signs on as type 6, mount mode as 10, batch and command mode as 7. The
    // attributes are set before CheckSession is called.
    uint8 type = adm.mode == ADM_MODE_CONSOLE ? 6 : adm.mode == ADM_MODE_MOUNT ? 10 : 7;
    sess->sessSetUint8(sess, SATTR_SESSIONTYPE, type);
    InitializeSessionValues(sess);
    int rc = (int)CheckSession(sess, 0);
    if (rc != 0)
        DisplayErrorMessage(rc);
    TRACE_NLS(TR_GENERAL, 18031, rc);
    return rc;
}

void CloseServerSession(Sess_o *sess)
{
    sess->sessClose(sess);
    TRACE_NLS(TR_GENERAL, 18033);
    sess->sessTerminate(sess);
    TRACE_NLS(TR_GENERAL, 18034);
}

static void closeRedirection()
{
    if (adm.redirectfileout != nullptr && !adm.batchRedirectOutput)
        admCloseOutput(&adm.redirectfileout, adm.redirectfile, &adm.redirectFailed);
    // Under batchRedirectOutput an open file stays open and keeps its level; the level is reset
    // only when there is no file.
    if (!adm.batchRedirectOutput || adm.redirectfileout == nullptr)
        adm.redirectlevel = -1;
}

// Needs macrolevel of at least 1, as it works on slot macrolevel - 1. Input goes back to the
// enclosing macro, or to standard input after the outermost one.
static void closeInnermostMacro()
{
    int i = adm.macrolevel - 1;
    fclose(adm.inmacro[i]);
    adm.inmacro[i] = nullptr;
    HV_FREE(adm.macrocmd[i]);
    adm.macrocmd[i] = nullptr;
    adm.macrolevel--;
    adm.incmds = adm.macrolevel > 0 ? adm.inmacro[adm.macrolevel - 1] : stdin;
}

// Only opens the macro and makes it the current input; a return of 0 means it is open, not that
// its commands have run. On an error the stack is left as it was.
int ProcessMacro(const char *command)
{
    if (adm.macrolevel >= ADM_MACRO_DEPTH) {
        OutMsg(1145, 1, (int)ADM_MACRO_DEPTH);
        return ADM_RC_MACRO;
    }
    char name[ADM_TOKEN_SIZE];
    GetAToken(name, command, 2, sizeof(name));
    if (name[0] == '\0') {
        OutMsg(8031, 1);
        return ADM_RC_MACRO;
    }
    // A quoted name is the file name inside its marks.
    std::string file(name);
    if (file.size() >= 2 && (file[0] == '"' || file[0] == '\'') && file.back() == file[0])
        file = file.substr(1, file.size() - 2);
    FILE *f = fopen(file.c_str(), "r");
    if (f == nullptr) {
        OutMsg(1146, 1, file.c_str());
        return ADM_RC_MACRO;
    }
    size_t len = strlen(command);
    // The command is kept for as long as the macro is open, because admSubstitute takes the
    // parameters from its tokens. It has to be a copy: ProcessCommand passes its static buffer,
    // which the next command overwrites.
    char *copy = (char *)HV_MALLOC((int32)len + 1);
    if (copy == nullptr) {
        OutMsg(8032, 1, file.c_str());
        fclose(f);
        return ADM_RC_MACRO;
    }
    memcpy(copy, command, len + 1);
    // Cleared for the outermost macro only, so a nested macro does not wipe out a failure recorded
    // before it.
    if (adm.macrolevel == 0)
        adm.macrorc = 0;
    adm.inmacro[adm.macrolevel] = f;
    adm.macrocmd[adm.macrolevel] = copy;
    adm.macrolevel++;
    adm.incmds = f;
    return 0;
}

// %n stands for token n + 2 of the macro command. For "macro f a b", %1 is token 3, "a", %2 is "b"
// and %0 is the file name "f". A parameter that was not given becomes nothing, and a % inside
// quotes is left alone.
int admSubstitute(const char *command, const char *macroCommand, char *out, size_t outSize)
{
    std::string r;
    char quote = 0;
    for (const char *p = command; *p != '\0'; p++) {
        if (quote != 0) {
            if (*p == quote)
                quote = 0;
            r.push_back(*p);
        } else if (*p == '\'' || *p == '"') {
            quote = *p;
            r.push_back(*p);
        } else if (*p == '%' && p[1] >= '0' && p[1] <= '9') {
            long n = 0;
            const char *q = p + 1;
            // The limit keeps n at 999999 or less, so it cannot overflow; the loop after it skips
            // the digits that remain.
            while (*q >= '0' && *q <= '9' && n < 100000)
                n = n * 10 + (*q++ - '0');
            while (*q >= '0' && *q <= '9')
                q++;
            char word[ADM_TOKEN_SIZE];
            GetAToken(word, macroCommand, (int)n + 2, sizeof(word));
            r += word;
            p = q - 1;
        } else {
            r.push_back(*p);
        }
        // Stops the growth early; the test after the loop then refuses the command.
        if (r.size() > ADM_FULLCMD_SIZE)
            break;
    }
    if (r.size() > ADM_FULLCMD_SIZE || r.size() >= outSize) {
        OutMsg(8030, 1, (int)ADM_FULLCMD_SIZE);
        return ADM_RC_PARAMS;
    }
    memcpy(out, r.c_str(), r.size() + 1);
    return 0;
}

// One answer line from standard input: its control characters at the end removed; false at
// end of input.
static bool readAnswer(char *answer, size_t size)
{
    admFlushOutput();
    for (;;) {
        // Cleared so that the EINTR test below speaks of this read and not of an earlier call.
        errno = 0;
        if (fgets(answer, (int)size, stdin) != nullptr)
            break;
        admCheckInterrupt();
        // A signal that cuts the read short is not the end of input: the error state is cleared
        // and the read repeated.
        if (ferror(stdin) && errno == EINTR) {
            clearerr(stdin);
            continue;
        }
        answer[0] = '\0';
        return false;
    }
    size_t n = strlen(answer);
    if (n > 0 && answer[n - 1] != '\n') {
        int c;
        // Drops the rest of an over-long answer, which would otherwise be read as the next answer
        // or command.
        while ((c = fgetc(stdin)) != EOF && c != '\n') {
        }
    }
    while (n > 0 && (unsigned char)answer[n - 1] < 0x20)
        answer[--n] = '\0';
    return true;
}

// Returns ADM_QUIT for the quit word, otherwise the code of the macro, the substitution or the
// server. A question that is declined returns 0, so the loop does not treat it as a failure and
// sends no rollback.
int ProcessCommand(Sess_o *sess, const char *command, int display)
{
    char verb[ADM_WORD_SIZE];
    GetAToken(verb, command, 1, sizeof(verb));
    if (ValidateParamMsg(verb, 18003, 4, 0, 0))
        return ADM_QUIT;
    static char send[ADM_FULLCMD_SIZE + 1];
    if (adm.macrolevel == 0) {
        // The rollback word goes out exactly as it is, without the token by token rebuilding
        // below.
        if (strcmp(command, adm.RollbackCmd) == 0) {
            snprintf(send, sizeof(send), "%s", command);
        } else {
            std::string rebuilt;
            for (int i = 1;; i++) {
                char token[ADM_TOKEN_SIZE];
                GetAToken(token, command, i, sizeof(token));
                if (token[0] == '\0')
                    break;
                char expanded[ADM_TOKEN_SIZE];
                snprintf(expanded, sizeof(expanded), "%s", token);
                fioFileSpaceExpand(token, expanded, sizeof(expanded));
                rebuilt += expanded;
                // GetAToken splits a='b c' into a= and 'b c'; leaving out the blank after "="
                // joins them again. Elsewhere a run of blanks shrinks to one.
                if (rebuilt.back() != '=')
                    rebuilt.push_back(' ');
            }
            snprintf(send, sizeof(send), "%s", rebuilt.c_str());
        }
    } else {
        int rc = admSubstitute(command, adm.macrocmd[adm.macrolevel - 1], send, sizeof(send));
        if (rc != 0)
            return rc;
    }
    // The macro command is passed on after substitution, so a nested macro receives the values of
    // the outer macro's parameters and not their % signs.
    if (ValidateParamMsg(verb, 18004, 5, 0, 0))
        return ProcessMacro(send);
    // Questions are asked only in command mode, outside macros and without justdoit.
    int confirm = adm.mode == ADM_MODE_COMMAND && adm.macrolevel == 0 && !adm.justdoit;
    int rc = SendCommandToServer(sess, send, display, confirm);
    // rc does not change in here, so the question is repeated until the answer matches one of the
    // two words or input ends. An empty answer matches neither, as both need at least one
    // character.
    while (rc == 1 && confirm) {
        OutMsg(11005, 0);
        nlprintf(11166);
        admFlushOutput();
        char answer[ANSWER_MAX + 1];
        if (!readAnswer(answer, sizeof(answer)))
            return 0;
        // The first send did not carry the command out but came back with the question; this one
        // is sent with confirm off.
        if (ValidateParamMsg(answer, 11088, 1, 0, 0))
            return SendCommandToServer(sess, send, display, 0);
        if (ValidateParamMsg(answer, 11089, 1, 0, 0))
            return 0;
    }
    return rc;
}

// Reads one line into line (LINE_BUFFER bytes): 1 read, 0 end of input.
static int readLine(char *line)
{
    // Whoever feeds the commands may wait for the last answer before it sends the next.
    if (adm.incmds == stdin)
        admFlushOutput();
    for (;;) {
        errno = 0;
        char *got;
        // The line editor serves standard input only; macro files are read with fgets.
        if (adm.incmds == stdin && adm.editorHandle != nullptr) {
            char prompt[256];
            admWord(18023, prompt, sizeof(prompt));
            got = Edit(adm.editorHandle, line, LINE_BUFFER, (int)strlen(prompt));
        } else {
            got = fgets(line, LINE_BUFFER, adm.incmds);
        }
        if (got != nullptr)
            return 1;
        admCheckInterrupt();
        if (ferror(adm.incmds) && errno == EINTR) {
            clearerr(adm.incmds);
            continue;
        }
        return 0;
    }
}

// Closes every open macro after a failure (innermost first) and the redirection with them.
static void unwindMacros()
{
    // Leaves macrolevel at 0 without passing through the loop's end-of-macro branch, which is
    // where the commit is sent, so an abandoned macro is not committed.
    while (adm.macrolevel > 0)
        closeInnermostMacro();
    if (adm.redirectlevel >= 0)
        closeRedirection();
    adm.incmds = stdin;
    OutMsg(8029, 1);
}

// The redirection operator among tokens 2 and later: opens its file. 0, or 1 for an error.
static int openRedirection()
{
    for (int i = 2;; i++) {
        char token[ADM_TOKEN_SIZE];
        GetAToken(token, adm.fullcmd, i, sizeof(token));
        if (token[0] == '\0')
            return 0;
        // The operator has to be a token of its own: "a>b" is a single token and matches neither
        // form, and neither does "\>".
        int append = ValidateParam(token, ">>", 2, 0, 0);
        if (!append && !ValidateParam(token, ">", 1, 0, 0))
            continue;
        char name[ADM_FILE_SIZE];
        GetAToken(name, adm.fullcmd, i + 1, sizeof(name));
        if (name[0] == '\0') {
            OutMsg(8037, 1);
            return 1;
        }
        // A redirection already in force stays: the command still runs, and its answer goes where
        // the earlier ones went.
        if (adm.redirectlevel >= 0) {
            OutMsg(8008, 1);
            return 0;
        }
        FILE *f = fopen(name, append ? "a" : "w");
        if (f == nullptr) {
            const int err = errno;
            OutMsg(8038, 1, name, strerror(err));
            // The answer would be lost: the command is not sent, and the run says so.
            admKeepMax(ADM_RC_OUTPUT);
            return 1;
        }
        // Without a buffer, a failed write shows at the text that caused it and not at some later
        // one.
        setvbuf(f, nullptr, _IONBF, 0);
        snprintf(adm.redirectfile, sizeof(adm.redirectfile), "%s", name);
        adm.redirectfileout = f;
        // A new file gets its own failure report; adm.outputFailed is not reset, so an earlier
        // loss still counts for the exit code.
        adm.redirectFailed = 0;
        OutMsg(18047, 0, name);
        // The level tells the loop whose redirection this is: one opened on a macro command
        // belongs to the level below the macro's own commands.
        adm.redirectlevel = adm.macrolevel;
        return 0;
    }
}

// Works from the right and goes on after a cut, so the leftmost operator decides: "q a > f"
// becomes "q a", and "q a > f > g" does too. An operator counts only when a blank or a quote
// follows it. In "a \> b" the backslash becomes a blank and the ">" stays as text.
void admCutRedirection(char *cmd)
{
    int len = (int)strlen(cmd);
    for (int i = len - 1; i >= 1; i--) {
        if (cmd[i] != '>')
            continue;
        char next = cmd[i + 1];
        if (next != ' ' && next != '"' && next != '\'')
            continue;
        int j = i;
        // For ">>" j moves to the first of the two marks, so both are cut off.
        if (j >= 1 && cmd[j - 1] == '>')
            j--;
        if (j < 1)
            continue;
        if (cmd[j - 1] == ' ') {
            cmd[j - 1] = '\0';
        } else if (cmd[j - 1] == '\\') {
            cmd[j - 1] = ' ';
        }
        i = j;
    }
}

// Appends the line to fullcmd as the continuation rules say; false when the command got too long.
static bool appendLine(const char *line)
{
    size_t have = strlen(adm.fullcmd);
    const char *p = line;
    while (*p == ' ' || *p == '\t')
        p++;
    size_t last = have;
    while (last > 0 && (adm.fullcmd[last - 1] == ' ' || adm.fullcmd[last - 1] == '\t'))
        last--;
    const char *add = line;
    // Each line must close its own quotes, so a long string is written as 'ab' on one line and
    // 'cd' on the next. Dropping the last mark of the first and the first mark of the second gives
    // 'abcd'.
    if ((*p == '"' || *p == '\'') && last > 0 && adm.fullcmd[last - 1] == *p) {
        // A quoted string continued across lines: both marks of the join go.
        adm.fullcmd[last - 1] = '\0';
        have = last - 1;
        add = p + 1;
    }
    // At most 1499 characters fit, as the null needs a place. The mark removed above is not put
    // back, which does no harm because the caller empties fullcmd on false.
    if (have + strlen(add) >= ADM_FULLCMD_SIZE)
        return false;
    memcpy(adm.fullcmd + have, add, strlen(add) + 1);
    return true;
}

// Each turn runs one command. If fullcmd is already filled on entry, the first turn uses it
// without reading. In batch mode the loop ends after that command, or after the macro it opened.
void CommandModeProcessing(Sess_o *sess)
{
    adm.incmds = stdin;
    if (adm.mode == ADM_MODE_COMMAND && adm.editorHandle == nullptr)
        StartEditor(&adm.editorHandle, clUtUseFget());
    bool done = false;
    bool endOfInput = false;
    while (!done) {
        bool error = false;
        if (adm.fullcmd[0] == '\0') {
            bool continuing = false;
            do {
                if (adm.macrolevel == 0 && !adm.stdinRedirected) {
                    OutMsg(continuing ? 18024 : 18023, 0);
                    admFlushOutput();
                    const clientOptions *o = optionObjectP != nullptr ? optionObjectP->values
                                                                      : nullptr;
                    if (o != nullptr && o->adminpromptnl)
                        OutMsg(11281, 0);
                }
                char line[LINE_BUFFER];
                if (!readLine(line)) {
                    if (adm.macrolevel == 0) {
                        // What earlier continued lines have put into fullcmd is still run before
                        // the loop ends.
                        endOfInput = true;
                        if (!adm.stdinRedirected)
                            OutMsg(8025, 0);
                        break;
                    }
                    closeInnermostMacro();
                    if (adm.redirectlevel > adm.macrolevel)
                        closeRedirection();
                    // The macro ended in the middle of a continued command, which is dropped.
                    // macrorc has to be set before the commit test below, so that this macro is
                    // not committed.
                    if (continuing) {
                        error = true;
                        OutMsg(8024, 1);
                        adm.macrorc = ADM_RC_MACROEND;
                        admKeepMax(ADM_RC_MACROEND);
                        continuing = false;
                    }
                    if (adm.macrolevel == 0) {
                        adm.incmds = stdin;
                        // The commit goes out once, at the end of the outermost macro, and only
                        // when no failure was recorded. With itemcommit it is not sent.
                        if (!adm.itemcommit && adm.macrorc == 0) {
                            snprintf(adm.fullcmd, sizeof(adm.fullcmd), "%s", adm.CommitCmd);
                            ProcessCommand(sess, adm.fullcmd, 0);
                            // Emptied so that the code after the reading loop does not send the
                            // commit a second time.
                            adm.fullcmd[0] = '\0';
                        }
                        if (adm.mode == ADM_MODE_BATCH)
                            done = true;
                    }
                    break;
                }
                // The output file also records the command lines, as they were read; lines that
                // come from a macro are not copied.
                if (adm.fileout && adm.macrolevel == 0 && adm.outlist != nullptr &&
                    fputs(line, adm.outlist) == EOF)
                    admOutputFailed(adm.outfile, &adm.outlistFailed);
                size_t n = strlen(line);
                bool ended = n > 0 && line[n - 1] == '\n';
                // The newline is not counted: 256 characters and a newline pass, 257 are refused.
                if (n - (ended ? 1 : 0) > LINE_MAX) {
                    error = true;
                    continuing = false;
                    OutMsg(8026, 1, (int)LINE_MAX);
                    if (!ended) {
                        // The rest of an over-long line is dropped with it.
                        int c;
                        while ((c = fgetc(adm.incmds)) != EOF && c != '\n') {
                        }
                    }
                    adm.fullcmd[0] = '\0';
                    // Goes to the while test, so continuing must be 0 here for the reading to
                    // stop.
                    continue;
                }
                char parsed[LINE_BUFFER];
                // Copies the line and checks its quotes; inside a macro it also drops comments,
                // which must therefore close on the same line.
                int pr = ParseString(parsed, line);
                if (pr < 0) {
                    error = true;
                    continuing = false;
                    OutMsg(pr == -1 ? 1043 : 8027, 1);
                    adm.fullcmd[0] = '\0';
                    continue;
                }
                n = strlen(parsed);
                while (n > 0 && (unsigned char)parsed[n - 1] < 0x20)
                    parsed[--n] = '\0';
                size_t last = n;
                while (last > 0 && (parsed[last - 1] == ' ' || parsed[last - 1] == '\t'))
                    last--;
                // A blank line after a continued one ends the command, and what has been gathered
                // is run.
                if (n == 0) {
                    continuing = false;
                } else if (last > 0 && (parsed[last - 1] == '\\' || parsed[last - 1] == '-')) {
                    // Cuts off the continuation mark but keeps the blanks before it, which
                    // separate the words: "q -" followed by "act" gives "q act".
                    parsed[last - 1] = '\0';
                    continuing = true;
                } else {
                    continuing = false;
                }
                if (!error && !appendLine(parsed)) {
                    error = true;
                    continuing = false;
                    OutMsg(8028, 1, (int)ADM_FULLCMD_SIZE);
                }
            } while (continuing);
            if (endOfInput)
                done = true;
            if (error)
                adm.fullcmd[0] = '\0';
        }
        if (adm.fullcmd[0] != '\0' && !error) {
            // A command that was in fullcmd on entry has not passed the line checks above, so its
            // quotes are checked here. The copy itself is not used.
            if (adm.mode == ADM_MODE_BATCH && adm.macrolevel == 0) {
                char parsed[ADM_FULLCMD_SIZE + 1];
                int pr = ParseString(parsed, adm.fullcmd);
                if (pr < 0) {
                    OutMsg(pr == -1 ? 1043 : 8027, 1);
                    error = true;
                }
            }
            // Must come before admCutRedirection, which removes the operator and the file name
            // that this step looks for.
            if (!error)
                error = openRedirection() != 0;
            if (!error && adm.batchRedirectOutput && adm.redirectlevel < 0)
                adm.redirectlevel = adm.macrolevel;
            if (!error) {
                admCutRedirection(adm.fullcmd);
                // Off when delimited values go to a file: commadelim with fileout gives 0,
                // commadelim without a file or redirection gives 1.
                int display = !((adm.commadelim || adm.tabdelim) &&
                                (adm.fileout || adm.redirectlevel >= 0));
                int rc = ProcessCommand(sess, adm.fullcmd, display);
                // For a redirection on an ordinary command both levels are equal and it is closed
                // at once. If the command opened a macro, macrolevel has risen from 0 to 1 while
                // redirectlevel is 0, so the file stays open for the macro's commands.
                if (adm.redirectlevel >= adm.macrolevel && adm.redirectlevel >= 0)
                    closeRedirection();
                if (rc == ADM_QUIT) {
                    done = true;
                } else {
                    if (rc != 0) {
                        OutMsg(8001, 1, rc);
                        // Filled before the call because ProcessCommand compares the command with
                        // RollbackCmd to send it unchanged.
                        admWord(18002, adm.RollbackCmd, sizeof(adm.RollbackCmd));
                        ProcessCommand(sess, adm.RollbackCmd, 0);
                        // With itemcommit a failed command does not end the macro; the next line
                        // is read from it. Without it all open macros are given up.
                        if (adm.macrolevel > 0 && !adm.itemcommit)
                            unwindMacros();
                    }
                    admKeepMax(rc);
                    if (adm.macrolevel > 0 && abs(rc) > adm.macrorc)
                        adm.macrorc = abs(rc);
                }
                // A macro the command opened keeps the loop going in batch mode.
                if (adm.mode == ADM_MODE_BATCH && adm.macrolevel == 0)
                    done = true;
            } else if (adm.mode == ADM_MODE_BATCH && adm.macrolevel == 0) {
                done = true;
            }
        } else if (adm.mode == ADM_MODE_BATCH && adm.macrolevel == 0 && !done) {
            done = true;
        }
        adm.fullcmd[0] = '\0';
        admCheckInterrupt();
    }
}

// Sends no command: it reads and shows what the server delivers on the session until
// ProcessCommandResponse returns, and keeps its code for the exit.
void ConsoleModeProcessing(Sess_o *sess)
{
    admReader_t r;
    admReaderInit(&r, sess);
    int rc = ProcessCommandResponse(sess, &r);
    admKeepMax(rc);
}

// Runs exactly like console mode; the difference lies in the session type that
// EstablishServerSession chose at sign-on.
void MountModeProcessing(Sess_o *sess)
{
    ConsoleModeProcessing(sess);
}
