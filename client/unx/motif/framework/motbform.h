// MotifBorderLineForm (a titled frame around an inner line form) and MotifLabelForm (a framed label).
#pragma once
#include "client/unx/motif/framework/motlabel.h"
#include "client/unx/motif/framework/motlform.h"

class MotifBorderLineForm : public MotifLineForm {
public:
    // The inner form, handed back through inner, is where the window's content goes.
    MotifBorderLineForm(MotifComponent *parent, const char *name, char orientation, const char *title,
                        MotifLineForm *&inner);
    MotifBorderLineForm(MotifComponent *parent, const char *name, char orientation, int title, MotifLineForm *&inner);
    // Title and inner form go as children of the frame.
    ~MotifBorderLineForm() override;

    using MotifLineForm::Arrange;
    using MotifLineForm::addCharSpace;
    // These act on the inner form; the title stays.
    MotifLineForm &operator+=(MotifComponent *child) override;
    void Arrange(int stretch) override;
    void Arrange(MotifComponent *child) override;
    MotifSeparator *addSeparator(char style) override;
    MotifSeparator *addSpace(int pixels) override;
    MotifSeparator *addCharSpace(int n) override;
    void addRowForm(MotifLineForm *&form, const char *name) override;
    void addColumnForm(MotifLineForm *&form, const char *name) override;
    void setMargin(int margin) override;
    void clear() override;
    void setTitel(const char *text);

    MotifLineForm *getInner() const { return inner; }
    MotifLabel *getTitle() const { return title; }

private:
    void build(char orientation, const char *text, MotifLineForm *&inner);

    MotifLineForm *inner = nullptr;
    MotifLabel *title = nullptr;
};

class MotifLabelForm : public MotifLineForm {
public:
    MotifLabelForm(MotifComponent *parent, const char *name, const char *text, char alignment);
    MotifLabelForm(MotifComponent *parent, const char *name, int text, char alignment);
    ~MotifLabelForm() override;
    void setLabel(const char *text);
    void setLabel(int text);
    MotifLabel *getLabel() const { return label; }

private:
    void build(const char *text, char alignment);

    MotifLabel *label = nullptr;
};
