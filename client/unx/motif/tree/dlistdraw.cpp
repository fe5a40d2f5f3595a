// The row-drawing engines: clip and fill, symbols and connector lines, name cells, file cells by column kind and the column header.
#include "client/unx/motif/tree/dlistdraw.h"
#include <X11/Xlib.h>
#include <cstdio>
#include <cstring>
#include <ctime>
#include "client/comgui/hub/dcgappst.h"
#include "client/unx/motif/tree/lists/dcgcolhd.h"
#include "client/unx/motif/framework/motutil.h"
#include "common/com/sessobj.h"
#include "common/pol/polbind.h"
#include "common/pol/polobj.h"
#include "common/ut/dates.h"
#include "common/ut/numfmt.h"
#include "common/unx/psattrib.h"

namespace {
// Doesn't test the drawable, which the drawing routines check for themselves. Clip settings need
// only the display and the GC.
bool usable(const MotifDrawingContext *c) { return c && c->display && c->gc; }

// Turns a palette index into a pixel, or 0 without an application. The rows use index 0 as
// background and 1 as text, and swap the two when highlighted.
unsigned long pixel(MotifDrawingContext *c, int i) { return c->application ? c->application->getPixelForIndex(i) : 0; }

void line(MotifDrawingContext *c, int x1, int y1, int x2, int y2)
{
    if (c->drawable)
        XDrawLine(c->display, c->drawable, c->gc, x1, y1, x2, y2);
}

// Takes the handle by reference and zeroes it, so a second release of the same handle does
// nothing.
void freePixmap(Display *d, Pixmap &p)
{
    if (d && p)
        XFreePixmap(d, p);
    p = 0;
}

// The name a row shows. Directory and file names carry the delimiter that joins them to their
// parent's path, which is not shown; a file space's name is the mount point itself ("/dev/shm")
// and is shown whole.
const char *shownName(const DcgBaseNode *node)
{
    // A missing node or name gives an empty string, never null, so callers can test the first
    // character directly.
    const char *name = node ? node->name : nullptr;
    if (!name)
        return "";
    if (node->nodeType == DCG_NODE_VOLUME)
        return name;
    // "/usr" is shown as "usr", while a lone "/" stays as it is because nothing would be left to
    // show. The result points into the node's own name and lives no longer than that.
    return name[0] == '/' && name[1] ? name + 1 : name;
}

bool versionInactive(const DcgBaseNode *n)
{
    // The type test has to come before the cast below, which is valid only for nodes that really
    // are DcgFileNode objects. Other nodes, and those without server attributes, count as not
    // inactive.
    if (!n || (n->nodeType != DCG_NODE_FILE && n->nodeType != DCG_NODE_DIRECTORY && n->nodeType != DCG_NODE_VOLUME))
        return false;
    const ServerAttrib *s = static_cast<const DcgFileNode *>(n)->serverAttrib;
    return s && s->state == 2;
}

// The policy of the current session, or null when there is no application state or no session. It
// is looked up on each call, so a change of session shows at the next redraw.
PolicyObject *currentPolicy()
{
    DcgAppState *state = guiAppState();
    Sess_o *s = state ? state->cgGetCurrentSession() : nullptr;
    return s ? s->sessGetPolicy(s) : nullptr;
}
}  // namespace

// ---------------------------------------------------------------- helpers

void DListDrawingEngineBase::ciSetClipRectangle(MotifDrawingContext *c)
{
    // A clip mask of None removes clipping altogether. The row and header painters end with this,
    // because the GC keeps its clip between calls.
    if (usable(c))
        XSetClipMask(c->display, c->gc, None);
}

void DListDrawingEngineBase::ciSetClipRectangle(MotifDrawingContext *c, Range *range)
{
    if (!usable(c) || !range)
        return;
    // Worked in long so that trimming and the range tests happen before the values are narrowed to
    // the 16-bit fields of XRectangle.
    long x = range->x1, y = range->y1, w = range->width, h = range->height;
    // The part left of the drawable is cut off and the right edge stays put: x = -10 with w = 50
    // becomes x = 0 with w = 40. The block below does the same for the top.
    if (x < 0) {
        w += x;
        x = 0;
    }
    if (y < 0) {
        h += y;
        y = 0;
    }
    if (w <= 0 || h <= 0 || x > 32767 || y > 32767) {
        // An empty rectangle list makes X draw nothing at all. Merely returning would leave the
        // previous cell's clip in force, and this cell's text would appear there.
        XSetClipRectangles(c->display, c->gc, 0, 0, nullptr, 0, Unsorted);
        return;
    }
    XRectangle r;
    r.x = short(x);
    r.y = short(y);
    r.width = (unsigned short)(w > 65535 ? 65535 : w);
    r.height = (unsigned short)(h > 65535 ? 65535 : h);
    XSetClipRectangles(c->display, c->gc, 0, 0, &r, 1, Unsorted);
}

void DListDrawingEngineBase::FillRect(Range *range, unsigned int pixel, MotifDrawingContext *c)
{
    if (!usable(c) || !range || !c->drawable || range->width <= 0 || range->height <= 0)
        return;
    // The foreground stays changed in the GC, so callers must set their text colour after a fill,
    // not before.
    XSetForeground(c->display, c->gc, pixel);
    XFillRectangle(c->display, c->drawable, c->gc, range->x1, range->y1, unsigned(range->width), unsigned(range->height));
}

// The result is at least 1 and also serves as the indentation step per tree level. A single font
// is preferred to a font set, and 13 is the fallback when neither gives a height.
int DListDrawingEngineBase::fontHeight(MotifDrawingContext *c)
{
    if (c && c->font)
        return c->font->ascent + c->font->descent > 0 ? c->font->ascent + c->font->descent : 1;
    if (c && c->fontSet) {
        XFontSetExtents *e = XExtentsOfFontSet(c->fontSet);
        if (e && e->max_logical_extent.height > 0)
            return e->max_logical_extent.height;
    }
    return 13;
}

int DListDrawingEngineBase::baseline(const Range &row, MotifDrawingContext *c)
{
    // A font set has no single ascent here, so four fifths of its height stand in for it. A height
    // of 13 gives ascent 10 and descent 3; in a row 20 high the baseline is then y1 + (20 + 10 -
    // 3) / 2 = y1 + 13.
    int ascent = c && c->font ? c->font->ascent : fontHeight(c) * 4 / 5;
    int descent = c && c->font ? c->font->descent : fontHeight(c) - ascent;
    return row.y1 + (row.height + ascent - descent) / 2;
}

// ---------------------------------------------------------------- the base engine

DListDrawingEngineBase::DListDrawingEngineBase()
    : displayPath(0), path(nullptr), selIconsLoaded(0), selFull(0), selPartial(0), selNone(0), selAll(0),
      activeIconsLoaded(0), inactive(0), inactiveHighlighted(0), treeIconsLoaded(0), folderClosed(0),
      folderClosedHl(0), folderOpen(0), folderOpenHl(0), machine(0), machineHl(0), drive(0), driveHl(0), network(0),
      networkHl(0), description(0), descriptionHl(0), display(nullptr), pixmapSize(0)
{
}

// Frees the icons on the display remembered by the loaders, which must still be open. If no loader
// ran, display is null and nothing is freed. A new Pixmap member must be added to this array as
// well.
DListDrawingEngineBase::~DListDrawingEngineBase()
{
    Pixmap *all[] = {&selFull, &selPartial, &selNone, &selAll, &inactive, &inactiveHighlighted, &folderClosed,
                     &folderClosedHl, &folderOpen, &folderOpenHl, &machine, &machineHl, &drive, &driveHl, &network,
                     &networkHl, &description, &descriptionHl};
    for (Pixmap *p : all)
        freePixmap(display, *p);
}

void DListDrawingEngineBase::ciDrawCellContents(void *, Range &, DDrawOptions *, MotifDrawingContext *, DcgColumnHeaderList *) {}

// Reports -1, which no real width can be. Engines that can measure their rows supply their own
// version.
int DListDrawingEngineBase::ciGetCellWidth(void *, Range &, DDrawOptions *, MotifDrawingContext *) { return -1; }

void DListDrawingEngineBase::ciChangeDirSymbol(void *, Range, hvBool_t) {}

void DListDrawingEngineBase::ciDrawHierSymbol(Range *, MotifDrawingContext *, hvBool_t, hvBool_t) {}

namespace {
void toRange(const ViewRect &v, Range *out) { out->setXYWH(v.x, v.y, v.w, v.h); }
}  // namespace

// Like the three functions after it, fills the output with a rectangle computed by a view helper
// from the row's position and height, and returns 1 in every case. The row and the output must not
// be null.
int DListDrawingEngineBase::ciGetTreeSymRect(void *, Range *row, Range *out, MotifDrawingContext *c, int level)
{
    toRange(viewTreeSymRect(row->x1, row->y1, row->height, fontHeight(c), level), out);
    return 1;
}

int DListDrawingEngineBase::ciGetFolderSymRect(void *, Range *row, Range *out, MotifDrawingContext *c, int level)
{
    toRange(viewFolderSymRect(row->x1, row->y1, row->height, fontHeight(c), level), out);
    return 1;
}

int DListDrawingEngineBase::ciGetSelSymRect(void *, Range *row, Range *out)
{
    toRange(viewSelSymRect(row->x1, row->y1, row->height), out);
    return 1;
}

int DListDrawingEngineBase::ciGetNameRect(void *, Range *row, Range *out)
{
    toRange(viewNameRect(row->x1, row->y1, row->width, row->height), out);
    return 1;
}

// Keeps the pointer, not a copy, so the text must stay valid until the path is switched off or
// replaced. Switching off also drops the pointer.
void DListDrawingEngineBase::ciDisplayPath(hvBool_t on, char *text)
{
    displayPath = on ? 1 : 0;
    path = on ? text : nullptr;
}

// One font height per level: level 3 with a height of 13 gives 39.
int DListDrawingEngineBase::ciGetIndendOffset(Range &, MotifDrawingContext *c, unsigned short level)
{
    return level * fontHeight(c);
}

namespace {
// Made once at the first row's size; the highlighted variants on palette entry 1.
Pixmap makeIcon(MotifDrawingContext *c, const char *name, int size, int background)
{
    int w = 0, h = 0;
    return MotUtilIconToPixmap(name, c->application, c->application->getDepth(), size, size, MotifIconConvertExact, &w, &h,
                               1, c->application->getPixelForIndex(background));
}
}  // namespace

// Runs on the first row drawn and then never again for this engine. If the context is not usable
// yet, the flag stays 0 and the next row tries again.
void DListDrawingEngineBase::loadSelIcons(MotifDrawingContext *c, int h)
{
    if (selIconsLoaded || !usable(c) || !c->application)
        return;
    display = c->display;
    pixmapSize = viewPixmapSize(h);
    selFull = makeIcon(c, "selectf", pixmapSize, 0);
    selPartial = makeIcon(c, "selectp", pixmapSize, 0);
    selNone = makeIcon(c, "selectn", pixmapSize, 0);
    selAll = makeIcon(c, "selecta", pixmapSize, 0);
    selIconsLoaded = 1;
}

void DListDrawingEngineBase::loadActiveIcons(MotifDrawingContext *c, int h)
{
    if (activeIconsLoaded || !usable(c) || !c->application)
        return;
    display = c->display;
    // Keeps a size already chosen by another loader, because copyPixmap copies icons of every kind
    // with this one member as their width and height.
    if (!pixmapSize)
        pixmapSize = viewPixmapSize(h);
    inactive = makeIcon(c, "inact12", pixmapSize, 0);
    inactiveHighlighted = makeIcon(c, "inact12", pixmapSize, 1);
    activeIconsLoaded = 1;
}

void DListDrawingEngineBase::loadTreeIcons(MotifDrawingContext *c, int h)
{
    if (treeIconsLoaded || !usable(c) || !c->application)
        return;
    display = c->display;
    if (!pixmapSize)
        pixmapSize = viewPixmapSize(h);
    folderClosed = makeIcon(c, "qorfold1", pixmapSize, 0);
    folderClosedHl = makeIcon(c, "qorfold1", pixmapSize, 1);
    folderOpen = makeIcon(c, "qorfold2", pixmapSize, 0);
    folderOpenHl = makeIcon(c, "qorfold2", pixmapSize, 1);
    machine = makeIcon(c, "machine", pixmapSize, 0);
    machineHl = makeIcon(c, "machine", pixmapSize, 1);
    drive = makeIcon(c, "drive", pixmapSize, 0);
    driveHl = makeIcon(c, "drive", pixmapSize, 1);
    network = makeIcon(c, "network", pixmapSize, 0);
    networkHl = makeIcon(c, "network", pixmapSize, 1);
    description = makeIcon(c, "descrip", pixmapSize, 0);
    descriptionHl = makeIcon(c, "descrip", pixmapSize, 1);
    treeIconsLoaded = 1;
}

// A zero handle is skipped, so an icon that is not loaded leaves a gap instead of causing an X
// error. The size is the one fixed at load time, while the shift follows the height of the current
// row.
void DListDrawingEngineBase::copyPixmap(MotifDrawingContext *c, Pixmap p, int x, int y, int h)
{
    if (!p || !usable(c) || !c->drawable)
        return;
    int shift = viewPixmapShift(h);
    XCopyArea(c->display, p, c->drawable, c->gc, 0, 0, unsigned(pixmapSize), unsigned(pixmapSize), x + shift, y + shift);
}

Pixmap DListDrawingEngineBase::getSelectionPixmap(int state) const
{
    switch (state) {
    case SEL_PARTIAL: return selPartial;
    case SEL_FULL: return selFull;
    case SEL_ALL: return selAll;
    // Any state without a case of its own is shown with the unselected icon.
    default: return selNone;
    }
}

// The icons must be loaded before getSelectionPixmap reads the handles, hence the loader call
// first. The symbol sits a tenth of the row height in from the row's top left corner.
void DListDrawingEngineBase::ciDrawSelectionSymbol(Range *row, MotifDrawingContext *c, hvSelState_t state)
{
    loadSelIcons(c, row->height);
    copyPixmap(c, getSelectionPixmap(int(state)), row->x1 + row->height / 10, row->y1 + row->height / 10, row->height);
}

// x is an offset from the row's left edge, not a window coordinate. It advances by one row height
// whether or not an icon is drawn, so names of active and inactive versions line up.
void DListDrawingEngineBase::ciDrawActiveSymbol(Range *row, DDrawOptions *options, MotifDrawingContext *c, int *x,
                                                hvBool_t active)
{
    if (!active) {
        loadActiveIcons(c, row->height);
        copyPixmap(c, options && options->highlight ? inactiveHighlighted : inactive, *x + row->x1 + row->height / 10,
                   row->y1 + row->height / 10, row->height);
    }
    *x += row->height;
}

// Draws, in this order, the connector lines, the expand box over them and the node's symbol. The
// options must not be null, and nestingLevel counts from 1 for the outermost rows.
void DListDrawingEngineBase::ciDrawDirectoryLines(Range &row, MotifDrawingContext *c, DDrawOptions *o)
{
    if (!usable(c))
        return;
    int h = row.height, f = fontHeight(c), L = o->nestingLevel, x = row.x1, y = row.y1;
    // Must run before the handle arrays further down are filled, since they copy the members'
    // values at that point.
    loadTreeIcons(c, h);
    XSetForeground(c->display, c->gc, pixel(c, o->highlight ? 0 : 1));
    int top = L - 1 < VIEW_ANCESTOR_DEPTHS ? L - 1 : VIEW_ANCESTOR_DEPTHS;
    // Vertical lines that only pass through this row on behalf of its ancestors. At level 3 these
    // are depths 0 and 1; depth 2 is the row's own connector, handled below.
    for (int n = 0; n <= L - 2 && n < VIEW_ANCESTOR_DEPTHS; n++)
        if (viewAncestorBit(o->ancestorLines, n)) {
            int cx = viewConnectorX(x, h, f, n);
            line(c, cx, y, cx, y + h);
        }
    // Levels the connector bits cannot hold draw no connector of their own.
    if (top == L - 1) {
        int cx = viewConnectorX(x, h, f, L - 1);
        // With a later sibling the connector runs the full height; the last child gets only the
        // upper half, which forms a corner with the horizontal stub. A first-level row with no
        // later sibling gets no connector.
        bool later = viewAncestorBit(o->ancestorLines, L - 1);
        if (later)
            line(c, cx, y, cx, y + h);
        else if (L >= 2)
            line(c, cx, y, cx, y + h / 2);
        if (later || L >= 2)
            line(c, cx, y + h / 2, cx + f / 2, y + h / 2);
    }
    // Starts the line down to the children. It uses depth L, the same x at which a child on level
    // L + 1 draws its own connector, so the pieces meet across the row border.
    if (o->expanded && o->hasVisibleChildren) {
        int cx = viewConnectorX(x, h, f, L);
        line(c, cx, y + f / 10 + viewSymbolSize(h), cx, y + h);
    }
    ViewRect box = viewExpandBox(x, y, h, f, L);
    int b = box.w;
    // The box is drawn over the background so that the connector does not cross it.
    XSetForeground(c->display, c->gc, pixel(c, o->highlight ? 1 : 0));
    if (c->drawable)
        XFillRectangle(c->display, c->drawable, c->gc, box.x, box.y, unsigned(b), unsigned(b));
    XSetForeground(c->display, c->gc, pixel(c, o->highlight ? 0 : 1));
    if (c->drawable)
        XDrawRectangle(c->display, c->drawable, c->gc, box.x, box.y, unsigned(b), unsigned(b));
    // The horizontal stroke alone makes a minus for an expanded row, and the vertical one turns it
    // into a plus. With b = 10 each stroke runs from 2 to 8 through the middle at 5. Other rows
    // keep an empty box.
    if (o->collapsable) {
        line(c, box.x + b / 5, box.y + b / 2, box.x + 4 * b / 5, box.y + b / 2);
        if (!o->expanded)
            line(c, box.x + b / 2, box.y + b / 5, box.x + b / 2, box.y + 4 * b / 5);
    }
    // The order must match the symbolKind values and that of the highlighted array below. A value
    // outside 0 to 5 falls back to entry 1, the drive.
    Pixmap normal[] = {machine, drive, network, description, folderClosed, folderOpen};
    Pixmap lit[] = {machineHl, driveHl, networkHl, descriptionHl, folderClosedHl, folderOpenHl};
    int k = o->symbolKind >= 0 && o->symbolKind <= 5 ? o->symbolKind : 1;
    copyPixmap(c, o->highlight ? lit[k] : normal[k], x + 2 * h + (L - 1) * f + f / 20, y + f / 10, h);
}

// Paints one tree row. The background fill comes first because it covers the whole row; everything
// after it draws on top. The options must not be null.
void DListDrawingEngineBase::drawTreeRow(void *data, Range &row, DDrawOptions *o, MotifDrawingContext *c, bool directory)
{
    if (!usable(c) || !data)
        return;
    DcgBaseNode *node = static_cast<DcgBaseNode *>(data);
    int h = row.height, f = fontHeight(c), L = o->nestingLevel;
    FillRect(&row, unsigned(pixel(c, o->highlight ? 1 : 0)), c);
    const char *name = directory ? shownName(node) : (node->name ? node->name : "");
    if (name[0]) {
        int tx = viewTreeTextX(row.x1, h, f, L);
        if (directory && o->active) {
            // A triangle pointing right, just left of the name. In a row 20 high it spans tx - 14
            // to tx - 6 across and 6 to 14 down, with its tip at 10.
            XPoint p[3] = {{short(tx - h * 7 / 10), short(row.y1 + h * 3 / 10)},
                           {short(tx - h * 7 / 10), short(row.y1 + h - h * 3 / 10)},
                           {short(tx - h * 3 / 10), short(row.y1 + h / 2)}};
            XSetForeground(c->display, c->gc, pixel(c, 4));
            if (c->drawable)
                XFillPolygon(c->display, c->drawable, c->gc, p, 3, Convex, CoordModeOrigin);
        }
        if (directory && o->showActiveSymbol) {
            // ciDrawActiveSymbol works with offsets from the row's edge, so tx is converted before
            // the call and back after it. The name thus moves right by one row height.
            int ax = tx - row.x1;
            ciDrawActiveSymbol(&row, o, c, &ax, !versionInactive(node));
            tx = row.x1 + ax;
        }
        // Set again here because the marker above may have left palette entry 4 in the GC.
        XSetForeground(c->display, c->gc, pixel(c, o->highlight ? 0 : 1));
        MotUtilDrawString(c, tx, baseline(row, c), name);
    }
    ciDrawSelectionSymbol(&row, c, node->selState);
    ciDrawHierSymbol(&row, c, 0, 0);
    ciDrawDirectoryLines(row, c, o);
}

// ---------------------------------------------------------------- the tree engines

void DListDrawingBaseNode::ciDrawCellContents(void *node, Range &row, DDrawOptions *o, MotifDrawingContext *c,
                                              DcgColumnHeaderList *)
{
    drawTreeRow(node, row, o, c, false);
}

// Measures the name in full, as drawTreeRow draws it for these nodes. Without options the row is
// measured as level 1.
int DListDrawingBaseNode::ciGetCellWidth(void *node, Range &row, DDrawOptions *o, MotifDrawingContext *c)
{
    const DcgBaseNode *n = static_cast<const DcgBaseNode *>(node);
    int tw = n && n->name ? MotUtilTextWidth(c, n->name) : 0;
    return viewTreeCellWidth(tw, row.height, fontHeight(c), o ? o->nestingLevel : 1);
}

void DListDrawingDirectory::ciDrawCellContents(void *node, Range &row, DDrawOptions *o, MotifDrawingContext *c,
                                               DcgColumnHeaderList *)
{
    drawTreeRow(node, row, o, c, true);
}

int DListDrawingDirectory::ciGetCellWidth(void *node, Range &row, DDrawOptions *o, MotifDrawingContext *c)
{
    const DcgBaseNode *n = static_cast<const DcgBaseNode *>(node);
    int tw = n && n->name ? MotUtilTextWidth(c, n->name) : 0;
    return viewTreeCellWidth(tw, row.height, fontHeight(c), o ? o->nestingLevel : 1);
}

// ---------------------------------------------------------------- file rows

void DListDrawingFile::cellText(DcgBaseNode *node, int kind, int operationType, char *out, size_t size)
{
    // Set before any early exit, so a column without a value reads as empty text and the caller
    // draws nothing. The buffer must hold at least one byte.
    out[0] = 0;
    if (!node || size < 2)
        return;
    // Only file and directory nodes have the attributes read below. For other nodes f and a stay
    // null, and just the name column gives text.
    const DcgFileNode *f = node->nodeType == DCG_NODE_FILE || node->nodeType == DCG_NODE_DIRECTORY
                               ? static_cast<const DcgFileNode *>(node)
                               : nullptr;
    const Attrib *a = f ? f->attrib : nullptr;
    char date[DATE_STRING_SIZE];
    switch (kind) {
    case CG_COL_NAME: snprintf(out, size, "%s", shownName(node)); break;
    case CG_COL_SIZE:
        if (a) {
            char text[64];
            // The 64-bit size goes in as its upper and lower 32-bit halves. A result of 6
            // characters gets 6 leading blanks below; one of 12 or more is left unpadded.
            numFormatUint64ToMegKB(uint32(a->size >> 32), uint32(a->size), text, sizeof text, 12);
            // The field is right-aligned in 12 characters: keep its blanks.
            size_t n = strlen(text);
            snprintf(out, size, "%*s", n < 12 ? 12 : int(n), text);
        }
        break;
    case CG_COL_MODIFIED:
    case CG_COL_CREATED:
    case CG_COL_ACCESSED:
        if (a) {
            time_t t = kind == CG_COL_MODIFIED ? time_t(a->dep.mtime) : kind == CG_COL_CREATED ? time_t(a->dep.ctime)
                                                                                              : time_t(a->dep.atime);
            snprintf(out, size, "%s", dateTimeToString(&t, date));
        }
        break;
    case CG_COL_MGMTCLASS:
        if (a) {
            PolicyObject *policy = currentPolicy();
            const char *name = nullptr;
            if (policy) {
                // For backup and archive the bound class is named when the file has a binding. An
                // unbound file gets the name from the null-name lookup for archive but stays blank
                // for backup. Other operations look the id up without testing the binding.
                if (operationType == FUNC_BACKUP || operationType == FUNC_BACKUP_1 || operationType == FUNC_ARCHIVE) {
                    if (pbGetBindKind(a) != 0) {
                        name = policy->psqGetMCName(policy, a->mcId, 0);
                    } else if (operationType == FUNC_ARCHIVE) {
                        mcEntry_t *mc = policy->psqGetMC(policy, nullptr, 0);
                        name = mc ? mc->mcName : nullptr;
                    }
                } else {
                    name = policy->psqGetMCName(policy, a->mcId, 1);
                }
            }
            snprintf(out, size, "%s", name ? name : "");
        }
        break;
    case CG_COL_DATE:
        if (f && f->serverAttrib)
            snprintf(out, size, "%s", dateNfDateToString(&f->serverAttrib->insDate, date));
        break;
    default: break;
    }
}

void DListDrawingFile::ciDrawCellContents(void *data, Range &row, DDrawOptions *o, MotifDrawingContext *c,
                                          DcgColumnHeaderList *columns)
{
    if (!usable(c) || !data)
        return;
    DcgBaseNode *node = static_cast<DcgBaseNode *>(data);
    int h = row.height, f = fontHeight(c);
    FillRect(&row, unsigned(pixel(c, o->highlight ? 1 : 0)), c);
    // Excluded wins over highlighted: such a row keeps palette entry 4 for its text even on the
    // highlight background.
    unsigned long text = pixel(c, o->excluded ? 4 : o->highlight ? 0 : 1);
    if (!columns) {
        // A file in the tree view (no file list beside it): its name after the indentation.
        int tx = row.x1 + 2 * h + o->nestingLevel * f;
        XSetForeground(c->display, c->gc, text);
        MotUtilDrawString(c, tx, baseline(row, c), shownName(node));
        ciDrawSelectionSymbol(&row, c, node->selState);
        return;
    }
    int left = 0;
    bool nameSeen = false;
    // The list itself holds the iteration position, so nothing called inside the loop may iterate
    // the same column list.
    columns->cgPrimeIterator();
    while (DcgColHeadItem *col = columns->cgGetNextColumn()) {
        // A hidden column does not advance left, so the visible ones close up without a gap.
        if (!col->visible)
            continue;
        Range cell;
        cell.setXYWH(row.x1 + left, row.y1, int(col->width), h);
        // Keeps a long text from running into the next column.
        ciSetClipRectangle(c, &cell);
        XSetForeground(c->display, c->gc, text);
        char buffer[1100];
        int kind = col->itemType;
        bool nameCell = kind == CG_COL_NAME || kind == CG_COL_SECOND_TEXT;
        // While paths are displayed, the first name column shows the name and any later one the
        // path. A second-text column shows the path or stays blank, never the name.
        if (kind == CG_COL_SECOND_TEXT || (kind == CG_COL_NAME && displayPath && nameSeen))
            snprintf(buffer, sizeof buffer, "%s", displayPath && path ? path : "");
        else
            cellText(node, kind, o->operationType, buffer, sizeof buffer);
        if (nameCell) {
            // In the file list one row height leaves room for the selection symbol. In the tree
            // the indentation is added: h = 20, f = 13 and level 2 give 40 + 26 = 66.
            int tx = o->inFileList ? h : 2 * h + o->nestingLevel * f;
            if (o->showActiveSymbol)
                ciDrawActiveSymbol(&cell, o, c, &tx, !versionInactive(node));
            XSetForeground(c->display, c->gc, text);
            if (buffer[0])
                MotUtilDrawString(c, cell.x1 + tx, baseline(row, c), buffer);
            ciDrawSelectionSymbol(&cell, c, node->selState);
            nameSeen = true;
        } else if (buffer[0]) {
            MotUtilDrawString(c, cell.x1 + h / 3, baseline(row, c), buffer);
        }
        left += int(col->width);
    }
    // Without this the next row's background fill would be confined to the last column drawn here.
    ciSetClipRectangle(c);
}

// ---------------------------------------------------------------- the header

void ciDrawColumnHeaderContents(void *, Range *range, int, MotifDrawingContext *c, DcgColumnHeaderList *columns)
{
    if (!usable(c) || !range || !columns)
        return;
    DListDrawingEngineBase::FillRect(range, unsigned(pixel(c, 0)), c);
    int h = range->height;
    bool sorted = columns->getSortedMode() == 1;
    // Sorted mode indents every title further, not just the sorted one, so the titles stay aligned
    // and the arrow fits in front.
    int offset = sorted ? h / 2 : h / 3;
    int left = range->x1;
    bool first = true;
    columns->cgPrimeIterator();
    while (DcgColHeadItem *col = columns->cgGetNextColumn()) {
        if (!col->visible)
            continue;
        // Set for each column, since the arrow of an earlier one changes the foreground.
        XSetForeground(c->display, c->gc, pixel(c, 1));
        if (!first)
            line(c, left, range->y1, left, range->y2);
        line(c, range->x1, range->y2, range->x2, range->y2);
        first = false;
        if (col->title[0]) {
            Range cell;
            cell.setXYWH(left, range->y1, int(col->width), h);
            DListDrawingEngineBase::ciSetClipRectangle(c, &cell);
            if (sorted && col->sorted) {
                // Rounded down to an even number so that the tip lies exactly in the middle: h =
                // 20 gives 5, then 4. Headers less than 9 high come to 0 or below and get no
                // arrow.
                int t = h / 3 - 1;
                t -= t % 2;
                if (t > 0) {
                    int cy = range->y1 + h / 2, lx = left + 2;
                    XPoint p[3];
                    // Descending puts the base below and the tip above, so the arrow points up;
                    // any other sort type points down.
                    if (col->sortType == HV_SORT_DESCENDING) {
                        p[0] = {short(lx), short(cy + t)};
                        p[1] = {short(lx + t), short(cy + t)};
                        p[2] = {short(lx + t / 2), short(cy - t)};
                    } else {
                        p[0] = {short(lx), short(cy - t)};
                        p[1] = {short(lx + t), short(cy - t)};
                        p[2] = {short(lx + t / 2), short(cy + t)};
                    }
                    XSetForeground(c->display, c->gc, pixel(c, 6));
                    if (c->drawable)
                        XFillPolygon(c->display, c->drawable, c->gc, p, 3, Convex, CoordModeOrigin);
                }
            }
            XSetForeground(c->display, c->gc, pixel(c, 1));
            MotUtilDrawString(c, left + offset, DListDrawingEngineBase::baseline(*range, c), col->title);
            // The next column's separator and the bottom line lie outside this title's cell, so
            // the clip must go before the loop continues.
            DListDrawingEngineBase::ciSetClipRectangle(c);
        }
        left += int(col->width);
    }
}

namespace {
void deleteEngine(DListDrawingEngineBase *e) { delete e; }
}  // namespace

// Hands the tree class a function that deletes engines through the base class, which runs the
// destructor that frees the pixmaps.
void DListDrawingInstallDeleter() { DcgBaseTree::cgSetDrawingEngineDeleter(deleteEngine); }
