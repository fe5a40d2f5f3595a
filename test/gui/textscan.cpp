// The missing-text scan over a widget tree and its popups.
#include "test/gui/textscan.h"
#include <Xm/Label.h>
#include <Xm/Xm.h>
#include <X11/IntrinsicP.h>
#include <X11/CoreP.h>
#include <cstring>

namespace {
// A label's text; a picture's label string is never shown, so it counts as none.
std::string labelText(Widget w)
{
    if (!XmIsLabel(w))
        return "";
    unsigned char type = XmSTRING;
    XtVaGetValues(w, XmNlabelType, &type, nullptr);
    if (type == XmPIXMAP)
        return "";
    XmString s = nullptr;
    XtVaGetValues(w, XmNlabelString, &s, nullptr);
    if (!s)
        return "";
    char *text = (char *)XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL);
    XmStringFree(s);
    std::string out = text ? text : "";
    XtFree(text);
    return out;
}

// "?n?" (the framework), "??nnnnn??" (the text function, which holds "?nnnnn?") or "?????"
// (the catalogue).
bool looksMissing(const std::string &t)
{
    if (t.find("?????") != std::string::npos)
        return true;
    for (size_t i = t.find('?'); i != std::string::npos; i = t.find('?', i + 1)) {
        size_t j = i + 1;
        while (j < t.size() && t[j] >= '0' && t[j] <= '9')
            j++;
        if (j > i + 1 && j < t.size() && t[j] == '?')
            return true;
    }
    return false;
}

// A widget named after its message ("res" and the number) was given one.
bool namedForAMessage(const char *name)
{
    if (!name || strncmp(name, "res", 3) != 0 || !name[3])
        return false;
    for (const char *p = name + 3; *p; p++)
        if (*p < '0' || *p > '9')
            return false;
    return true;
}

bool emptyGivenLabel(Widget w)
{
    if (!XmIsLabel(w) || !namedForAMessage(XtName(w)))
        return false;
    unsigned char type = XmSTRING;
    XtVaGetValues(w, XmNlabelType, &type, nullptr);
    return type != XmPIXMAP && labelText(w).empty();
}

void collectMissing(Widget w, std::vector<std::string> &out)
{
    std::string text = labelText(w);
    if (looksMissing(text))
        out.push_back(std::string(XtName(w)) + ": " + text);
    else if (emptyGivenLabel(w))
        out.push_back(std::string(XtName(w)) + ": (empty)");
    if (XtIsComposite(w)) {
        WidgetList children = nullptr;
        Cardinal n = 0;
        XtVaGetValues(w, XmNchildren, &children, XmNnumChildren, &n, nullptr);
        for (Cardinal i = 0; i < n; i++)
            collectMissing(children[i], out);
    }
    if (XtIsWidget(w))
        for (Cardinal i = 0; i < w->core.num_popups; i++)
            collectMissing(w->core.popup_list[i], out);
}
}  // namespace

std::vector<std::string> hvGuiMissingTexts(Widget root)
{
    std::vector<std::string> out;
    if (root)
        collectMissing(root, out);
    return out;
}

bool hvGuiTextMissing(const char *text) { return text && looksMissing(text); }
