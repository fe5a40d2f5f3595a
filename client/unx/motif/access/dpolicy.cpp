// The policy information window.
#include "client/unx/motif/access/dpolicy.h"
#include "client/comgui/access/dcgmgmtcl.h"
#include "client/comgui/shared/dunxtext.h"
#include "client/unx/motif/shared/dguiutil.h"
#include "client/unx/motif/shared/dlayout.h"
#include "client/unx/motif/shared/dmsgbox.h"
#include "client/unx/motif/shared/dunxhelp.h"
#include "client/unx/motif/framework/motbform.h"
#include "client/unx/motif/framework/motlabel.h"
#include "client/unx/motif/framework/motmenu.h"
#include "common/ut/hvlnklst.h"

// Shows policy data supplied by a management class controller, with a menu that picks the class
// whose settings fill the list. The constructor only lays out empty widgets. After that
// ciSetController has to come before ciInitializeWindowItems, which adds the columns, fills the
// labels and the menu and shows the default class. A choice in the menu runs through option_cb and
// optionChanged to ciFillCopyGroupList. Menu ids count from 1 and class indexes from 0, so each
// crossing adds or subtracts one.
DPolicyInfo::DPolicyInfo(MotifComponent *parent, MotifApplication *app)
    : DBaseWindow(parent, app, "res2500"), mgmt(nullptr), policyFrame(nullptr), classMenu(nullptr), detailList(nullptr),
      values(), application(app)
{
    MotifLineForm *form = getForm();
    MotifLineForm *row = dAddRow(form, "columns");
    MotifLineForm *left = nullptr, *right = nullptr;
    row->addColumnForm(left, "icon");
    left->setMargin(4);
    *left += new MotifIcon(left, "plcyinf", "plcyinf", app);
    left->addCharSpace(1);
    left->Arrange(-1);
    row->addColumnForm(right, "contents");
    dAddLabel(right, "policy", 15131, 'C');
    right->addCharSpace(0.5f);
    MotifLineForm *inner = nullptr;
    policyFrame = new MotifBorderLineForm(right, "res2500", 'C', "XXX", inner);
    *right += policyFrame;
    MotifLineForm *pairs = nullptr;
    inner->addRowForm(pairs, "pairs");
    MotifLineForm *labels = nullptr, *texts = nullptr;
    pairs->addColumnForm(labels, "labels");
    pairs->addCharSpace(1);
    pairs->addColumnForm(texts, "values");
    // Five labels face four texts and the class menu, so the last label belongs to the menu.
    for (int msg : {15134, 15135, 15136, 15137, 15138})
        dAddLabel(labels, "", msg, 'R');
    for (int i = 0; i < 4; i++)
        values[i] = dAddText(texts, "", "", 'L');
    classMenu = new MotifOptionMenu(texts, "res2506", "");
    *texts += classMenu;
    classMenu->setCallback(option_cb, this);
    labels->Arrange(-1);
    texts->Arrange(-1);
    pairs->Arrange(texts);
    // The list width is given in characters: 60 at 7 pixels each make 420.
    int w = app ? app->getAverageCharWidth() : 7;
    detailList = new DPolicyListBox(inner, "res2500", app, 60 * w, 200);
    *inner += detailList;
    policyFrame->Arrange(detailList);
    right->Arrange(policyFrame);
    row->Arrange(right);
    form->setBorderAndMargin(0, 5);
    form->Arrange(row);
    MotifDialogBoxActionArea *area = getActionArea();
    area->setCancelButton(area->AddButton("res1041", 15132, cancel_cb, this, 1));
    dAddHelpButton(area, "res2500");
    area->setDefaultButton(0);
    area->Arrange();
    setTitel(15130);
    setWMStyle(0, 0, 0, 0);
    // Closing through the window frame takes the same way as the button, so the controller hears
    // of both.
    setShellDeleteFunction(cancel_cb, this);
    DUnxHelp::InstallHelpCallback(getWidget());
}

DPolicyInfo::~DPolicyInfo() = default;

// The window is shown before it has a controller or any data; the caller sets these on the
// returned pointer.
DPolicyInfo *DPolicyInfo::ciCreatePolicyInfo(MotifComponent *, MotifComponent *)
{
    DPolicyInfo *w = new DPolicyInfo(dApplication(), dApplication());
    w->manage();
    return w;
}

int DPolicyInfo::ciDestroyPolicyInfo(DPolicyInfo *window)
{
    delete window;
    return 1;
}

// The base keeps any controller for the closing inform, but mgmt is null when the controller is of
// another kind, and the window then shows no policy data.
void DPolicyInfo::ciSetController(DcgBaseController *c)
{
    controller = c;
    mgmt = dynamic_cast<DcgMgmtClassController *>(c);
}

// Adds the two column headers on each call, so one call per window is enough. Without a management
// class controller the headers stand over an empty list.
void DPolicyInfo::ciInitializeWindowItems()
{
    detailList->ciInitialize(this);
    int w = application ? application->getAverageCharWidth() : 7;
    detailList->ciAddColHeader(new DcgColHeadItem(dUnxTextGet(15139), unsigned(30 * w), HV_SORT_ASCENDING, CG_COL_TEXT,
                                                  cgColJustification_t(1)));
    detailList->ciAddColHeader(new DcgColHeadItem(dUnxTextGet(15140), unsigned(40 * w), HV_SORT_ASCENDING, CG_COL_NAME,
                                                  cgColJustification_t(1)));
    detailList->ciForceSizeRecalc();
    if (!mgmt)
        return;
    // Asked for before the getters below, whose results go into the frame title, the labels and
    // the menu.
    mgmt->cgGetPolicyInfo();
    policyFrame->setTitel(mgmt->cgGetServerLine());
    DGuiUtil::ciSetStaticText(values[0], mgmt->cgGetDomainName());
    DGuiUtil::ciSetStaticText(values[1], mgmt->cgGetPolicySetName());
    DGuiUtil::ciSetStaticText(values[2], mgmt->cgGetActivationLine());
    DGuiUtil::ciSetStaticText(values[3], mgmt->cgGetDefaultClassName());
    // A default class index of 2 selects menu id 3.
    DGuiUtil::ciFillPopupMenuFromLinkedList(classMenu, mgmt->cgGetClassList(),
                                            uint16(mgmt->cgGetDefaultClassIndex() + 1));
    // Fills the list directly, without waiting for a menu callback.
    ciFillCopyGroupList(mgmt->cgGetDefaultClassIndex());
}

void DPolicyInfo::ciFillCopyGroupList(unsigned short index)
{
    // The list is emptied before the vector, because its items point at the elements of rows and
    // would dangle after the clear. If the class cannot be read or has no lines, the list stays
    // empty.
    detailList->ciDeleteAllItems();
    rows.clear();
    if (!mgmt || mgmt->cgGetMgmtClassInfo(index) != 0)
        return;
    LinkedList_t *lines = mgmt->cgGetDetailLines();
    if (!lines)
        return;
    for (llNode_t *n = lines->llGetNextItem(lines, nullptr); n; n = lines->llGetNextItem(lines, n)) {
        const DcgPolicyLine *l = static_cast<const DcgPolicyLine *>(lines->llGetData(lines, n));
        // Growing the vector may move its elements, so no address is taken in this loop.
        if (l)
            rows.push_back({l->label, l->value});
    }
    // Filled once the rows stand: the list keeps pointers into the vector.
    for (DPolicyRow &r : rows)
        detailList->ciAddItemToEnd(&r, 1);
}

// An id of 0 means that the menu gave no option, and the list keeps what it shows. Id 3 leads to
// class index 2.
void DPolicyInfo::optionChanged()
{
    int id = 0;
    classMenu->getActualOption(nullptr, 0, &id);
    if (id >= 1)
        ciFillCopyGroupList(uint16(id - 1));
}

void DPolicyInfo::option_cb(Widget, XtPointer d, XtPointer) { static_cast<DPolicyInfo *>(d)->optionChanged(); }

// The window neither hides nor deletes itself here; it reports the wish to close, and the
// controller decides what follows.
void DPolicyInfo::cancel_cb(Widget, XtPointer d, XtPointer)
{
    DPolicyInfo *w = static_cast<DPolicyInfo *>(d);
    if (w->controller)
        w->controller->cgListenToInforms(MGMT_WINDOW_CLOSED, nullptr);
}
