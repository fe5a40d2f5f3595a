// The seams' fakes.
#include <cstdio>
#include <cstring>
#include "client/comgui/shared/dunxtext.h"
#include "test/client/comgui/guifakes.h"

namespace {
// A null buffer or a size of 0 is left untouched. Otherwise the text is cut to size - 1 characters
// and terminated, so a size of 4 turns "alice" into "ali".
void copyField(char *buffer, uint16 size, const std::string &text)
{
    if (buffer && size > 0)
        snprintf(buffer, size, "%s", text.c_str());
}
}  // namespace

ScriptedAnswer ScriptedPrompts::next(int defaultRc)
{
    // An empty queue gives the caller's default with empty fields: message boxes pass 1, the
    // dialogs pass 0.
    if (answers.empty()) {
        ScriptedAnswer a;
        a.rc = defaultRc;
        return a;
    }
    ScriptedAnswer a = answers.front();
    // The answer leaves the queue before its hook runs, so a prompt opened from inside the hook
    // takes the following answer and not this one again.
    answers.pop_front();
    if (a.during)
        a.during();
    return a;
}

std::vector<int> ScriptedPrompts::messages() const
{
    std::vector<int> out;
    for (const ShownPrompt &s : shown)
        if (s.call == "alertNLS")
            out.push_back(s.msgno);
    return out;
}

int ScriptedPrompts::alertString(const char *text, int kind, const char *title)
{
    // A box without text or with a kind outside 1 to 4 is neither recorded nor does it use up a
    // queued answer. Kinds 1 and 3 return 1 here, the others 0.
    if (!text || !text[0] || kind < 1 || kind > 4)
        return kind == 1 || kind == 3 ? 1 : 0;
    shown.push_back({"alertString", 0, text, kind, title ? title : "", ""});
    return next(1).rc;
}

int ScriptedPrompts::alertNLS(unsigned short msgno, int kind, const char *title)
{
    shown.push_back({"alertNLS", msgno, dUnxTextGet(msgno), kind, title ? title : "", ""});
    return next(1).rc;
}

int ScriptedPrompts::doLoginDialog(char *user, uint16 userSize, char *password, uint16 passwordSize,
                                   hvBool_t wantPassword)
{
    // Recorded before the answer is applied, so the node field holds the user name the caller had
    // filled in.
    shown.push_back({"login", 0, "", int(wantPassword), "", user ? user : ""});
    ScriptedAnswer a = next(0);
    // An answer without a user name keeps the one already in the field. It goes through a
    // temporary string because snprintf must not read from the buffer it writes to.
    if (a.rc == 0)
        copyField(user, userSize, a.user.empty() && user ? std::string(user) : a.user);
    // Unlike the user name, the password is copied whatever rc is. When no password is wanted the
    // field is emptied.
    if (wantPassword)
        copyField(password, passwordSize, a.password);
    else if (password && passwordSize)
        password[0] = '\0';
    return a.rc;
}

int ScriptedPrompts::doPassword(const char *node, char *password, uint16 size)
{
    shown.push_back({"password", 0, "", 0, "", node ? node : ""});
    ScriptedAnswer a = next(0);
    copyField(password, size, a.password);
    return a.rc;
}

int ScriptedPrompts::doChangePassword(const char *node, char *oldPassword, char *newPassword, uint16 size,
                                      hvBool_t expired)
{
    shown.push_back({"change", 0, "", int(expired), "", node ? node : ""});
    ScriptedAnswer a = next(0);
    // Both fields stay as the caller left them unless rc is 0, and the one size bounds both
    // buffers.
    if (a.rc == 0) {
        copyField(oldPassword, size, a.oldPassword);
        copyField(newPassword, size, a.newPassword);
    }
    return a.rc;
}

int ScriptedPrompts::doOpenRegistration(const char *node, char *password, uint16 size, char *contact,
                                        uint16 contactSize)
{
    shown.push_back({"register", 0, "", 0, "", node ? node : ""});
    ScriptedAnswer a = next(0);
    if (a.rc == 0) {
        copyField(password, size, a.password);
        copyField(contact, contactSize, a.contact);
    }
    return a.rc;
}

int ScriptedPrompts::doConnectionInfo(loginStruct_t *)
{
    shown.push_back({"conninfo", 0, "", 0, "", ""});
    return next(0).rc;
}

void ScriptedPrompts::doPreferencesError(const char *fileName, const char *text1, const char *text2,
                                         const char *message, const char *lineNumber)
{
    // Null parts become empty strings, so the four bars keep their places: "a.opt", null, "x",
    // null, "7" gives "a.opt||x||7".
    std::string all = std::string(fileName ? fileName : "") + "|" + (text1 ? text1 : "") + "|" + (text2 ? text2 : "") +
                      "|" + (message ? message : "") + "|" + (lineNumber ? lineNumber : "");
    shown.push_back({"optionerror", 0, all, 0, "", ""});
    // The return value has nowhere to go, but the call still takes an answer from the queue and
    // runs its hook.
    next(0);
}

void ScriptedPrompts::doAboutBox(GuiWindow *)
{
    shown.push_back({"about", 0, "", 0, "", ""});
    next(0);
}

int ScriptedPrompts::selectPath(char *path, const char *)
{
    shown.push_back({"selectpath", 0, path ? path : "", 0, "", ""});
    ScriptedAnswer a = next(0);
    // The caller's buffer must hold 1024 bytes. Any rc other than 0 empties the path, even one
    // that was passed in.
    if (path)
        snprintf(path, 1024, "%s", a.rc == 0 ? a.path.c_str() : "");
    return a.rc;
}

RecordingWindows::~RecordingWindows()
{
    // Only the hub windows are deleted here; lastHelp and lastTrace are plain pointers for the
    // tests to look through.
    for (FakeWindow *w : hubs)
        delete w;
}

DcgHelp *RecordingWindows::createHelp(const char *volumePattern, const char *gettingStartedPattern)
{
    made.push_back("help");
    return lastHelp = new FakeHelp(volumePattern, gettingStartedPattern);
}

GuiWindow *RecordingWindows::createHubLarge(void *data)
{
    made.push_back("hubLarge");
    FakeWindow *w = new FakeWindow("hubLarge");
    w->data = data;
    hubs.push_back(w);
    return w;
}

GuiWindow *RecordingWindows::createHubSmall(void *data)
{
    made.push_back("hubSmall");
    FakeWindow *w = new FakeWindow("hubSmall");
    w->data = data;
    hubs.push_back(w);
    return w;
}

GuiTraceWindow *RecordingWindows::createTraceWindow()
{
    // Noted before the failure switch is looked at, so a refused window is still listed in made.
    made.push_back("trace");
    if (failTraceWindow)
        return nullptr;
    return lastTrace = new FakeTraceWindow();
}

void CountingApp::runDeferred()
{
    // The list is moved out first, so a deletion that defers another one adds to the emptied
    // member and not to the vector being walked. The new entry waits for the next run.
    auto pending = std::move(deferred);
    deferred.clear();
    for (auto &[destroy, object] : pending)
        destroy(object);
}
