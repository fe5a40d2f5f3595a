// MotifMultiLineLabel: a text broken at newlines and, past a limit derived from the screen's width, at white space.
#include <cstring>
#include "client/unx/motif/framework/alloc/motmem.h"
#include "client/unx/motif/framework/motlabel.h"
#include "common/nls/nlsinfo.h"

namespace {
const char *advance(const char *p)
{
    const char *next = nls.CharAdv ? nls.CharAdv(p) : p + 1;
    return next > p ? next : p + 1;
}

bool isSpace(const char *p)
{
    if (nls.IsSpace)
        return nls.IsSpace(p) != 0;
    return *p == ' ' || *p == '\t' || *p == '\n';
}
}  // namespace

int MotifMultiLineLabel::lineLimit(MotifApplication *app, int percent)
{
    if (!app)
        return 0;
    int average = app->getAverageCharWidth();
    // An average width of 0 would divide by zero.
    if (average < 1)
        average = 1;
    return int(long(WidthOfScreen(app->getScreen())) * percent / 100 / average);
}

void MotifMultiLineLabel::addLine(const char *labelName, const char *text)
{
    MotifLabel *l = new ("MotifMultiLineLabel", "MotifLabel", labelName) MotifLabel(this, labelName, text, 'L');
    if (l)
        *this += l;
}

MotifMultiLineLabel::MotifMultiLineLabel(MotifComponent *parent, const char *n, const char *text, MotifApplication *app,
                                         int percent)
    : MotifLineForm(parent, n, 'C', 0)
{
    if (!text || !*text) {
        addLine("empty label", " ");
    } else {
        int limit = lineLimit(app, percent);
        std::size_t chars = nls.StrLenInChar ? nls.StrLenInChar(text) : std::strlen(text);
        if (!std::strchr(text, '\n') && chars != std::size_t(-1) && long(chars) < long(limit)) {
            addLine("only one", text);
        } else {
            std::size_t len = std::strlen(text);
            char *copy = new ("MotifMultiLineLabel", "char", "text copy") char[len + 1];
            if (copy) {
                std::memcpy(copy, text, len + 1);
                char *line = copy;
                int column = 0;
                for (char *p = copy; *p;) {
                    char *next = const_cast<char *>(advance(p));
                    if (column >= limit && isSpace(p)) {
                        *p = 0;
                        addLine("multi line", line);
                        line = next;
                        column = 0;
                    } else if (*p == '\n') {
                        *p = 0;
                        addLine("multi line", line);
                        line = next;
                        column = 0;
                    } else
                        column++;
                    p = next;
                }
                if (*line)
                    addLine("multi line", line);
                MemCheckForDelete(copy, "MotifMultiLineLabel");
                delete[] copy;
            }
        }
    }
    Arrange(-2);
    manage();
}

MotifMultiLineLabel::~MotifMultiLineLabel() {}
