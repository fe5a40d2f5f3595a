// The test-only channel of hvk: a driver asks where windows and widgets are and what they show. Built only with HV_GUI_TEST_CHANNEL.
#pragma once

class MotifApplication;

// Opens the channel when HVK_TEST_CHANNEL names a directory holding the FIFOs "in" and "out",
// both the user's own and of mode 0600; otherwise nothing happens.
void TestChannelStart(MotifApplication *application);
