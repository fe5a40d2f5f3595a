// DCursor: the one busy-cursor switch of the process; repeated calls are harmless.
#pragma once
#include "common/ut/hvtypes.h"

class DCursor {
public:
    DCursor() = default;
    virtual ~DCursor() = default;
    // 1 while normal: the busy cursor on the application's windows; 0 while busy: off. Nested
    // "on" calls do not stack, and any other value does nothing.
    void ciSpinCursor(hvBool_t on);
    hvBool_t ciGetCursorState() const { return busy; }
    // Restores a state saved with ciGetCursorState.
    void ciSetCursorState(hvBool_t state);
    void ciSpinCursorIfSpun() { ciSpinCursor(busy); }

private:
    hvBool_t busy = 0;
};

// The process's busy cursor (gSoup's) switched as ciSpinCursor does; nothing before start-up made it.
void dcgSpinCursor(hvBool_t on);
