// Tests of the text line, scrolled text, integer field and password field, in single-byte and multibyte mode.
#include "test/client/unx/motif/controls/ctlfixture.h"
#include <Xm/Text.h>
#include <Xm/TextF.h>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>
#include "client/unx/motif/framework/motint.h"
#include "client/unx/motif/framework/motpswd.h"
#include "client/unx/motif/framework/mottext.h"
#include "client/unx/motif/framework/motwipe.h"
#include "common/nls/nlsinfo.h"

using TextTest = GuiTest;

namespace {
// XmTextFieldGetString hands back a copy that the caller owns, so the text moves into a
// std::string before XtFree releases it. A null result reads as the empty string.
std::string value(Widget w)
{
    char *v = XmTextFieldGetString(w);
    std::string out = v ? v : "";
    XtFree(v);
    return out;
}

// Typing: an insertion at the cursor, which passes the verification callbacks.
void type(Widget w, const char *text)
{
    // The cursor is read before the insertion and then set past the inserted text, so successive
    // calls append like keystrokes: "s3c" typed at 0 leaves the cursor at 3, where the next call
    // goes on. The step is a byte count while Motif positions count characters, so the helper
    // suits single-byte text only.
    XmTextPosition at = XmTextFieldGetInsertionPosition(w);
    XmTextFieldInsert(w, at, (char *)text);
    XmTextFieldSetInsertionPosition(w, at + XmTextPosition(std::strlen(text)));
}
}  // namespace

TEST_F(TextTest, TextLineSetsReadsAndSelectsAllOnFocus)
{
    ControlWindow win("textline");
    int changes = 0, enters = 0;
    // A lambda without captures converts to a plain callback pointer, so the counter has to travel
    // as the client data.
    MotifTextLine *line = new MotifTextLine(win.form, "line", [](Widget, XtPointer d, XtPointer) { ++*(int *)d; }, &changes);
    *win.form += line;
    line->setEnterKeyCallback([](Widget, XtPointer d, XtPointer) { ++*(int *)d; }, &enters);
    MotifTextLine *initial = new MotifTextLine(win.form, "initial", nullptr, nullptr, -12);
    *win.form += initial;
    win.form->Arrange(-2);
    win.show();
    EXPECT_EQ(value(initial->getWidget()), "-12");
    line->setText("abcdef");
    // Only a lower bound is checked, which leaves open how many change callbacks one setText may
    // cause.
    EXPECT_GE(changes, 1);
    // Null leaves the text alone; it does not clear the field.
    line->setText(nullptr);
    EXPECT_EQ(value(line->getWidget()), "abcdef");
    char buffer[16];
    std::memset(buffer, 'z', sizeof buffer);
    // The size includes the terminator: 4 leaves room for "abc" and the final zero.
    line->getText(buffer, 4);
    EXPECT_STREQ(buffer, "abc");
    std::memset(buffer, 'z', sizeof buffer);
    // With no room at all not even a terminator may be written, which the 'z' filling makes
    // visible.
    line->getText(buffer, 0);
    EXPECT_EQ(buffer[0], 'z');
    line->getText(buffer);
    EXPECT_STREQ(buffer, "abcdef");

    line->setText("xyz");
    // The handler is called directly with the object as its client data, so the test does not
    // depend on the window really getting the keyboard focus.
    MotifTextLine::textfocusinCB(line->getWidget(), line, nullptr);
    XmTextPosition left = -1, right = -1;
    EXPECT_TRUE(XmTextFieldGetSelectionPosition(line->getWidget(), &left, &right));
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 3);
    // The selection covers 0 to 3, yet the cursor has to stand at the start and not at the end of
    // the selected text.
    EXPECT_EQ(XmTextFieldGetInsertionPosition(line->getWidget()), 0);
    // This runs the callback list without a key event. The call data is null, so the installed
    // handlers must not read it.
    XtCallCallbacks(line->getWidget(), XmNactivateCallback, nullptr);
    EXPECT_EQ(enters, 1);
}

TEST_F(TextTest, TextLineInMultibyteModeUsesWideValuesAndBytesBounds)
{
    ControlWindow win("textwide");
    StringMode mode(NLS_KIND_MBCS);
    if (!mode.ok())
        GTEST_SKIP() << "no C.UTF-8 locale";
    MotifTextLine *line = new MotifTextLine(win.form, "line", nullptr, nullptr);
    *win.form += line;
    // a, e acute, euro: 1 + 2 + 3 bytes, three characters.
    line->setText("a\xc3\xa9\xe2\x82\xac");
    wchar_t *wide = XmTextFieldGetStringWcs(line->getWidget());
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::wcslen(wide), 3u);
    XtFree((char *)wide);
    char buffer[8];
    // The text takes 6 bytes and a terminator, 7 in all, so it fits whole into the 8 bytes here.
    line->getText(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "a\xc3\xa9\xe2\x82\xac");
    // Five bytes of room: the euro sign does not fit and is not cut in half.
    line->getText(buffer, 6);
    EXPECT_STREQ(buffer, "a\xc3\xa9");
}

TEST_F(TextTest, ScrolledTextAppendsAtItsOwnPosition)
{
    ControlWindow win("scrolled");
    MotifText *text = new MotifText(win.form, "text", 1);
    MotifText *readOnly = new MotifText(win.form, "readonly", 0);
    *win.form += text;
    *win.form += readOnly;
    win.form->Arrange(-1);
    win.show();
    Widget t = text->getTextWidget();
    // The object has two widgets: getWidget gives the outer one and getTextWidget its child, which
    // is the one the XmText calls need.
    EXPECT_EQ(XtParent(t), text->getWidget());
    // appendText returns the position after what it added and goes on from there at the next call.
    // "ab" ends at 2, "xyz" is then put behind it past the object's knowledge, and "cde" still
    // lands at 2, ending at 5 and giving "abcdexyz".
    EXPECT_EQ(text->appendText("ab", 0), 2);
    XmTextInsert(t, XmTextGetLastPosition(t), (char *)"xyz");
    EXPECT_EQ(text->appendText("cde", 0), 5);
    char *all = XmTextGetString(t);
    EXPECT_STREQ(all, "abcdexyz");
    XtFree(all);
    short rows = 0, columns = 0;
    // XtVaGetValues writes through untyped pointers, so each variable must have exactly the
    // resource's type: short for rows and columns, Boolean for editable, int for the blink rate.
    XtVaGetValues(t, XmNrows, &rows, XmNcolumns, &columns, nullptr);
    EXPECT_EQ(rows, 20);
    EXPECT_EQ(columns, 80);
    // Sixty lines are far more than the 20 visible rows, so there is something to scroll.
    for (int i = 0; i < 60; i++)
        text->appendText("line\n", 0);
    text->scrollToLine(1);
    EXPECT_EQ(XmTextGetTopCharacter(t), 0);
    EXPECT_EQ(XmTextGetInsertionPosition(t), 0);
    // Both variables start with values the checks reject, so a resource that is not filled in
    // cannot pass.
    Boolean editable = True;
    int blink = -1;
    XtVaGetValues(readOnly->getTextWidget(), XmNeditable, &editable, XmNblinkRate, &blink, nullptr);
    EXPECT_FALSE(editable);
    EXPECT_EQ(blink, 0);
}

TEST_F(TextTest, IntegerFieldRefusesAnythingButOneSignAndDigits)
{
    ControlWindow win("intverify");
    MotifIntField *field = new MotifIntField(win.form, "int", 8, 0, nullptr, nullptr);
    *win.form += field;
    Widget w = field->getWidget();
    // Each row gives the text before, one insertion at its end and the text expected after it. In
    // "4-5" the sign is not in front, so the whole insertion is dropped and not just the sign.
    struct Case {
        const char *before;
        const char *typed;
        const char *after;
    } cases[] = {
        {"", "a", ""}, {"", "-", "-"}, {"-", "-", "-"}, {"12", "3", "123"}, {"12", "x", "12"}, {"", "-45", "-45"}, {"", "4-5", ""},
        // A paste arrives as one insertion and is refused whole.
        {"", "12a", ""}, {"7", "12a", "7"},
    };
    for (const Case &c : cases) {
        XmTextFieldSetString(w, (char *)c.before);
        // type() inserts at the cursor, so the cursor must be at the end first; otherwise the "3"
        // could land in front of "12".
        XmTextFieldSetInsertionPosition(w, XmTextFieldGetLastPosition(w));
        type(w, c.typed);
        EXPECT_EQ(value(w), c.after) << c.before << " + " << c.typed;
    }
    // A second minus sign in front is refused as well.
    XmTextFieldSetString(w, (char *)"-5");
    // Taken alone the typed "-" is valid; it is refused only because the text it would precede
    // already has a sign.
    XmTextFieldInsert(w, 0, (char *)"-");
    EXPECT_EQ(value(w), "-5");

    // Positions outside the text are refused before they are used.
    XmTextVerifyCallbackStruct change{};
    XmTextBlockRec block{};
    block.ptr = (char *)"1";
    block.length = 1;
    change.text = &block;
    // doit starts as True, so a False afterwards can only come from the handler. The field holds
    // "-5", two characters, which puts 5 to 9 wholly outside it.
    change.doit = True;
    change.startPos = 5;
    change.endPos = 9;
    MotifIntField::modify_verifyCB(w, field, &change);
    EXPECT_FALSE(change.doit);
}

TEST_F(TextTest, IntegerFieldClampsSaturatesAndNormalises)
{
    ControlWindow win("intvalues");
    MotifIntField *field = new MotifIntField(win.form, "int", 8, 0, nullptr, nullptr);
    *win.form += field;
    Widget w = field->getWidget();
    // With the check on, setInt pulls values into 1 to 10: 50 shows as 10 and -5 as 1. With it
    // off, the same calls show the values unchanged although the limits are still set.
    field->setRangeCheck(1);
    field->setMinimum(1);
    field->setMaximum(10);
    field->setInt(50);
    EXPECT_EQ(value(w), "10");
    field->setInt(-5);
    EXPECT_EQ(value(w), "1");
    field->setRangeCheck(0);
    field->setInt(50);
    EXPECT_EQ(value(w), "50");
    field->setInt(-5);
    EXPECT_EQ(value(w), "-5");

    MotifIntField *wide = new MotifIntField(win.form, "wide", 12, 0, nullptr, nullptr);
    *win.form += wide;
    wide->setRangeCheck(1);
    // No minimum was set on this field, so the result shows the default one: it lies one above
    // INT_MIN.
    wide->setInt(INT_MIN);
    EXPECT_EQ(value(wide->getWidget()), "-2147483647");
    wide->setRangeCheck(0);
    struct Case {
        const char *text;
        int expected;
        const char *shown;
    } cases[] = {
        {"0012", 12, "12"}, {"-", 0, "0"}, {"", 0, "0"}, {"99999999999", INT_MAX, "2147483647"},
        {"-99999999999", INT_MIN, "-2147483648"},
    };
    // getInt does more than read: it writes the number back in its normal form, so "0012" returns
    // 12 and leaves "12", and an empty field or a lone sign becomes "0".
    for (const Case &c : cases) {
        XmTextFieldSetString(wide->getWidget(), (char *)c.text);
        EXPECT_EQ(wide->getInt(), c.expected) << c.text;
        EXPECT_EQ(value(wide->getWidget()), c.shown) << c.text;
    }
    // Typed one digit at a time, 30 digits saturate rather than wrap.
    XmTextFieldSetString(wide->getWidget(), (char *)"");
    for (int i = 0; i < 30; i++)
        type(wide->getWidget(), "9");
    // Typing does not limit the size of the number. All 30 digits stay in the field, and
    // saturation happens only when getInt converts them.
    EXPECT_EQ(value(wide->getWidget()), std::string(30, '9'));
    EXPECT_EQ(wide->getInt(), INT_MAX);
    XmTextFieldSetString(wide->getWidget(), (char *)"-");
    for (int i = 0; i < 30; i++)
        type(wide->getWidget(), "8");
    EXPECT_EQ(wide->getInt(), INT_MIN);
    // setText keeps the leading digits, unlike a typed insertion, which is refused whole when it
    // holds a letter.
    wide->setText("123abc");
    EXPECT_EQ(value(wide->getWidget()), "123");
    // Leaving the field normalises it.
    XmTextFieldSetString(wide->getWidget(), (char *)"-");
    MotifIntField::loosing_focusCB(wide->getWidget(), wide, nullptr);
    EXPECT_EQ(value(wide->getWidget()), "0");
    wchar_t text[] = L"-0042";
    EXPECT_EQ(MotifIntField::wcstoint(text), -42);
    EXPECT_EQ(MotifIntField::wcstoint(L""), 0);
}

TEST_F(TextTest, AdjustCallbackGetsTheWholeTextAndHasTheLastWord)
{
    ControlWindow win("adjust");
    MotifIntField *field = new MotifIntField(win.form, "int", 8, 0, nullptr, nullptr);
    *win.form += field;
    field->setRangeCheck(1);
    // The maximum of 10 is below the 99 the callback writes, so the checks below show that its
    // result is not clamped again.
    field->setMaximum(10);
    struct Seen {
        std::string text;
    } seen;
    // The callback edits the buffer in place, and "99" is longer than the "5" it receives, so the
    // buffer needs more room than the current text takes.
    field->setAdjustCB(
        [](char *buffer, void *data) {
            static_cast<Seen *>(data)->text = buffer;
            std::strcpy(buffer, "99");
        },
        &seen);
    XmTextFieldSetString(field->getWidget(), (char *)"5");
    EXPECT_EQ(field->getInt(), 99);
    EXPECT_EQ(value(field->getWidget()), "99");
    EXPECT_EQ(seen.text, "5");
    // A text longer than the old 40-byte buffer reaches the callback whole.
    std::string digits(120, '7');
    XmTextFieldSetString(field->getWidget(), (char *)digits.c_str());
    EXPECT_EQ(field->getInt(), 99);
    // The callback sees the digits as typed and not the saturated number, so it has to run on the
    // text itself.
    EXPECT_EQ(seen.text, digits);
}

TEST_F(TextTest, PasswordFieldShowsAsterisksAndKeepsTheText)
{
    ControlWindow win("password");
    MotifTextPassword *password = new MotifTextPassword(win.form, "password", 20, nullptr, nullptr);
    *win.form += password;
    win.form->Arrange(0);
    win.show();
    Widget w = password->getWidget();
    password->clearLine();
    EXPECT_EQ(password->getLength(), 0);

    // Nothing the field prints or shows holds the secret.
    fflush(stdout);
    fflush(stderr);
    char outName[] = "/tmp/hvpswdXXXXXX";
    int outFd = mkstemp(outName);
    ASSERT_GE(outFd, 0);
    // The duplicates are the only way back to the real streams. Until they are restored only
    // EXPECT checks are used, because a failing ASSERT would leave the test with its output still
    // redirected.
    int savedOut = dup(1), savedErr = dup(2);
    dup2(outFd, 1);
    dup2(outFd, 2);
    type(w, "s3c");
    EXPECT_EQ(value(w), "***");
    EXPECT_STREQ(password->getPassword(), "s3c");
    // Removing characters 2 to 3 of the asterisks must remove the same range of the kept text, so
    // "s3c" becomes "s3".
    XmTextFieldReplace(w, 2, 3, (char *)"");
    EXPECT_STREQ(password->getPassword(), "s3");
    EXPECT_EQ(value(w), "**");
    type(w, "cr3t9");
    // This second flush has to come before the descriptors are switched back, or text still
    // buffered would miss the file.
    fflush(stdout);
    fflush(stderr);
    dup2(savedOut, 1);
    dup2(savedErr, 2);
    close(savedOut);
    close(savedErr);
    char printed[4096];
    // Anything written has moved the shared file offset to its end, so the read names offset 0
    // explicitly.
    ssize_t n = pread(outFd, printed, sizeof printed - 1, 0);
    close(outFd);
    unlink(outName);
    printed[n > 0 ? n : 0] = 0;
    EXPECT_EQ(std::strstr(printed, "s3cr3t9"), nullptr);
    // "cr3t9" arrived as one insertion, so it could be printed without the first part; the search
    // for the whole text would miss that.
    EXPECT_EQ(std::strstr(printed, "cr3t"), nullptr);
    EXPECT_EQ(value(w), "*******");
    EXPECT_STREQ(password->getPassword(), "s3cr3t9");
    char small[4];
    password->getPassword(small, sizeof small);
    EXPECT_STREQ(small, "s3c");

    // The kept buffer is wiped, not only emptied.
    const char *kept = password->getPassword();
    int capacity = password->getCapacity();
    password->clearLine();
    EXPECT_EQ(value(w), "");
    EXPECT_EQ(password->getLength(), 0);
    for (int i = 0; i < capacity; i++)
        ASSERT_EQ(kept[i], 0) << i;

    // A paste of 30 characters grows the buffers to 40.
    std::string pasted(30, 'p');
    XmTextFieldInsert(w, 0, (char *)pasted.c_str());
    EXPECT_EQ(password->getCapacity(), 40);
    EXPECT_EQ(std::string(password->getPassword()), pasted);
    EXPECT_EQ(value(w), std::string(30, '*'));

    // Positions that do not match the kept text are refused.
    XmTextVerifyCallbackStruct change{};
    change.doit = True;
    // The field holds 30 characters, so 30 is the last valid position and 31 the first one past
    // it. The structure's text pointer stays null, so the refusal has to rest on the positions.
    change.startPos = 31;
    change.endPos = 31;
    MotifTextPassword::modify_verifyCB(w, password, &change);
    EXPECT_FALSE(change.doit);
}

namespace {
// The release function receives only the block, so its size has to be set here before each call.
std::size_t releaseBytes = 0;
std::vector<bool> releasedZeroed;
void recordRelease(void *block)
{
    const unsigned char *p = static_cast<unsigned char *>(block);
    // The bytes are examined before the block is freed, since reading them afterwards would be
    // undefined.
    releasedZeroed.push_back(std::all_of(p, p + releaseBytes, [](unsigned char c) { return c == 0; }));
    std::free(block);
}
}  // namespace

TEST_F(TextTest, PasswordBuffersAreWipedBeforeTheyAreReleased)
{
    releasedZeroed.clear();
    for (std::size_t size : {std::size_t(1), std::size_t(20), std::size_t(300)}) {
        char *block = static_cast<char *>(std::malloc(size));
        ASSERT_NE(block, nullptr);
        std::memset(block, 's', size);
        releaseBytes = size;
        MotWipeAndRelease(block, size, recordRelease);
    }
    // A null block must not reach the release function, so the list ends with three entries and
    // not four.
    MotWipeAndRelease(nullptr, 8, recordRelease);
    EXPECT_EQ(releasedZeroed, (std::vector<bool>{true, true, true}));
}

TEST_F(TextTest, PasswordFieldInMultibyteMode)
{
    ControlWindow win("passwordwide");
    StringMode mode(NLS_KIND_MBCS);
    if (!mode.ok())
        GTEST_SKIP() << "no C.UTF-8 locale";
    MotifTextPassword *password = new MotifTextPassword(win.form, "password", 20, nullptr, nullptr);
    *win.form += password;
    Widget w = password->getWidget();
    wchar_t typed[] = L"\u00e9\u20acz";
    XmTextFieldInsertWcs(w, 0, typed);
    EXPECT_STREQ(password->getPassword(), "\xc3\xa9\xe2\x82\xac" "z");
    wchar_t *shown = XmTextFieldGetStringWcs(w);
    ASSERT_NE(shown, nullptr);
    // There is one asterisk per character, not per byte: three for a text of 2 + 3 + 1 bytes.
    EXPECT_EQ(std::wcscmp(shown, L"***"), 0);
    XtFree((char *)shown);
    char small[4];
    // Three bytes are left beside the terminator. The first character takes 2, the next needs 3,
    // so the copy stops after the first.
    password->getPassword(small, sizeof small);
    EXPECT_STREQ(small, "\xc3\xa9");
}
