// gSoup, the five process-wide GUI objects, and DcgAppState, the session and the node and owner whose data the user works on.
#pragma once
#include <memory>
#include "common/ut/hvtypes.h"

struct Sess_o;
class DCursor;
class DcgTraceController;
class DcgHelp;
class DcgAppState;

// The process-wide GUI objects; filled during start-up, each null before its object exists.
struct GuiProcessObjects {
    // The window framework's application object: opaque here, the windows cast it back.
    void *application = nullptr;
    DcgAppState *appState = nullptr;
    DCursor *cursor = nullptr;
    DcgTraceController *trace = nullptr;
    DcgHelp *help = nullptr;
};
extern GuiProcessObjects gSoup;

// Kinds of cgGetDeleteState.
typedef enum { DELETE_ARCHIVE = 1, DELETE_BACKUP = 2, DELETE_ANY = 3 } deleteState_t;

class DcgAppState {
public:
    DcgAppState();
    virtual ~DcgAppState();
    DcgAppState(const DcgAppState &) = delete;
    DcgAppState &operator=(const DcgAppState &) = delete;

    void cgSetCurrentSession(Sess_o *session) { currentSession = session; }
    Sess_o *cgGetCurrentSession() { return currentSession; }
    // Keeps copies; a null argument leaves that name unset.
    void cgSetFromNodeOwner(const char *node, const char *owner);
    // Copies the names into buffers of 65 bytes; an unset name gives an empty string.
    void cgGetFromNodeOwner(char *nodeBuf, char *ownerBuf);
    const char *cgFromNode() const { return fromNode.get(); }
    const char *cgFromOwner() const { return fromOwner.get(); }
    // 1 only while signed on as the session's own node and owner and the server allows the kind
    // of deletion (attribute 13 archive, 14 backup, either for DELETE_ANY).
    int cgGetDeleteState(deleteState_t kind);
    // 1 when the session is initialised and the server offers restartable restores.
    int cgGetRestartableState();

private:
    Sess_o *currentSession = nullptr;
    std::unique_ptr<char[]> fromNode;
    std::unique_ptr<char[]> fromOwner;
};

// The process-wide objects by kind (null while not yet made).
DcgAppState *guiAppState();
DCursor *guiCursor();
DcgTraceController *guiTraceController();
DcgHelp *guiHelp();
