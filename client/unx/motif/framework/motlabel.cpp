// MotifLabel and MotifIcon: a text label that stores its whole text, and a label showing an icon of the library.
#include "client/unx/motif/framework/motlabel.h"
#include <Xm/Label.h>
#include <Xm/Xm.h>
#include <cstring>
#include "client/unx/motif/framework/alloc/motmem.h"
#include "client/unx/motif/framework/motmsg.h"
#include "common/nls/nlsinfo.h"

// Creates labels from a text, a message number or an icon name. The constructors all end in
// create, which makes and manages the widget but leaves the stored text empty, so getLabel returns
// "" until setLabel has been called. The icon variant starts as a label with an empty text and is
// then switched to a pixmap, which it owns and frees. Without a parent no widget is made, and the
// later calls that would touch it do nothing to it.
MotifLabel::MotifLabel(Widget parent, const char *n, const char *text) : MotifComponent(n)
{
    create(parent, text, 0);
}

MotifLabel::MotifLabel(MotifComponent *parent, const char *n, const char *text) : MotifComponent(n)
{
    create(parent ? parent->getWidget() : nullptr, text, 0);
}

MotifLabel::MotifLabel(MotifComponent *parent, const char *n, const char *text, char alignment) : MotifComponent(n)
{
    create(parent ? parent->getWidget() : nullptr, text, alignment);
}

MotifLabel::MotifLabel(MotifComponent *parent, const char *n, int message, char alignment) : MotifComponent(n)
{
    create(parent ? parent->getWidget() : nullptr, MotifMessage(message), alignment);
}

void MotifLabel::create(Widget parent, const char *text, char alignment)
{
    label[0] = 0;
    if (!parent)
        return;
    // Room for the two resources there can be; k counts those really set, because the alignment is
    // left out for an unknown letter.
    Arg args[2];
    int k = 0;
    if (alignment == 'L' || alignment == 'C' || alignment == 'R') {
        XtSetArg(args[k], XmNalignment,
                 alignment == 'L' ? XmALIGNMENT_BEGINNING : alignment == 'C' ? XmALIGNMENT_CENTER : XmALIGNMENT_END);
        k++;
    }
    XmString s = XmStringCreateLocalized(const_cast<char *>(text ? text : ""));
    XtSetArg(args[k], XmNlabelString, s);
    k++;
    setWidget(XmCreateLabel(parent, motWidgetName(name), args, Cardinal(k)));
    // The label widget keeps its own copy of the string, so this one can be freed at once.
    XmStringFree(s);
    manage();
}

MotifLabel::~MotifLabel() {}

// The text is stored even when there is no widget. For "Two\nlines", getLabel returns all of it
// while the widget shows "Two".
void MotifLabel::setLabel(const char *text)
{
    if (!text)
        text = "";
    // Bounded in bytes: the NLS copy counts characters in multibyte mode.
    MotUtilCopyBounded(label, sizeof label, text);
    if (!widget)
        return;
    XmString s;
    const char *newline = nls.StrChr ? nls.StrChr(text, '\n') : std::strchr(text, '\n');
    if (newline) {
        std::size_t len = std::strlen(text);
        // The caller's text is const and cannot be cut in place, so the cut is made in a copy. If
        // that cannot be allocated, the widget keeps its previous string.
        char *first = new ("MotifLabel::setLabel", "char", "for remove ^n") char[len + 1];
        if (!first)
            return;
        std::memcpy(first, text, len + 1);
        first[newline - text] = 0;
        s = XmStringCreateLocalized(first);
        MemCheckForDelete(first, "MotifLabel::setLabel");
        delete[] first;
    } else
        s = XmStringCreateLocalized(const_cast<char *>(text));
    XtVaSetValues(widget, XmNlabelString, s, nullptr);
    XmStringFree(s);
}

void MotifLabel::setLabel(int message) { setLabel(MotifMessage(message)); }

// With this off, the widget keeps its size when setLabel changes the text.
void MotifLabel::allowRecomputeSize(char on)
{
    if (widget)
        XtVaSetValues(widget, XmNrecomputeSize, on ? True : False, nullptr);
}

void MotifLabel::setForegroundColor(unsigned long pixel)
{
    if (widget)
        XtVaSetValues(widget, XmNforeground, Pixel(pixel), nullptr);
}

// The base is built with an empty text; application must be set before setIcon runs, which returns
// at once without it.
MotifIcon::MotifIcon(MotifComponent *parent, const char *n, const char *iconName, MotifApplication *app)
    : MotifLabel(parent, n, ""), application(app), pixmap(0)
{
    setIcon(iconName);
}

MotifIcon::~MotifIcon()
{
    if (pixmap && application)
        XFreePixmap(application->getDisplay(), pixmap);
    pixmap = 0;
}

void MotifIcon::setIcon(const char *iconName)
{
    if (!application || !widget)
        return;
    Pixmap fresh = MotUtilIconToPixmap(iconName, application, application->getDepth(), nullptr, nullptr);
    if (!fresh)
        return;
    // The widget is moved to the new pixmap before the old one is freed, so it never holds a freed
    // id. Setting the label type each time also covers the first call, when the widget is still a
    // text label.
    XtVaSetValues(widget, XmNlabelType, XmPIXMAP, XmNlabelPixmap, fresh, XmNlabelInsensitivePixmap, fresh, nullptr);
    if (pixmap)
        XFreePixmap(application->getDisplay(), pixmap);
    pixmap = fresh;
}
