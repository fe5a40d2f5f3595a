// Fakes of the run windows for controller and statistics tests: progress windows that record every update and answer from a script, and a failed-objects window.
#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>
#include "client/comgui/run/dcgbackstat.h"
#include "client/comgui/shared/dcgctrl.h"
#include "client/comgui/tree/dcgrecords.h"
#include "client/comgui/hub/guiseams.h"
#include "test/client/comgui/guifakes.h"

// A progress window of either kind: it records every update, runs the script given for the
// next update and for every update, and answers from a queue (140, go on, once it is empty).
template <class Iface, class Status> class FakeProgressWindow : public Iface {
public:
    // The status is held by value, so a caller that reuses its record for the next update does not
    // alter the entries already recorded.
    struct Update {
        Status record;
        unsigned int flags;
    };
    // The log is borrowed and must outlive the window, because the destructor still writes to it.
    // The kind prefixes the log entries: a window of kind "low" logs "low show", "low hide" and
    // "low destroyed".
    FakeProgressWindow(std::string k, std::vector<std::string> *log) : kind(std::move(k)), calls(log) {}
    ~FakeProgressWindow() override { calls->push_back(kind + " destroyed"); }
    void ciHideWindow() override { calls->push_back(kind + " hide"); }
    void ciShowWindow() override { calls->push_back(kind + " show"); }
    void ciWindowToFront() override {}
    int ciListenToInforms(unsigned short, void *) override { return 0; }
    void ciSetController(DcgBaseController *c) override { controller = c; }
    // Completion stays visible through ciGetState until a ciSetState replaces the whole state; the
    // log entry shows when it happened relative to hiding and destruction.
    void ciActionComplete() override
    {
        state.complete = 1;
        calls->push_back(kind + " complete");
    }
    void ciAdjustNLS(int op) override { operation = op; }
    void ciSessionFeedBack(uint32_t s) override { lights.push_back(s); }
    DActivStatusVariables ciGetState() override { return state; }
    void ciSetState(DActivStatusVariables s) override { state = s; }

    std::string kind;
    std::vector<std::string> *calls;
    // Kept only so that a test can see who was set or call it; the window neither calls nor
    // deletes it.
    DcgBaseController *controller = nullptr;
    std::vector<Update> updates;
    // Taken from the front, one per update. With {7} queued, the first update returns 7 and the
    // next one 140.
    std::deque<int> answers;
    // Runs once inside the next update, as a button pressed while the update processes events.
    std::function<void()> during;
    // Runs inside every update, as the user acting while the window processes events.
    std::function<void(const Status &)> every;
    // -1 means that ciAdjustNLS has not been called yet.
    int operation = -1;
    std::vector<uint32_t> lights;
    DActivStatusVariables state{};

protected:
    // The order is fixed: store the update, run the standing script, run the one-time script, then
    // choose the answer. A script can therefore look at updates.back(), and an answer it queues
    // can still serve the update in progress. The scripts get the caller's record, not the stored
    // copy, so growth of the vector cannot invalidate it.
    int recordUpdate(const Status &record, unsigned int flags)
    {
        updates.push_back({record, flags});
        if (every)
            every(record);
        if (during) {
            // The script is copied out and cleared before it runs. An update it triggers therefore
            // does not run it again, and it may install a successor for the next update without
            // destroying the function being executed.
            auto d = during;
            during = nullptr;
            d();
        }
        // Read after the scripts, so a nested update takes its answer first: with {1, 2} queued,
        // the inner update returns 1 and the outer one 2.
        if (!answers.empty()) {
            int a = answers.front();
            answers.pop_front();
            return a;
        }
        return 140;
    }
};

using RecordedUpdate = FakeProgressWindow<ActivityWindowIf, DcgBackupStatus>::Update;

// Serves the high and the low window alike; only the kind string tells them apart in the log.
class FakeActivityWindow : public FakeProgressWindow<ActivityWindowIf, DcgBackupStatus> {
public:
    using FakeProgressWindow::FakeProgressWindow;
    int ciUpdateBackupStatus(const DcgBackupStatus &record, unsigned int flags) override { return recordUpdate(record, flags); }
};

// Turns the rows it is given into strings at once, so a test can compare them after the list and
// its row objects are gone. The log must outlive the window, as its destructor writes there.
class FakeFailedList : public FailedListIf {
public:
    explicit FakeFailedList(std::vector<std::string> *log) : calls(log) {}
    ~FakeFailedList() override { calls->push_back("failed destroyed"); }
    void ciHideWindow() override {}
    void ciShowWindow() override {}
    void ciWindowToFront() override { calls->push_back("failed front"); }
    int ciListenToInforms(unsigned short, void *) override { return 0; }
    void ciSetController(DcgBaseController *c) override { controller = c; }
    // Starts over from the given list, whereas ciInsertItemToListView appends to what is already
    // there.
    void ciInitListView(LinkedList_t *list) override;
    void ciInsertItemToListView(FailedObjInfo *row) override { rows.push_back(row->objectName); texts.push_back(row->messageText); }
    std::vector<std::string> *calls;
    DcgBaseController *controller = nullptr;
    // Parallel vectors: rows[i] is the object's name and texts[i] its message.
    std::vector<std::string> rows, texts;
};

// A window factory whose fakes all write to the one vector calls, so a test can check the order of
// events across windows. It keeps plain pointers to what it made and never deletes them; it must
// outlive the windows, since their destructors write to its log.
class RunWindows : public RecordingWindows {
public:
    // Both kinds go through make and share the slot last, which therefore points to the newer of
    // the two.
    ActivityWindowIf *createActivityHigh(GuiWindow *owner) override { return make("high", owner); }
    ActivityWindowIf *createActivityLow(GuiWindow *owner) override { return make("low", owner); }
    // The owner is not recorded here, so lastOwner still names the owner of the latest progress
    // window.
    FailedListIf *createFailedList(GuiWindow *) override
    {
        calls.push_back("failed made");
        lastFailed = new FakeFailedList(&calls);
        return lastFailed;
    }
    FakeActivityWindow *make(const std::string &kind, GuiWindow *owner) { return made(kind, owner, last, onMake); }
    // A progress window of kind W, logged, kept in slot and shown to the test's hook.
    template <class W>
    W *made(const std::string &kind, GuiWindow *owner, W *&slot, const std::function<void(W *)> &hook)
    {
        // Logged before the window exists, so "high made" precedes whatever the constructor's
        // caller or the hook adds to the log.
        calls.push_back(kind + " made");
        lastOwner = owner;
        // The slot is filled before the hook runs, and the hook runs before the caller gets the
        // window. A test can thus queue answers or install scripts in time for the very first
        // update.
        slot = new W(kind, &calls);
        if (hook)
            hook(slot);
        return slot;
    }
    std::vector<std::string> calls;
    // Not reset when the window is destroyed; it may be used only until the matching "destroyed"
    // entry appears in calls.
    FakeActivityWindow *last = nullptr;
    FakeFailedList *lastFailed = nullptr;
    GuiWindow *lastOwner = nullptr;
    // Called with each new progress window; left empty, the window simply answers 140 to its
    // updates.
    std::function<void(FakeActivityWindow *)> onMake;
};

// Records the informs that reach it.
class InformSink : public DcgBaseController {
public:
    int cgListenToInforms(unsigned short code, void *data) override
    {
        // Recorded before the handler runs, so the handler finds its own code at the back of
        // codes. Without a handler the answer is 0.
        codes.push_back(code);
        return handler ? handler(code, data) : 0;
    }
    std::vector<unsigned short> codes;
    std::function<int(unsigned short, void *)> handler;
};

// A backup selection window that hands out the options a test set.
class FakeRunBackupWindow : public BackupWindowIf {
public:
    explicit FakeRunBackupWindow(std::vector<std::string> *log) : calls(log) {}
    ~FakeRunBackupWindow() override { calls->push_back("backup destroyed"); }
    void ciHideWindow() override { calls->push_back("backup hide"); }
    void ciShowWindow() override { calls->push_back("backup show"); }
    void ciWindowToFront() override {}
    int ciListenToInforms(unsigned short, void *) override { return 0; }
    void ciSetController(DcgBaseController *c) override { controller = c; }
    // Overwrites whatever a test put into options earlier; a test that wants to play the user's
    // choice must set the field after the controller has initialized the window.
    void ciInitializeOptions(DcgBaOptions o) override { options = o; }
    DcgBaOptions ciGetOptions() override { return options; }
    void ciInitializeWindowItems() override {}
    void ciInitializeListboxes(DcgClientFileSystemTree *t) override { tree = t; }
    void ciStatusMessage(char *) override {}
    void ciUpdateFilterStatusButton(int) override {}
    std::vector<std::string> *calls;
    DcgBaseController *controller = nullptr;
    DcgBaOptions options{};
    // Only the pointer is kept, so it is valid as long as the tree's owner keeps the tree.
    DcgClientFileSystemTree *tree = nullptr;
};

// An archive selection window: the options it was given, and the ones a test hands out.
class FakeArchiveWindow : public ArchiveWindowIf {
public:
    explicit FakeArchiveWindow(std::vector<std::string> *log) : calls(log) {}
    ~FakeArchiveWindow() override { calls->push_back("archive destroyed"); }
    void ciHideWindow() override { calls->push_back("archive hide"); }
    void ciShowWindow() override { calls->push_back("archive show"); }
    void ciWindowToFront() override {}
    int ciListenToInforms(unsigned short, void *) override { return 0; }
    void ciSetController(DcgBaseController *c) override { controller = c; }
    void ciInitializeOptions(DcgArOptions o) override { options = o; }
    DcgArOptions ciGetOptions() override { return options; }
    // Logged here, while the backup fake ignores the same call, so only archive tests can check
    // when the items are set up.
    void ciInitializeWindowItems() override { calls->push_back("archive items"); }
    void ciInitializeListboxes(DcgClientFileSystemTree *t) override { tree = t; }
    void ciStatusMessage(char *) override {}
    void ciUpdateFilterStatusButton(int) override {}
    std::vector<std::string> *calls;
    DcgBaseController *controller = nullptr;
    DcgArOptions options{};
    DcgClientFileSystemTree *tree = nullptr;
};

// Adds the two selection windows to the run windows with the same log, so one vector shows, for
// example, whether the selection window was hidden before the progress window was made.
class RunAndBackupWindows : public RunWindows {
public:
    // No "made" entry is written, unlike for the run windows; the window first appears in calls
    // when it is shown, hidden or destroyed.
    BackupWindowIf *createBackupWindow() override
    {
        backup = new FakeRunBackupWindow(&calls);
        return backup;
    }
    ArchiveWindowIf *createArchiveWindow() override
    {
        archive = new FakeArchiveWindow(&calls);
        return archive;
    }
    // Null until the window is created, then the latest one; as with last, it is not cleared on
    // destruction.
    FakeRunBackupWindow *backup = nullptr;
    FakeArchiveWindow *archive = nullptr;
};
