// The test-only channel of hvk: a driver asks where windows and widgets are and what they show. Built only with HV_GUI_TEST_CHANNEL.
#pragma once

class MotifApplication;

// Commands: "idle", "windows", "where PATH", "state PATH", "texts SHELL" (the title, then every
// label and text line; an empty line for a label named for its message but left empty),
// "rows VIEW", "row VIEW INDEX-OR-NAME", "columns VIEW"; each answer ends with "end".
// Opens the channel when HVK_TEST_CHANNEL names a directory holding the FIFOs "in" and "out",
// both the user's own and of mode 0600; otherwise nothing happens.
void TestChannelStart(MotifApplication *application);
