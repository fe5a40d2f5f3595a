// DPolicyInfo: the policy information window: domain, policy set, activation and default class, a menu of the management classes and the settings of the chosen one.
#pragma once
#include <vector>
#include "client/unx/motif/shared/dbasewin.h"
#include "client/unx/motif/tree/dlistbox.h"

class DcgMgmtClassController;
class MotifBorderLineForm;
class MotifLabel;
class MotifOptionMenu;

class DPolicyInfo : public DBaseWindow, public PolicyWindowIf {
public:
    DPolicyInfo(MotifComponent *parent, MotifApplication *app);
    ~DPolicyInfo() override;
    // Over the application, shown; both arguments are ignored.
    static DPolicyInfo *ciCreatePolicyInfo(MotifComponent *, MotifComponent *);
    // Deletes the window (none: nothing). 1.
    virtual int ciDestroyPolicyInfo(DPolicyInfo *window);
    void ciInitializeWindowItems() override;
    void ciFillCopyGroupList(unsigned short index);
    void optionChanged();

    static void option_cb(Widget, XtPointer, XtPointer);
    static void cancel_cb(Widget, XtPointer, XtPointer);

    // GuiWindow, through the window base.
    void ciHideWindow() override { DBaseWindow::ciHideWindow(); }
    void ciShowWindow() override { DBaseWindow::ciShowWindow(); }
    void ciWindowToFront() override { DBaseWindow::ciWindowToFront(); }
    int ciListenToInforms(unsigned short code, void *data) override { return DBaseWindow::ciListenToInforms(code, data); }
    void ciSetController(DcgBaseController *c) override;

    MotifOptionMenu *getClassMenu() const { return classMenu; }
    DPolicyListBox *getDetailList() const { return detailList; }
    MotifLabel *getValueLabel(int i) const { return i >= 0 && i < 4 ? values[i] : nullptr; }
    MotifBorderLineForm *getPolicyFrame() const { return policyFrame; }
    const std::vector<DPolicyRow> &getRows() const { return rows; }

private:
    DcgMgmtClassController *mgmt = nullptr;
    MotifBorderLineForm *policyFrame = nullptr;
    MotifOptionMenu *classMenu = nullptr;
    DPolicyListBox *detailList = nullptr;
    MotifLabel *values[4] = {};
    MotifApplication *application = nullptr;
    // The rows the list shows, pointing at the controller's detail lines.
    std::vector<DPolicyRow> rows;
};
