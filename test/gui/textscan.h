// The missing-text scan of the GUI tests and demo programs: label texts that show a text was not found.
#pragma once
#include <X11/Intrinsic.h>
#include <string>
#include <vector>

// Label texts of every widget below root (root included, popups too) that look like a missing
// text: the framework's "?n?", the text function's "??nnnnn??" or the catalogue's "?????";
// and labels left empty although named for their message ("res" and its number), which
// show as "NAME: (empty)"; each as "NAME: TEXT".
std::vector<std::string> hvGuiMissingTexts(Widget root);
// True for one text of those forms (a drawn title, a list item: texts no label holds).
bool hvGuiTextMissing(const char *text);
