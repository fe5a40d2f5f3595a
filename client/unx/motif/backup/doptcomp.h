// The compression boxes of the backup and archive options dialogs: compression, compress always indented below it, and the rule between the two.
#pragma once
#include <X11/Intrinsic.h>

class MotifLineForm;
class MotifToggleButton;

struct DCompressionBoxes {
    MotifToggleButton *compression = nullptr;
    MotifToggleButton *always = nullptr;
};

// The two boxes into column, compress always in a row of its own named rowName; changed is the
// compression box's callback.
DCompressionBoxes dAddCompressionBoxes(MotifLineForm *column, const char *rowName, int compressionMsg, int alwaysMsg,
                                       XtCallbackProc changed, XtPointer client);

// The boxes showing a record's two values; a box the server forces cannot be changed.
void dShowCompression(const DCompressionBoxes &boxes, bool compression, bool always, bool compressionForced,
                      bool alwaysForced);

// Compress always can be changed only while compression is on and the server does not force it.
void dCompressionChanged(const DCompressionBoxes &boxes, bool alwaysForced);
