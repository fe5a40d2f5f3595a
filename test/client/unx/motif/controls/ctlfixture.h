// A top-level window with a line form to build controls in, and small readers of widget state, for the control tests.
#pragma once
#include "test/gui/guitest.h"
#include <Xm/Xm.h>
#include <X11/Shell.h>
#include <string>
#include "client/unx/motif/framework/motlform.h"

class ControlWindow {
public:
    explicit ControlWindow(const char *name, char orientation = 'C')
    {
        shell = XtAppCreateShell(name, "hvk", topLevelShellWidgetClass, hvGuiDisplay(), nullptr, 0);
        XtVaSetValues(shell, XmNx, 10, XmNy, 10, nullptr);
        holder = new MotifLineForm(shell, "holder");
        form = new MotifLineForm(holder, "form", orientation, 0);
        *holder += form;
        holder->Arrange(0);
    }
    ~ControlWindow()
    {
        delete holder;
        XtDestroyWidget(shell);
        hvGuiSettle();
    }
    void show()
    {
        XtRealizeWidget(shell);
        hvGuiSettle();
    }
    Widget shell;
    MotifLineForm *holder;
    MotifLineForm *form;
};

inline std::string hvLabelText(Widget w)
{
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

inline unsigned char hvUChar(Widget w, const char *resource)
{
    unsigned char v = 0;
    XtVaGetValues(w, resource, &v, nullptr);
    return v;
}

inline Dimension hvDim(Widget w, const char *resource)
{
    Dimension v = 0;
    XtVaGetValues(w, resource, &v, nullptr);
    return v;
}

// For the shell's int resources (minimum sizes).
inline int hvInt(Widget w, const char *resource)
{
    int v = 0;
    XtVaGetValues(w, resource, &v, nullptr);
    return v;
}

inline Widget hvWidgetRes(Widget w, const char *resource)
{
    Widget v = nullptr;
    XtVaGetValues(w, resource, &v, nullptr);
    return v;
}

// Switches the NLS string mode for one test and back, under the C.UTF-8 locale for mode 3.
class StringMode {
public:
    explicit StringMode(unsigned kind);
    ~StringMode();
    bool ok() const { return active; }

private:
    bool active;
};
