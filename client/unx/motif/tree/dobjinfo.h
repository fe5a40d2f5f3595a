// DObjInformation: the window that shows the details of a tree node: its kind's icon, name, kind, size, path, owner, group, times and management class.
#pragma once
#include "client/comgui/tree/dcgtree.h"
#include "client/unx/motif/shared/dbasewin.h"

class DcgFileSystemTree;
class DcgObjectInformation;
class MotifIcon;
class MotifLabel;

enum { OBJINFO_LEFT = 10, OBJINFO_RIGHT = 11, OBJINFO_NAME_TEXT = 256 };

class DObjInformation : public DBaseWindow {
public:
    // Made and shown.
    static DObjInformation *ciCreateObjInformation(MotifComponent *parent, DBaseWindow *owner, DcgFileSystemTree *tree);
    // Made, not shown.
    static DObjInformation *CreateObjInformation(MotifComponent *parent, DcgFileSystemTree *tree);
    ~DObjInformation() override = default;

    // The texts for a node (none: an empty window).
    void ciSetData(DcgBaseNode *data, void *node, DcgFileSystemTree *tree);
    void SetFields(DcgObjectInformation *info);
    void ciMakeWindowNLS();
    void setSelectionCallback(void (*fn)(void *, DcgBaseNode *, int), void *data)
    {
        selectionCallback = fn;
        selectionData = data;
    }
    void ChangeSelectState();
    void CloseButton() { unmanage(); }
    // Copies: the names live in a buffer every call overwrites.
    static const char *UidToName(long uid);
    static const char *GidToName(long gid);
    static const char *time_string(long t);

    MotifLabel *getRight(int i) const { return i >= 0 && i < OBJINFO_RIGHT ? right[i] : nullptr; }
    MotifIcon *getIcon() const { return icon; }
    const char *getIconName() const { return iconName; }
    int isVolume() const { return volume; }

private:
    explicit DObjInformation(MotifComponent *parent);
    static void close_button_cb(Widget w, XtPointer data, XtPointer call);
    void setIcon(const char *name);

    DBaseWindow *owner = nullptr;
    MotifLabel *left[OBJINFO_LEFT] = {};
    MotifLabel *right[OBJINFO_RIGHT] = {};
    MotifIcon *icon = nullptr;
    const char *iconName = nullptr;
    char displayedName[OBJINFO_NAME_TEXT] = {};
    int volume = 0;
    char ownerText[256] = {}, groupText[256] = {}, changeText[256] = {};
    void *currentNode = nullptr;
    void (*selectionCallback)(void *, DcgBaseNode *, int) = nullptr;
    void *selectionData = nullptr;
};
