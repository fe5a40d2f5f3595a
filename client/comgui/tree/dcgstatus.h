// DcgStatusBar: the selection windows' status-line texts and filter-button state, delivered as informs 3603 and 3610.
#pragma once
#include <cstdint>

class DcgBaseController;
class DcgFileSystemTree;
class GuiWindow;

enum { INFORM_STATUS_TEXT = 3603, INFORM_FILTER_BUTTON = 3610 };

// What cgCustomMessage builds: negative and 5 and above the message MessageSpec_t names; 0 ready, 1 after
// opening a node, 2 loading (path, count), 3 loaded (path), 4 reading (path).
typedef int MessageType_t;
enum { MSG_READY = 0, MSG_AFTER_OPEN = 1, MSG_LOADING = 2, MSG_LOADED = 3, MSG_READING = 4 };

struct MessageSpec_t {
    uint16_t msgNumber = 0;
    void *arg = nullptr;  // the tree for kind 1; the path for kinds 2 to 4, shortened in place
    void *node = nullptr; // kind 1
    int count = 0;        // kind 2
};

// Status texts of at most this many bytes; paths are shortened to 60 characters.
enum { STATUS_TEXT_SIZE = 1200, STATUS_PATH_WIDTH = 60 };

// Every text is in a static buffer per function and delivery family: callers copy it.
class DcgStatusBar {
public:
    static char *cgCustomMessage(GuiWindow *window, MessageType_t type, MessageSpec_t *spec);
    static char *cgCustomMessage(DcgBaseController *controller, MessageType_t type, MessageSpec_t *spec);
    static char *cgMessageAfterOpen(DcgFileSystemTree *tree, void *node);
    static char *cgMessageAfterOpen(GuiWindow *window, DcgFileSystemTree *tree, void *node);
    static char *cgMessageAfterOpen(DcgBaseController *controller, DcgFileSystemTree *tree, void *node);
    static void cgUpdateFilterButton(GuiWindow *window, int on);
    static void cgUpdateFilterButton(DcgBaseController *controller, int on);
    // The trees' load-progress callback; data is the controller. Answers 0.
    static int cgLoadTreeCallback(char *path, int count, void *controller);
};
