// MotifIconButton and MotifIconTextButton: push buttons that show library icons, alone or beside a text, with their own pixmaps.
#include <Xm/PushB.h>
#include <Xm/Xm.h>
#include <cstring>
#include <initializer_list>
#include "client/unx/motif/framework/alloc/motmem.h"
#include "client/unx/motif/framework/motbutton.h"
#include "client/unx/motif/framework/motutil.h"
#include "common/nls/nlsinfo.h"

// Builds push buttons whose face is a pixmap made from a named icon. One kind shows the icon
// itself, with optional pictures for the pressed and the greyed state; the other paints icon and
// text into one pixmap and derives a faded copy for the greyed state. Both rely on the base class
// having made the widget, and stop early without a widget or an application, leaving their pixmap
// members at zero. The widget is only told the pixmap ids: the button objects keep them and free
// them in their destructors on the application's display.
MotifIconButton::MotifIconButton(MotifComponent *parent, const char *n, const char *iconName, MotifApplication *app,
                                 XtCallbackProc cb, XtPointer data)
    : MotifPushButton(parent, n, cb, data), application(app), normalPixmap(0), armedPixmap(0), insensitivePixmap(0)
{
    if (!widget || !app)
        return;
    normalPixmap = MotUtilIconToPixmap(iconName, app, app->getDepth(), nullptr, nullptr);
    XtVaSetValues(widget, XmNlabelType, XmPIXMAP, XmNlabelPixmap, normalPixmap, XmNlabelInsensitivePixmap,
                  normalPixmap, nullptr);
}

// The normal icon is installed first for both the sensitive and the insensitive look. An
// insensitive icon, when given, then replaces the second use, so the order of these steps matters.
// With a null armedIcon or insensitiveIcon the matching member stays 0 and the destructor skips
// it.
MotifIconButton::MotifIconButton(MotifComponent *parent, const char *n, const char *normalIcon, const char *armedIcon,
                                 const char *insensitiveIcon, MotifApplication *app, XtCallbackProc cb, XtPointer data)
    : MotifPushButton(parent, n, cb, data), application(app), normalPixmap(0), armedPixmap(0), insensitivePixmap(0)
{
    if (!widget || !app)
        return;
    normalPixmap = MotUtilIconToPixmap(normalIcon, app, app->getDepth(), nullptr, nullptr);
    // Zero margins let the picture reach the button's shadow, which the single-icon constructor
    // does not ask for.
    XtVaSetValues(widget, XmNlabelType, XmPIXMAP, XmNlabelPixmap, normalPixmap, XmNlabelInsensitivePixmap,
                  normalPixmap, XmNmarginHeight, 0, XmNmarginWidth, 0, nullptr);
    if (armedIcon) {
        armedPixmap = MotUtilIconToPixmap(armedIcon, app, app->getDepth(), nullptr, nullptr);
        XtVaSetValues(widget, XmNarmPixmap, armedPixmap, nullptr);
    }
    if (insensitiveIcon) {
        insensitivePixmap = MotUtilIconToPixmap(insensitiveIcon, app, app->getDepth(), nullptr, nullptr);
        XtVaSetValues(widget, XmNlabelInsensitivePixmap, insensitivePixmap, nullptr);
    }
}

MotifIconButton::~MotifIconButton()
{
    Display *d = application ? application->getDisplay() : nullptr;
    // The loop goes over the addresses of the members, so that each one is really set to 0 and not
    // a copy of it. Without an application there is no display to free on, and the ids are just
    // cleared.
    for (Pixmap *p : {&normalPixmap, &armedPixmap, &insensitivePixmap}) {
        if (*p && d)
            XFreePixmap(d, *p);
        *p = 0;
    }
}

void MotifIconButton::setNormalIcon(const char *iconName)
{
    if (!widget || !application)
        return;
    Pixmap fresh = MotUtilIconToPixmap(iconName, application, application->getDepth(), nullptr, nullptr);
    // The widget gets the new pixmap before the old one is freed, so it never refers to an id that
    // has already gone.
    XtVaSetValues(widget, XmNlabelPixmap, fresh, XmNlabelInsensitivePixmap, fresh, nullptr);
    if (normalPixmap)
        XFreePixmap(application->getDisplay(), normalPixmap);
    normalPixmap = fresh;
}

MotifIconTextButton::MotifIconTextButton(MotifComponent *parent, const char *n, const char *iconName, const char *t,
                                         MotifApplication *app, XtCallbackProc cb, XtPointer data)
    : MotifPushButton(parent, n, cb, data), application(app), composedPixmap(0), insensitivePixmap(0), iconPixmap(0),
      text(nullptr), iconWidth(0), iconHeight(0), textWidth(0), fontHeight(0), maxCharWidth(0), fontAscent(0),
      totalWidth(0), totalHeight(0)
{
    if (!t)
        t = " ";
    // The length must be in bytes, because it sizes the allocation and the copy; len + 1 takes the
    // terminator along.
    std::size_t len = nls.StrLenInByte ? nls.StrLenInByte(t) : std::strlen(t);
    text = new ("MotifIconTextButton", "char", "text") char[len + 2];
    if (text)
        std::memcpy(text, t, len + 1);
    // Checked only after the text is stored: a button without a widget still owns its copy, and
    // the destructor can run on it as usual.
    if (!widget || !app || !text)
        return;
    Display *d = app->getDisplay();
    iconPixmap = MotUtilIconToPixmap(iconName, app, app->getDepth(), &iconWidth, &iconHeight);
    // Without an icon the sizes must be 0, as the layout below adds them in unconditionally.
    if (!iconPixmap)
        iconWidth = iconHeight = 0;

    short charW = 0, charH = 0, ascent = 0;
    XFontStruct *font = GetDefaultFont(widget, &charW, &charH, nullptr, nullptr, &ascent, nullptr, nullptr);
    if (font) {
        maxCharWidth = charW;
        fontHeight = charH;
        fontAscent = ascent;
    } else {
        // An Xft rendition gives no core font: a cell from the application's average width, as
        // high as the core fixed fonts are for their width.
        maxCharWidth = app->getAverageCharWidth();
        fontHeight = 2 * maxCharWidth + 1;
        fontAscent = fontHeight * 3 / 4;
    }
    MotifDrawingContext context(app);
    context.font = font;
    textWidth = MotUtilTextWidth(&context, text);

    // Half a character is the gap left of the icon, between icon and text, and right of the text.
    // With a cell 8 wide, an icon of 16 and a text of 40, half is 4 and the width 12 + 16 + 40 =
    // 68; the icon starts at 4, the text at 24, and 4 pixels remain after it.
    int half = maxCharWidth / 2;
    totalWidth = 3 * half + iconWidth + textWidth;
    totalHeight = fontHeight > iconHeight ? fontHeight : iconHeight;
    // X refuses a pixmap with a zero width or height, so both are at least 1.
    if (totalWidth < 1)
        totalWidth = 1;
    if (totalHeight < 1)
        totalHeight = 1;

    // The depth is the one the icon pixmap was made with. XCopyArea needs source and target of
    // equal depth, and the one GC made here is also used on the insensitive pixmap.
    composedPixmap = XCreatePixmap(d, app->getRootWindow(), unsigned(totalWidth), unsigned(totalHeight),
                                   unsigned(app->getDepth()));
    context.drawable = composedPixmap;
    XGCValues values;
    values.foreground = app->getPixelForIndex(0);
    context.gc = XCreateGC(d, composedPixmap, GCForeground, &values);
    XFillRectangle(d, composedPixmap, context.gc, 0, 0, unsigned(totalWidth), unsigned(totalHeight));
    XSetForeground(d, context.gc, app->getPixelForIndex(1));
    if (font)
        XSetFont(d, context.gc, font->fid);
    if (iconPixmap)
        XCopyArea(d, iconPixmap, composedPixmap, context.gc, 0, 0, unsigned(iconWidth), unsigned(iconHeight), half,
                  (totalHeight - iconHeight) / 2);
    // The y position is the baseline, not the top of the text. With an icon 32 high, a font height
    // of 15 and an ascent of 11, it is 17 / 2 + 11 = 19.
    MotUtilDrawString(&context, 2 * half + iconWidth, (totalHeight - fontHeight) / 2 + fontAscent, text);

    insensitivePixmap = XCreatePixmap(d, app->getRootWindow(), unsigned(totalWidth), unsigned(totalHeight),
                                      unsigned(app->getDepth()));
    // The copy takes its pixels from the source; this foreground is for the points drawn over it
    // afterwards.
    XSetForeground(d, context.gc, app->getPixelForIndex(0));
    XCopyArea(d, composedPixmap, insensitivePixmap, context.gc, 0, 0, unsigned(totalWidth), unsigned(totalHeight), 0, 0);
    // Every point with x + y odd takes the background: a checkerboard fade.
    long count = long(totalWidth) * totalHeight / 2 + 2;
    // Half the area, rounded down, is exactly the number of odd points: 5 by 3 gives rows of 2, 3
    // and 2, which is 7 = 15 / 2. The 2 added are spare. Without the array the insensitive picture
    // stays an unfaded copy.
    XPoint *points = new ("MotifIconTextButton", "XPoint", "fade points") XPoint[std::size_t(count)];
    if (points) {
        int k = 0;
        for (int y = 0; y < totalHeight; y++)
            for (int x = (y & 1) ? 0 : 1; x < totalWidth; x += 2) {
                points[k].x = short(x);
                points[k].y = short(y);
                k++;
            }
        // The request size of one XDrawPoints call is bounded; Xlib splits the list itself.
        XDrawPoints(d, insensitivePixmap, context.gc, points, k, CoordModeOrigin);
        delete[] points;
    }
    XFreeGC(d, context.gc);
    // The button is the picture plus its own margin, shadow and focus highlight on each side: a
    // button only as large as the picture would draw its shadow over the icon and the text.
    Dimension margin = 0, shadow = 0, highlight = 0, marginHeight = 0;
    XtVaGetValues(widget, XmNmarginWidth, &margin, XmNmarginHeight, &marginHeight, XmNshadowThickness, &shadow,
                  XmNhighlightThickness, &highlight, nullptr);
    // Width and height count each border twice: a picture 68 wide with margin, shadow and
    // highlight of 2 each makes a button of 80. Filling on arm is off because the picture is
    // opaque, so only the rim around it would change colour.
    XtVaSetValues(widget, XmNlabelType, XmPIXMAP, XmNlabelPixmap, composedPixmap, XmNlabelInsensitivePixmap,
                  insensitivePixmap, XmNwidth, Dimension(totalWidth + 2 * (margin + shadow + highlight)), XmNheight,
                  Dimension(totalHeight + 2 * (marginHeight + shadow + highlight)), XmNfillOnArm, False, nullptr);
}

MotifIconTextButton::~MotifIconTextButton()
{
    Display *d = application ? application->getDisplay() : nullptr;
    for (Pixmap *p : {&iconPixmap, &composedPixmap, &insensitivePixmap}) {
        if (*p && d)
            XFreePixmap(d, *p);
        *p = 0;
    }
    MemCheckForDelete(text, "~MotifIconTextButton");
    delete[] text;
    text = nullptr;
}
