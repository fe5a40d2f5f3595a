// DcgStatusBar: building the status texts (ready, opened, loading, loaded, reading), shortening paths to 60 characters, and sending them to a window or a controller.
#include "client/comgui/tree/dcgstatus.h"
#include <cassert>
#include <cstdio>
#include <cstring>
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/shared/dcgctrl.h"
#include "client/comgui/tree/dcgfstree.h"
#include "client/comgui/shared/dcursor.h"
#include "client/comgui/hub/guiseams.h"
#include "common/nls/nlmsg.h"
#include "common/ut/strutils.h"

namespace {
// The path a MessageSpec_t carries, shortened in place as the callers expect, then formatted.
void withPath(char *out, unsigned msg, MessageSpec_t *spec, bool count)
{
    // The spec's path is used as the working buffer, so it must be writable text that the caller
    // no longer needs in full. A null path gives an empty text, whether or not a count was asked
    // for.
    char *path = static_cast<char *>(spec->arg);
    if (!path) {
        out[0] = '\0';
        return;
    }
    strCompressPathName(path, STATUS_PATH_WIDTH);
    if (count)
        nlsnprintf(out, STATUS_TEXT_SIZE, msg, path, spec->count);
    else
        nlsnprintf(out, STATUS_TEXT_SIZE, msg, path);
}

// The text of one kind into out; kind 1 is built by the caller's own form.
void build(char *out, MessageType_t type, MessageSpec_t *spec)
{
    // Cleared first, so that the branches that format nothing still leave an empty string to send.
    out[0] = '\0';
    // Loading is exempt along with the two kinds that need no spec here: called without one, it
    // leaves the text empty but still makes its cursor call.
    if (type != MSG_READY && type != MSG_AFTER_OPEN && type != MSG_LOADING)
        assert(spec != nullptr && "msgSpecP != NULL");
    switch (type) {
    case MSG_READY:
        nlsnprintf(out, STATUS_TEXT_SIZE, 15783);
        dcgSpinCursor(0);
        break;
    case MSG_LOADING:
        if (spec)
            withPath(out, 15782, spec, true);
        dcgSpinCursor(1);
        break;
    case MSG_LOADED: withPath(out, 15785, spec, false); break;
    case MSG_READING: withPath(out, 15784, spec, false); break;
    // Takes every kind not listed, negative ones included; only msgNumber is read, while arg, node
    // and count are ignored.
    default:
        if (spec)
            nlsnprintf(out, STATUS_TEXT_SIZE, spec->msgNumber);
        break;
    }
}

void afterOpen(char *out, DcgFileSystemTree *tree, void *node)
{
    out[0] = '\0';
    if (!tree || !node)
        return;
    char fs[FST_FS_SIZE], path[FST_PATH_SIZE], shown[FST_FS_SIZE + FST_PATH_SIZE];
    // A failed lookup may leave the buffers half filled, so both are emptied and the node's name
    // is shown instead.
    if (tree->cgGetFilespacePath(node, 1, fs, path, nullptr, nullptr) != 0)
        fs[0] = path[0] = '\0';
    if (fs[0]) {
        // The root file space already is the slash the path begins with. With "/" and "/home/a"
        // the path alone is shown, not "//home/a"; with "/" and no path, "/"; with "/usr" and
        // "/lib" the two are joined to "/usr/lib".
        if (std::strcmp(fs, "/") == 0)
            std::snprintf(shown, sizeof shown, "%s", path[0] ? path : "/");
        else
            std::snprintf(shown, sizeof shown, "%s%s", fs, path);
    } else {
        const char *name = tree->cgGetNodeName(node);
        // Copied before it is shortened, because the shortening below works in place and would
        // otherwise alter the name held in the tree.
        std::snprintf(shown, sizeof shown, "%s", name ? name : "");
    }
    strCompressPathName(shown, STATUS_PATH_WIDTH);
    nlsnprintf(out, STATUS_TEXT_SIZE, 15781, shown);
}
}  // namespace

char *DcgStatusBar::cgMessageAfterOpen(DcgFileSystemTree *tree, void *node)
{
    static char text[STATUS_TEXT_SIZE];
    afterOpen(text, tree, node);
    return text;
}

char *DcgStatusBar::cgMessageAfterOpen(GuiWindow *window, DcgFileSystemTree *tree, void *node)
{
    static char text[STATUS_TEXT_SIZE];
    afterOpen(text, tree, node);
    // A null tree counts as not filtered, so the button is still told 0 and does not keep the
    // state of the node opened before.
    cgUpdateFilterButton(window, tree && tree->cgNodeIsFiltered(node) ? 1 : 0);
    return text;
}

char *DcgStatusBar::cgMessageAfterOpen(DcgBaseController *controller, DcgFileSystemTree *tree, void *node)
{
    static char text[STATUS_TEXT_SIZE];
    afterOpen(text, tree, node);
    cgUpdateFilterButton(controller, tree && tree->cgNodeIsFiltered(node) ? 1 : 0);
    return text;
}

char *DcgStatusBar::cgCustomMessage(GuiWindow *window, MessageType_t type, MessageSpec_t *spec)
{
    static char text[STATUS_TEXT_SIZE];
    // Here arg holds a tree, not a path, so this kind must not reach build. The nested call sends
    // the filter-button inform, which therefore arrives before the status text. Its result lies in
    // that function's own buffer and is copied into this one.
    if (type == MSG_AFTER_OPEN) {
        const char *t = spec ? cgMessageAfterOpen(window, static_cast<DcgFileSystemTree *>(spec->arg), spec->node) : "";
        std::snprintf(text, sizeof text, "%s", t);
    } else {
        build(text, type, spec);
    }
    if (window)
        window->ciListenToInforms(INFORM_STATUS_TEXT, text);
    return text;
}

char *DcgStatusBar::cgCustomMessage(DcgBaseController *controller, MessageType_t type, MessageSpec_t *spec)
{
    static char text[STATUS_TEXT_SIZE];
    if (type == MSG_AFTER_OPEN) {
        const char *t =
            spec ? cgMessageAfterOpen(controller, static_cast<DcgFileSystemTree *>(spec->arg), spec->node) : "";
        std::snprintf(text, sizeof text, "%s", t);
    } else {
        build(text, type, spec);
    }
    if (controller)
        controller->cgListenToInforms(INFORM_STATUS_TEXT, text);
    return text;
}

void DcgStatusBar::cgUpdateFilterButton(GuiWindow *window, int on)
{
    // The inform carries the address of this parameter, which ends with the call: a receiver must
    // read the value at once and not keep the pointer.
    if (window)
        window->ciListenToInforms(INFORM_FILTER_BUTTON, &on);
}

void DcgStatusBar::cgUpdateFilterButton(DcgBaseController *controller, int on)
{
    if (controller)
        controller->cgListenToInforms(INFORM_FILTER_BUTTON, &on);
}

int DcgStatusBar::cgLoadTreeCallback(char *path, int count, void *controller)
{
    // The cast back from void adjusts nothing, so the pointer registered with the callback must
    // have been a DcgBaseController pointer when it was converted.
    DcgBaseController *c = static_cast<DcgBaseController *>(controller);
    static char text[STATUS_TEXT_SIZE];
    // Reports on every fifth entry only: counts 5, 10 and 15 send a text, while 0, 3 and 7 do
    // nothing. A count of -1 marks the end and brings back the ready text; other negative counts
    // are ignored.
    if (count > 0 && count % 5 == 0) {
        dcgSpinCursor(1);
        if (path) {
            strCompressPathName(path, STATUS_PATH_WIDTH);
            nlsnprintf(text, sizeof text, 15782, path, count);
        } else {
            nlsnprintf(text, sizeof text, 15782, "", count);
        }
        if (c)
            c->cgListenToInforms(INFORM_STATUS_TEXT, text);
    } else if (count == -1) {
        dcgSpinCursor(0);
        nlsnprintf(text, sizeof text, 15783);
        if (c)
            c->cgListenToInforms(INFORM_STATUS_TEXT, text);
    }
    return 0;
}
