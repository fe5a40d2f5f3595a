// The boxes of a function's run, over the application's prompts.
#include "client/comgui/dcgrunbox.h"
#include "client/comgui/dcgrcmap.h"
#include "client/comgui/guiseams.h"
#include "common/ut/hvrc.h"

// Shows message boxes through the application's prompts and picks the one that fits a run's return
// code; without prompts nothing appears and the answer is 0.
int dcgBox(unsigned short msgno, int kind)
{
    GuiPrompts *p = guiPrompts();
    return p ? p->alertNLS(msgno, kind, nullptr) : 0;
}

void dcgErrorBox(int rc) { dcgBox((unsigned short)(DpsRCMap::ciMap(rc)), 1); }

void dcgRunOutcomeBox(int rc, const DcgRunBoxes &boxes)
{
    // A zero engineError sends DCG_RC_ENGINE_ERROR on to the mapped box.
    if (rc == 0)
        dcgBox(boxes.done, 3);
    else if (rc == RC_USER_QUIT)
        dcgBox(boxes.stopped, 1);
    else if (rc == RC_NO_MEMORY)
        dcgBox(boxes.noMemory, 1);
    else if (rc == DCG_RC_ENGINE_ERROR && boxes.engineError)
        dcgBox(boxes.engineError, 1);
    else
        dcgErrorBox(rc);
}
