// DDrawOptions and the row-drawing engines: the clip and fill helpers of every list, and the engines that draw tree and file rows, tell where their parts lie and draw the views' column header.
#pragma once
#include <X11/Xlib.h>
#include "client/comgui/tree/dcgtree.h"
#include "client/unx/motif/tree/lists/dviewcalc.h"
#include "client/unx/motif/framework/motapp.h"
#include "client/unx/motif/framework/motrange.h"

class DcgColumnHeaderList;

// Built per row by the view that draws or measures it; the list boxes set only the highlight.
struct DDrawOptions {
    char highlight = 0;
    char selected = 0;
    char focused = 0;
    char greyed = 0;
    int column = 0;
    int operationType = 10;
    int inFileList = 0;
    int collapsable = 0;
    int expanded = 0;
    int hasVisibleChildren = 0;
    int loaded = 0;
    int active = 0;          // this node's files are the ones the file list shows
    int excluded = 0;        // the file is excluded for the tree's operation
    int showActiveSymbol = 0;
    int nestingLevel = 1;
    unsigned char ancestorLines[VIEW_ANCESTOR_BYTES] = {};
    int symbolKind = 1;
};

class DListDrawingEngineBase {
public:
    DListDrawingEngineBase();
    // Frees the pixmaps the engine made.
    virtual ~DListDrawingEngineBase();
    DListDrawingEngineBase(const DListDrawingEngineBase &) = delete;
    DListDrawingEngineBase &operator=(const DListDrawingEngineBase &) = delete;

    // node is the row's data record (DcgBaseNode).
    virtual void ciDrawCellContents(void *node, Range &row, DDrawOptions *options, MotifDrawingContext *c,
                                    DcgColumnHeaderList *columns);
    // -1: the list's default width.
    virtual int ciGetCellWidth(void *node, Range &row, DDrawOptions *options, MotifDrawingContext *c);
    virtual void ciChangeDirSymbol(void *node, Range row, hvBool_t open);
    // Each answers 1 with the part's rectangle in out.
    virtual int ciGetTreeSymRect(void *node, Range *row, Range *out, MotifDrawingContext *c, int level);
    virtual int ciGetFolderSymRect(void *node, Range *row, Range *out, MotifDrawingContext *c, int level);
    virtual int ciGetSelSymRect(void *node, Range *row, Range *out);
    virtual int ciGetNameRect(void *node, Range *row, Range *out);
    virtual void ciDrawSelectionSymbol(Range *row, MotifDrawingContext *c, hvSelState_t state);
    virtual void ciDrawHierSymbol(Range *row, MotifDrawingContext *c, hvBool_t a, hvBool_t b);
    virtual void ciDrawDirectoryLines(Range &row, MotifDrawingContext *c, DDrawOptions *options);
    // Draws the inactive-version symbol unless active; advances *x by the row height always.
    virtual void ciDrawActiveSymbol(Range *row, DDrawOptions *options, MotifDrawingContext *c, int *x, hvBool_t active);

    // The file list's path rows: path is the caller's, shown while the flag is set.
    void ciDisplayPath(hvBool_t on, char *text);
    int ciGetIndendOffset(Range &row, MotifDrawingContext *c, unsigned short level);

    // Clip mask none.
    static void ciSetClipRectangle(MotifDrawingContext *context);
    // A negative x or y moves to 0 and the size shrinks by as much; an empty result clips
    // everything away.
    static void ciSetClipRectangle(MotifDrawingContext *context, Range *range);
    static void FillRect(Range *range, unsigned int pixel, MotifDrawingContext *context);
    // The font height (ascent + descent) of the context, 1 at least.
    static int fontHeight(MotifDrawingContext *c);
    static int baseline(const Range &row, MotifDrawingContext *c);

    int isDisplayingPath() const { return displayPath; }
    Pixmap getSelectionPixmap(int state) const;

protected:
    void loadSelIcons(MotifDrawingContext *c, int h);
    void loadActiveIcons(MotifDrawingContext *c, int h);
    void loadTreeIcons(MotifDrawingContext *c, int h);
    void copyPixmap(MotifDrawingContext *c, Pixmap p, int x, int y, int h);
    // Name cells of the tree: the machine and groups (plain), file spaces and directories.
    void drawTreeRow(void *node, Range &row, DDrawOptions *options, MotifDrawingContext *c, bool directory);

    int displayPath = 0;
    char *path = nullptr;
    int selIconsLoaded = 0;
    Pixmap selFull = 0, selPartial = 0, selNone = 0, selAll = 0;
    int activeIconsLoaded = 0;
    Pixmap inactive = 0, inactiveHighlighted = 0;
    int treeIconsLoaded = 0;
    Pixmap folderClosed = 0, folderClosedHl = 0, folderOpen = 0, folderOpenHl = 0, machine = 0, machineHl = 0;
    Pixmap drive = 0, driveHl = 0, network = 0, networkHl = 0, description = 0, descriptionHl = 0;
    Display *display = nullptr;
    int pixmapSize = 0;
};

// The machine and the device groups: the whole name.
class DListDrawingBaseNode : public DListDrawingEngineBase {
public:
    void ciDrawCellContents(void *node, Range &row, DDrawOptions *options, MotifDrawingContext *c,
                            DcgColumnHeaderList *columns) override;
    int ciGetCellWidth(void *node, Range &row, DDrawOptions *options, MotifDrawingContext *c) override;
};

// File spaces and directories: the name without its leading "/", the active marker.
class DListDrawingDirectory : public DListDrawingEngineBase {
public:
    void ciDrawCellContents(void *node, Range &row, DDrawOptions *options, MotifDrawingContext *c,
                            DcgColumnHeaderList *columns) override;
    int ciGetCellWidth(void *node, Range &row, DDrawOptions *options, MotifDrawingContext *c) override;
};

// File spaces of the server-side windows.
class DListDrawingVolume : public DListDrawingDirectory {};

// Files: one cell per visible column.
class DListDrawingFile : public DListDrawingEngineBase {
public:
    void ciDrawCellContents(void *node, Range &row, DDrawOptions *options, MotifDrawingContext *c,
                            DcgColumnHeaderList *columns) override;
    // The text of one column of a file row (kind as the column's), into out of size bytes.
    static void cellText(DcgBaseNode *node, int kind, int operationType, char *out, size_t size);
};

// The views' column header; node and flag are not used.
void ciDrawColumnHeaderContents(void *node, Range *range, int flag, MotifDrawingContext *c, DcgColumnHeaderList *columns);

// Hands the tree model the engines' destructor.
void DListDrawingInstallDeleter();
