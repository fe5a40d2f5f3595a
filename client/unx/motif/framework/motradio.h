// MotifRadioBox (toggles of which one is chosen, by position), MotifRowColumn (a packed row-column) and MotifArrowedInt (an integer field with step arrows).
#pragma once
#include "client/unx/motif/framework/motbutton.h"
#include "client/unx/motif/framework/motint.h"
#include "client/unx/motif/framework/motlform.h"

class MotifRadioBox : public MotifComponent {
public:
    // layout 'R' lays the buttons out in a row; anything else in a column.
    MotifRadioBox(MotifComponent *parent, const char *name, XtCallbackProc callback, XtPointer data, char layout);
    ~MotifRadioBox() override;
    MotifToggleButton *addRadioButton(const char *name, const char *label);
    MotifToggleButton *addRadioButton(const char *name, int message);
    // Calls nothing; a position without a button switches every button off and keeps the
    // active position.
    void setActiveButton(int position);
    int getActiveButton() const { return activePosition; }
    void Arrange() {}
    int getButtonCount() const { return buttonCount; }
    MotifToggleButton *getButton(int i) const { return i >= 0 && i < buttonCount ? buttons[i] : nullptr; }

    static void radiochangeCB(Widget w, XtPointer clientData, XtPointer callData);
    void RadioChange(Widget w, XtPointer callData);

private:
    MotifToggleButton *append(MotifToggleButton *button);

    int activePosition = 0;
    MotifToggleButton **buttons = nullptr;
    int buttonCount = 0;
    int buttonCapacity = 0;
    XtCallbackProc ownerCallback = nullptr;
    XtPointer ownerData = nullptr;
};

class MotifRowColumn : public MotifComponent {
public:
    // Packed in columns, vertical, with that many columns; the first integer is not used.
    MotifRowColumn(MotifComponent *parent, const char *name, int unused, int columns);
    // Packed in columns, horizontal.
    MotifRowColumn(MotifComponent *parent, const char *name);
    ~MotifRowColumn() override;

private:
    int unused = 0;
    int columns = 0;
};

class MotifArrowedInt : public MotifLineForm {
public:
    MotifArrowedInt(MotifComponent *parent, const char *name, int columns, int value, XtCallbackProc callback,
                    XtPointer data);
    // Removes the visibility handler.
    ~MotifArrowedInt() override;
    void setInt(int value);
    void setMaximum(int value);
    void setMinimum(int value);
    void setRangeCheck(char on);
    void setAdjustCB(MotifAdjustCB_t callback, void *data);
    int getInt();
    MotifIntField *getField() const { return field; }
    MotifArrowButton *getUpArrow() const { return upArrow; }
    MotifArrowButton *getDownArrow() const { return downArrow; }

    static void up_CB(Widget w, XtPointer clientData, XtPointer callData);
    static void down_CB(Widget w, XtPointer clientData, XtPointer callData);
    static void map_cb(Widget w, XtPointer clientData, XEvent *event, Boolean *continueFlag);
    void UpCB();
    void DownCB();
    void MapCB();

private:
    MotifLineForm *arrowColumn = nullptr;
    MotifIntField *field = nullptr;
    MotifArrowButton *upArrow = nullptr;
    MotifArrowButton *downArrow = nullptr;
};
