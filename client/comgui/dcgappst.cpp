// DcgAppState and gSoup.
#include <cstdio>
#include <cstring>
#include "client/comgui/dcgappst.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"

GuiSoup gSoup;

DcgAppState *soupAppState() { return gSoup.appState; }
DCursor *soupCursor() { return gSoup.cursor; }
DcgTraceController *soupTrace() { return gSoup.trace; }
DcgHelp *soupHelp() { return gSoup.help; }

static char *copyOf(const char *text)
{
    size_t n = strlen(text);
    char *p = new char[n + 1];
    memcpy(p, text, n + 1);
    return p;
}

DcgAppState::DcgAppState() : currentSession(nullptr), fromNode(nullptr), fromOwner(nullptr) {}

DcgAppState::~DcgAppState()
{
    delete[] fromNode;
    delete[] fromOwner;
}

void DcgAppState::cgSetFromNodeOwner(const char *node, const char *owner)
{
    // Copies first: the arguments may be the names held now.
    char *n = node ? copyOf(node) : nullptr;
    char *o = owner ? copyOf(owner) : nullptr;
    delete[] fromNode;
    delete[] fromOwner;
    fromNode = n;
    fromOwner = o;
}

void DcgAppState::cgGetFromNodeOwner(char *nodeBuf, char *ownerBuf)
{
    if (nodeBuf)
        snprintf(nodeBuf, 65, "%s", fromNode ? fromNode : "");
    if (ownerBuf)
        snprintf(ownerBuf, 65, "%s", fromOwner ? fromOwner : "");
}

static bool sameText(const char *a, const char *b)
{
    return strcmp(a ? a : "", b ? b : "") == 0;
}

int DcgAppState::cgGetDeleteState(deleteState_t kind)
{
    Sess_o *s = currentSession;
    if (!s || !s->sessIsSignedOn(s))
        return 0;
    if (!sameText(fromNode, s->sessGetString(s, SATTR_NODENAME)) || !sameText(fromOwner, s->sessGetString(s, SATTR_OWNER)))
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
    return s && !s->sessIsUninit(s) && s->sessTestFuncMap(s, 6) ? 1 : 0;
}
