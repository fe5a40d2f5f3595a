// The display kept alive while long work holds the event loop: the repaint between the engine's objects.
#pragma once
#include <X11/Intrinsic.h>

// The application's base widget, which the repaint redraws below.
extern Widget applicationBaseWidget;

// hvk's switchProcess (common/ut/hvhost.h): redraws what is exposed below applicationBaseWidget,
// so that windows appear while long work keeps the event loop waiting.
void motSwitchProcess(int flag);
