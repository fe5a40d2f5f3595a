// Fakes of the restore run's windows and prompts: restore progress windows that record every update and answer from a script, the restore window, and prompts for the file-exists, destination, options, point-in-time and restartable dialogs.
#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>
#include "client/comgui/tree/dcgrecords.h"
#include "client/comgui/run/dcgreststat.h"
#include "client/comgui/restore/dcgrestopt.h"
#include "common/ut/hvlnklst.h"
#include "test/client/comgui/runfakes.h"

using RecordedRestoreUpdate = FakeProgressWindow<RestActivityWindowIf, DcgRestoreStatus>::Update;

// Plays the user and the display for a restore run, so that controllers can be tested without real
// windows. The window factory makes fakes and keeps a plain pointer to the latest of each sort,
// while the prompts object answers the dialogs from queues that a test fills beforehand. Calls are
// logged by name in the order they arrive, the restore window writing into the factory's own list,
// so one list shows how window events follow each other. Callbacks let a test act in the middle of
// a dialog.
class FakeRestActivityWindow : public FakeProgressWindow<RestActivityWindowIf, DcgRestoreStatus> {
public:
    using FakeProgressWindow::FakeProgressWindow;
    int ciUpdateRestoreStatus(const DcgRestoreStatus &record, unsigned int flags) override { return recordUpdate(record, flags); }
};

// What the file-exists prompt was shown.
struct ShownFileExists {
    std::string fileName, localDir, localDate, localSize, serverName, serverDate, serverSize;
    hvBool_t accessDenied;
};

// One queue of answers for every restore dialog; each call takes the front (an empty queue
// cancels: 101), and the destination and options dialogs write their record from the answer.
struct RestAnswer {
    // 0 is OK. The destination and options dialogs write the caller's record only with this value,
    // so a cancel leaves it as it was.
    int rc = 0;
    DcgRestoreDestOptions dest{};
    // Tells "OK, record unchanged" from "OK with this record"; without it, a plain OK would
    // overwrite the caller's record with the zeroed dest.
    bool setDest = false;
    DcgRestOptions options{};
    bool setOptions = false;
    unsigned int index = 0;
    // Runs inside the dialog call, before it returns, to imitate something happening while the
    // dialog is open.
    std::function<void()> during;
};

class RestPrompts : public ScriptedPrompts {
public:
    std::deque<RestAnswer> rest;
    std::vector<std::string> dialogs;          // "fileexists", "destination", "options", "pit", "restartable", "mount"
    std::vector<ShownFileExists> fileExists;
    std::vector<std::vector<RestartSessionRow>> restartRows;
    // Separate from rest, so a mount prompt in the middle of a run does not use up an answer meant
    // for a restore dialog.
    std::deque<int> mountAnswers;

    RestAnswer take()
    {
        if (rest.empty()) {
            RestAnswer a;
            a.rc = 101;
            return a;
        }
        // Copied and popped before during runs: a dialog opened from the callback then takes the
        // next answer, not this one again.
        RestAnswer a = rest.front();
        rest.pop_front();
        if (a.during)
            a.during();
        return a;
    }
    int ciDoFileExists(const char *fileName, const char *localDir, const char *localDate, const char *localSize,
                       const char *serverName, const char *serverDate, const char *serverSize, hvBool_t accessDenied,
                       GuiWindow *) override
    {
        dialogs.push_back("fileexists");
        // The texts are copied into strings, so the caller may reuse its buffers afterwards. All
        // seven pointers must be non-null, since a std::string cannot be built from a null
        // pointer.
        fileExists.push_back({fileName, localDir, localDate, localSize, serverName, serverDate, serverSize, accessDenied});
        return take().rc;
    }
    int ciDoRestoreDestination(DcgRestoreDestOptions *o, GuiWindow *) override
    {
        dialogs.push_back("destination");
        RestAnswer a = take();
        if (a.rc == 0 && a.setDest && o)
            *o = a.dest;
        return a.rc;
    }
    int ciDoRestoreOptions(DcgRestOptions *o, GuiWindow *) override
    {
        dialogs.push_back("options");
        RestAnswer a = take();
        if (a.rc == 0 && a.setOptions && o)
            *o = a.options;
        return a.rc;
    }
    int ciDoRestartable(LinkedList_t *rows, unsigned int *index, GuiWindow *) override;
    int doMountPrompt(const char *, const char *, const char *, hvBool_t, hvBool_t, GuiWindow *) override
    {
        dialogs.push_back("mount");
        if (mountAnswers.empty())
            return 101;
        int a = mountAnswers.front();
        mountAnswers.pop_front();
        return a;
    }
};

// The restore selection window: records the controller's calls.
class FakeRestoreWindow : public RestoreWindowIf {
public:
    // The log is borrowed and the destructor still writes to it, so it must outlive the window.
    explicit FakeRestoreWindow(std::vector<std::string> *log) : calls(log) {}
    ~FakeRestoreWindow() override { calls->push_back("restore destroyed"); }
    void ciHideWindow() override { calls->push_back("restore hide"); }
    void ciShowWindow() override { calls->push_back("restore show"); }
    void ciWindowToFront() override { calls->push_back("restore front"); }
    int ciListenToInforms(unsigned short, void *) override { return 0; }
    void ciSetController(DcgBaseController *c) override { controller = c; }
    void ciInitializeOptions(DcgRestOptions *o) override
    {
        // Keeps the caller's pointer, not a copy: what a test changes through it is what
        // ciGetOptions hands back.
        options = o;
        calls->push_back("options");
    }
    DcgRestOptions *ciGetOptions() override { return options; }
    void ciInitializeWindowItems(DcgDateTime *date, hvBool_t *inUse, hvBool_t allowed) override
    {
        // Date and in-use flag stay the caller's variables, so a test can set them through these
        // pointers as a user would in the window.
        pitDate = date;
        pitInUse = inUse;
        pitAllowed = allowed;
        calls->push_back("items");
    }
    void ciInitializeListboxes(DcgServerFileSystemTree *t, hvBool_t primed) override
    {
        tree = t;
        calls->push_back(primed ? "listboxes primed" : "listboxes");
    }
    void ciClearListboxes() override
    {
        // Only forgets the tree; freeing it is left to its owner.
        tree = nullptr;
        calls->push_back("clear");
    }
    void ciStatusMessage(char *) override {}
    void ciUpdateFilterStatusButton(int) override {}
    std::vector<std::string> *calls;
    DcgBaseController *controller = nullptr;
    DcgRestOptions *options = nullptr;
    DcgDateTime *pitDate = nullptr;
    hvBool_t *pitInUse = nullptr;
    hvBool_t pitAllowed = 0;
    DcgServerFileSystemTree *tree = nullptr;
};

class RestWindows : public RunWindows {
public:
    RestActivityWindowIf *createRestActivityHigh(GuiWindow *owner) override { return makeRest("rhigh", owner); }
    RestActivityWindowIf *createRestActivityLow(GuiWindow *owner) override { return makeRest("rlow", owner); }
    RestoreWindowIf *createRestoreWindow() override
    {
        calls.push_back("restore made");
        // The factory does not delete this window or reset the pointer, so restore must not be
        // used once "restore destroyed" is logged.
        restore = new FakeRestoreWindow(&calls);
        return restore;
    }
    FakeRestActivityWindow *makeRest(const std::string &kind, GuiWindow *owner)
    {
        return made(kind, owner, lastRest, onRestMake);
    }
    FakeRestActivityWindow *lastRest = nullptr;
    FakeRestoreWindow *restore = nullptr;
    std::function<void(FakeRestActivityWindow *)> onRestMake;
};

// Inline because the body stands outside the class in a header; otherwise two sources including it
// would clash at link time.
inline int RestPrompts::ciDoRestartable(LinkedList_t *rows, unsigned int *index, GuiWindow *)
{
    dialogs.push_back("restartable");
    std::vector<RestartSessionRow> copy;
    if (rows)
        for (llNode_t *n = rows->llGetNextItem(rows, nullptr); n; n = rows->llGetNextItem(rows, n))
            copy.push_back(*static_cast<RestartSessionRow *>(rows->llGetData(rows, n)));
    // Row copies outlive the caller's list. A null list is recorded as an empty entry, which keeps
    // one entry per "restartable" dialog, and it happens before take() so that the callback can
    // already see it.
    restartRows.push_back(copy);
    RestAnswer a = take();
    // Written whatever the rc: with an empty answer queue the caller gets 101 and index 0.
    if (index)
        *index = a.index;
    return a.rc;
}
