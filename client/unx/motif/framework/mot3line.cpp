// Motif3LinePushButton: four ways to build the large button, and its line and callback changes.
#include "client/unx/motif/framework/mot3line.h"
#include "client/unx/motif/framework/alloc/motmem.h"
#include "client/unx/motif/framework/motmsg.h"
#include "client/unx/motif/framework/motutil.h"

namespace {
// These strings serve as tags for the tagged operator new, not as label texts. The constructor
// with the blank button passes the first set, the icon constructors the second.
const char *const textPurposes[3] = {"label1", "label2", "label3"};
const char *const iconPurposes[3] = {"Label1", "Label2", "Label3"};
}  // namespace

// Builds the text column: a form under this one, with three labels as its children. If the form
// cannot be allocated, the labels stay null from the constructor's initializer, which setText and
// getLine allow for.
void Motif3LinePushButton::addLines(const char *const lines[3], const char *const purposes[3])
{
    textForm = new ("Motif3LinePushButton", "MotifLineForm", "formlabel") MotifLineForm(this, nullptr, 'C', 0);
    if (!textForm)
        return;
    for (int i = 0; i < 3; i++) {
        labels[i] = new ("Motif3LinePushButton", "MotifLabel", purposes[i]) MotifLabel(textForm, nullptr, lines[i], 'L');
        *textForm += labels[i];
    }
    textForm->Arrange(-1);
}

// The blank button sits directly in this row, without the extra column form that the icon
// constructors put around theirs. Both parts are appended before Arrange lays them out, the button
// first and the text column second.
Motif3LinePushButton::Motif3LinePushButton(MotifComponent *parent, const char *n, const char *line1,
                                           const char *line2, const char *line3, XtCallbackProc cb, XtPointer data)
    : MotifLineForm(parent, n, 'R', 0), button(nullptr), textForm(nullptr), labels{}, callback(cb), clientData(data)
{
    button = new ("Motif3LinePushButton", "MotifPushButton", "button") MotifPushButton(this, nullptr, " ", cb, data);
    const char *lines[3] = {line1, line2, line3};
    addLines(lines, textPurposes);
    *this += button;
    *this += textForm;
    Arrange(1);
    manage();
}

// The pointer starts as null and is filled in by addColumnForm. Callers must test the result:
// without a column they make no icon button, but still build the text lines.
MotifLineForm *Motif3LinePushButton::addButtonColumn()
{
    MotifLineForm *column = nullptr;
    addColumnForm(column, "MotifIconButton:buttonFormP");
    return column;
}

// Common last step of the three icon constructors. It must come after addLines, because it appends
// the text form and then arranges and manages the whole row.
void Motif3LinePushButton::finishIconRow(MotifApplication *application)
{
    *this += textForm;
    Arrange(1);
    // The margin follows the font: an average width of 10 gives 5, and 7 gives 3 because the
    // division drops the remainder. Without an application it is 0.
    setBorderAndMargin(0, application ? application->getAverageCharWidth() / 2 : 0);
    manage();
}

// The texts arrive as ready strings, so the labels get them at creation and need no second pass.
Motif3LinePushButton::Motif3LinePushButton(MotifComponent *parent, const char *n, MotifApplication *app,
                                           const char *iconName, const char *line1, const char *line2,
                                           const char *line3, XtCallbackProc cb, XtPointer data)
    : MotifLineForm(parent, n, 'R', 0), button(nullptr), textForm(nullptr), labels{}, callback(cb), clientData(data)
{
    MotifLineForm *column = addButtonColumn();
    if (column) {
        // The button's parent is the column, not this row. It is kept as a MotifPushButton
        // pointer, so setCallback and getButton work alike for blank and icon buttons.
        button = new ("Motif3LinePushButton", "MotifIconButton", "button")
            MotifIconButton(column, nullptr, iconName, app, cb, data);
        *column += button;
        column->addSpace(1);
        column->Arrange(-2);
    }
    const char *lines[3] = {line1, line2, line3};
    addLines(lines, iconPurposes);
    finishIconRow(app);
}

// Takes message numbers instead of strings. The labels are first created empty and then filled one
// at a time.
Motif3LinePushButton::Motif3LinePushButton(MotifComponent *parent, const char *n, MotifApplication *app,
                                           const char *iconName, int line1, int line2, int line3, XtCallbackProc cb,
                                           XtPointer data)
    : MotifLineForm(parent, n, 'R', 0), button(nullptr), textForm(nullptr), labels{}, callback(cb), clientData(data)
{
    MotifLineForm *column = addButtonColumn();
    if (column) {
        button = new ("Motif3LinePushButton", "MotifIconButton", "button")
            MotifIconButton(column, nullptr, iconName, app, cb, data);
        *column += button;
        column->addSpace(1);
        column->Arrange(-2);
    }
    // Each text is shown before the next message is asked for: a fallback text is overwritten.
    const char *none[3] = {"", "", ""};
    addLines(none, iconPurposes);
    int numbers[3] = {line1, line2, line3};
    for (int i = 0; i < 3; i++)
        if (labels[i])
            labels[i]->setLabel(MotifMessage(numbers[i]));
    finishIconRow(app);
}

// Differs from the constructor with one icon name in handing the button three pictures, for its
// normal, armed and insensitive states. The label texts again come from message numbers.
Motif3LinePushButton::Motif3LinePushButton(MotifComponent *parent, const char *n, MotifApplication *app,
                                           const char *normalIcon, const char *armedIcon,
                                           const char *insensitiveIcon, int line1, int line2, int line3,
                                           XtCallbackProc cb, XtPointer data)
    : MotifLineForm(parent, n, 'R', 0), button(nullptr), textForm(nullptr), labels{}, callback(cb), clientData(data)
{
    MotifLineForm *column = addButtonColumn();
    if (column) {
        button = new ("Motif3LinePushButton", "MotifIconButton", "button")
            MotifIconButton(column, nullptr, normalIcon, armedIcon, insensitiveIcon, app, cb, data);
        *column += button;
        column->addSpace(1);
        column->Arrange(-2);
    }
    // Fetching all three messages into this array first would not do: a fallback text does not
    // outlast the next MotifMessage call.
    const char *none[3] = {"", "", ""};
    addLines(none, iconPurposes);
    int numbers[3] = {line1, line2, line3};
    // A label that could not be allocated is skipped, and the remaining lines still get their
    // texts.
    for (int i = 0; i < 3; i++)
        if (labels[i])
            labels[i]->setLabel(MotifMessage(numbers[i]));
    finishIconRow(app);
}

// Only the pointers are cleared. A delete here would free the objects a second time once the line
// forms delete their children.
Motif3LinePushButton::~Motif3LinePushButton()
{
    button = nullptr;
    textForm = nullptr;
}

void Motif3LinePushButton::setText(int line, const char *text)
{
    // The label test also covers a line whose label was never made, for instance after a failed
    // allocation in addLines.
    if (line < 0 || line > 2 || !labels[line])
        return;
    labels[line]->setLabel(text);
}

// The pair is stored here and passed on to the button, so the two copies stay equal. Without a
// button only the stored copy changes.
void Motif3LinePushButton::setCallback(XtCallbackProc cb, XtPointer data)
{
    callback = cb;
    clientData = data;
    if (button)
        button->setCallback(cb, data);
}
