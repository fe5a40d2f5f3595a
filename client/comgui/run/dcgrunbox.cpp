// The boxes of a function's run, over the application's prompts.
#include "client/comgui/run/dcgrunbox.h"
#include <string>
#include "client/comgui/shared/dcgrcmap.h"
#include "client/comgui/shared/dunxtext.h"
#include "client/comgui/hub/guiseams.h"
#include "common/ut/hvrc.h"

int dcgBox(unsigned short msgno, int kind, unsigned short title)
{
    GuiPrompts *p = guiPrompts();
    if (!p)
        return 0;
    // A copy: the text buffer is reused when the box formats its message.
    std::string head = title ? dUnxTextGet(title) : "";
    return p->alertNLS(msgno, kind, head.empty() ? nullptr : head.c_str());
}

void dcgErrorBox(int rc, unsigned short title) { dcgBox((unsigned short)(DpsRCMap::ciMap(rc)), 1, title); }

void dcgRunOutcomeBox(int rc, const DcgRunBoxes &boxes)
{
    if (rc == 0)
        dcgBox(boxes.done, 3, boxes.title);
    else if (rc == RC_USER_QUIT)
        dcgBox(boxes.stopped, 1, boxes.title);
    else if (rc == RC_NO_MEMORY)
        dcgBox(boxes.noMemory, 1, boxes.title);
    else if (rc == DCG_RC_ENGINE_ERROR && boxes.engineError)
        dcgBox(boxes.engineError, 1, boxes.title);
    else
        dcgErrorBox(rc, boxes.title);
}
