// The trace console window.
#include <Xm/Xm.h>
#include <cstdio>
#include <memory>
#include <string>
#include "client/comgui/hub/dcgtrace.h"
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/shared/dlayout.h"
#include "client/unx/motif/shared/dmsgbox.h"
#include "client/unx/motif/hub/dtracewin.h"
#include "client/unx/motif/framework/motfsel.h"
#include "client/unx/motif/framework/motmenu.h"
#include "client/unx/motif/framework/mottext.h"
#include "common/unx/psfile.h"

namespace {
// Shows trace output in a text console with a start/stop button and a save button.
// ciCreateTraceWindow builds and shows the window, ciSetController then connects it to the
// controller that does the tracing, and text arrives through ciOutputString. The two static
// callbacks receive the window as client data and pass on to HandleStartStop and HandleSave. Until
// a controller is set, the start/stop button does nothing.
std::string text(int msgno) { return dUnxTextGet(msgno); }
}

DTraceWindow::DTraceWindow(MotifComponent *parent)
    : DBaseWindow(parent, dApplication(), "DBaseWindow"), traceController(nullptr), startStop(nullptr), textArea(nullptr)
{
    setTitel(text(15905).c_str());
    MotifLineForm *form = getForm();
    MotifLineForm *row = dAddRow(form, "controls");
    MotifOptionMenu *options = new MotifOptionMenu(row, "options", "");
    options->addOption(" temp ", 0);
    *row += options;
    row->addCharSpace(2);
    *row += new MotifPushButton(row, "savebutton", text(15908).c_str(), save_cb, this);
    row->addCharSpace(1);
    startStop = new MotifPushButton(row, "startstopbutton", text(15907).c_str(), StartStopCb, this);
    *row += startStop;
    row->Arrange(-2);
    textArea = new MotifText(form, "console", 0);
    *form += textArea;
    // The fixed font through the resource converter: the converted font stays Xt's, whereas a
    // font loaded here would outlive every font list made of it and never be freed.
    if (Widget console = textArea->getTextWidget()) {
        // sizeof counts the terminating null, 6 bytes here, as Xt expects for the size of a string
        // value to convert.
        static const char FIXED[] = "fixed";
        XrmValue from{sizeof FIXED, const_cast<XPointer>(FIXED)};
        XmFontList fonts = nullptr;
        XrmValue to{sizeof fonts, reinterpret_cast<XPointer>(&fonts)};
        if (XtConvertAndStore(console, XmRString, &from, XmRFontList, &to) && fonts)
            XtVaSetValues(console, XmNfontList, fonts, nullptr);
    }
    form->Arrange(textArea);
    setWMStyle(1, 1, 1, 1);
    // Closing through the window manager is not offered: the console lives as long as tracing.
    setWMFunctions(0, 1, 1, 1);
}

DTraceWindow *DTraceWindow::ciCreateTraceWindow(MotifComponent *parent)
{
    // The unique_ptr destroys a window whose widget could not be made; release hands a good one to
    // the caller, who then owns it.
    std::unique_ptr<DTraceWindow> w(new DTraceWindow(parent ? parent : dApplication()));
    if (!w->getWidget())
        return nullptr;
    w->manageAt("TraceConsole");
    return w.release();
}

void DTraceWindow::ciSetController(DcgBaseController *c)
{
    controller = c;
    // The cast is unchecked, so the object passed in must really be a DcgTraceController.
    traceController = static_cast<DcgTraceController *>(c);
}

void DTraceWindow::ciOutputString(const char *t)
{
    if (textArea && t)
        textArea->appendText(t, 0);
}

void DTraceWindow::HandleStartStop()
{
    if (!traceController)
        return;
    // The label follows the state the controller reports, not a flag kept here, so the two cannot
    // drift apart.
    int on = traceController->cgStartStopTracing();
    startStop->setText(text(on ? 15907 : 15906).c_str());
}

int DTraceWindow::ciSaveTo(const char *path)
{
    if (traceController && traceController->cgSaveTraceMessages(path) != 0) {
        msgAlertBoxNLS(5107, 1, nullptr);
        return -1;
    }
    return 0;
}

void DTraceWindow::HandleSave()
{
    char path[MOT_PATH_SIZE];
    // The 16 bytes held back leave room for "/trace.log", which takes 10 characters and a null, so
    // the longest directory still fits into path uncut.
    char cwd[MOT_PATH_SIZE - 16];
    if (psGetCwd(cwd, sizeof cwd) != 0)
        cwd[0] = '\0';
    snprintf(path, sizeof path, "%s/trace.log", cwd);
    // The strings are kept in this array so that their c_str pointers stay valid throughout the
    // call. Messages 15405 to 15411 fill entries 0 to 6, and 15909 goes into entry 7.
    std::string t[8];
    for (int i = 0; i < 7; i++)
        t[i] = text(15405 + i);
    t[7] = text(15909);
    if (MotifFileSelectionDialog::DoFileSelection(this, getApplication(), path, int(sizeof path), 0, t[7].c_str(),
                                                  t[0].c_str(), t[1].c_str(), t[2].c_str(), t[3].c_str(), t[4].c_str(),
                                                  t[5].c_str(), t[6].c_str()))
        ciSaveTo(path);
}

void DTraceWindow::StartStopCb(Widget, XtPointer data, XtPointer) { static_cast<DTraceWindow *>(data)->HandleStartStop(); }

void DTraceWindow::save_cb(Widget, XtPointer data, XtPointer) { static_cast<DTraceWindow *>(data)->HandleSave(); }
