// DDrawOptions and DListDrawingEngineBase: the draw options and the clip and fill helpers shared by the row-drawing engines.
#pragma once
#include "client/unx/motif/motapp.h"
#include "client/unx/motif/motrange.h"

// Passed by value; the list boxes set only the highlight flag.
struct DDrawOptions {
    char highlight = 0;
    char selected = 0;
    char focused = 0;
    char greyed = 0;
    int column = 0;
    int operationType = 10;
};

class DListDrawingEngineBase {
public:
    // Clip mask none.
    static void ciSetClipRectangle(MotifDrawingContext *context);
    // A negative x or y moves to 0 and the size shrinks by as much; an empty result clips
    // everything away.
    static void ciSetClipRectangle(MotifDrawingContext *context, Range *range);
    static void FillRect(Range *range, unsigned int pixel, MotifDrawingContext *context);
};
