// DcgAppState and gSoup.
#include <cstdio>
#include <cstring>
#include "client/comgui/hub/dcgappst.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"

// Holds the process-wide GUI objects and the names and session the user works with. The accessors
// hand out gSoup's pointers as they stand, so callers must expect null. DcgAppState owns its
// copies of the node and owner names but only borrows the session, which its destructor leaves
// alone.
GuiProcessObjects gSoup;

DcgAppState *guiAppState() { return gSoup.appState; }
DCursor *guiCursor() { return gSoup.cursor; }
DcgTraceController *guiTraceController() { return gSoup.trace; }
DcgHelp *guiHelp() { return gSoup.help; }

static std::unique_ptr<char[]> copyOf(const char *text)
{
    // Null stays null, so an unset name remains distinct from an empty one.
    if (!text)
        return nullptr;
    size_t n = strlen(text);
    std::unique_ptr<char[]> p(new char[n + 1]);
    memcpy(p.get(), text, n + 1);
    return p;
}

DcgAppState::DcgAppState() = default;

DcgAppState::~DcgAppState() = default;

void DcgAppState::cgSetFromNodeOwner(const char *node, const char *owner)
{
    // Copies first: the arguments may be the names held now.
    std::unique_ptr<char[]> n = copyOf(node);
    std::unique_ptr<char[]> o = copyOf(owner);
    fromNode = std::move(n);
    fromOwner = std::move(o);
}

void DcgAppState::cgGetFromNodeOwner(char *nodeBuf, char *ownerBuf)
{
    // At most 64 characters and the terminator are written; a longer name is cut.
    if (nodeBuf)
        snprintf(nodeBuf, 65, "%s", fromNode ? fromNode.get() : "");
    if (ownerBuf)
        snprintf(ownerBuf, 65, "%s", fromOwner ? fromOwner.get() : "");
}

static bool sameText(const char *a, const char *b)
{
    // An unset name equals an empty one, so root's empty owner matches either form.
    return strcmp(a ? a : "", b ? b : "") == 0;
}

int DcgAppState::cgGetDeleteState(deleteState_t kind)
{
    Sess_o *s = currentSession;
    if (!s || !s->sessIsSignedOn(s))
        return 0;
    if (!sameText(cgFromNode(), s->sessGetString(s, SATTR_NODENAME)) ||
        !sameText(cgFromOwner(), s->sessGetString(s, SATTR_OWNER)))
        return 0;
    bool archive = s->sessGetUint8(s, SATTR_ARCHDELETE) == 1;
    bool backup = s->sessGetUint8(s, SATTR_BACKDELETE) == 1;
    switch (kind) {
    case DELETE_ARCHIVE:
        return archive;
    case DELETE_BACKUP:
        return backup;
    case DELETE_ANY:
        return archive || backup;
    }
    return 0;
}

int DcgAppState::cgGetRestartableState()
{
    Sess_o *s = currentSession;
    // The function map is consulted only once the session is known to be initialised.
    return s && !s->sessIsUninit(s) && s->sessTestFuncMap(s, 6) ? 1 : 0;
}
