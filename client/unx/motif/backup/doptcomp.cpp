// The compression boxes of the options dialogs.
#include "client/unx/motif/backup/doptcomp.h"
#include "client/unx/motif/shared/dlayout.h"
#include "client/unx/motif/framework/motbutton.h"

DCompressionBoxes dAddCompressionBoxes(MotifLineForm *column, const char *rowName, int compressionMsg, int alwaysMsg,
                                       XtCallbackProc changed, XtPointer client)
{
    DCompressionBoxes boxes{};
    boxes.compression = new MotifToggleButton(column, "res22101", compressionMsg, 0, changed, client, 'L');
    *column += boxes.compression;
    MotifLineForm *indented = dAddRow(column, rowName);
    indented->addCharSpace(3);
    boxes.always = new MotifToggleButton(indented, "res22102", alwaysMsg, 0, nullptr, nullptr, 'L');
    *indented += boxes.always;
    indented->Arrange(-2);
    return boxes;
}

void dShowCompression(const DCompressionBoxes &boxes, bool compression, bool always, bool compressionForced,
                      bool alwaysForced)
{
    boxes.compression->setState(compression);
    if (compression)
        boxes.always->sensitive();
    else
        boxes.always->insensitive();
    boxes.always->setState(always);
    if (compressionForced)
        boxes.compression->insensitive();
    if (alwaysForced)
        boxes.always->insensitive();
}

void dCompressionChanged(const DCompressionBoxes &boxes, bool alwaysForced)
{
    if (boxes.compression->getState() && !alwaysForced)
        boxes.always->sensitive();
    else
        boxes.always->insensitive();
}
