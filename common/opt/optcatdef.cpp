// Writes the catalogue's defaults into a values record.
#include <cstring>
#include "common/opt/optobj.h"

static const char trSrcFile[] = "optcatdef.cpp";

void optApplyCatalogueDefaults(clientOptions *values, int creation)
{
    (void)trSrcFile;
    if (values == nullptr)
        return;
    char *base = reinterpret_cast<char *>(values);
    for (uint32 i = 0; i < optCatDefaultCount; i++) {
        const optCatDefault_t *d = &optCatDefaults[i];
        if (d->creationOnly && creation != 1)
            continue;
        char *f = base + d->valueLoc;
        switch (d->type) {
        case hvInt16Type: { int16 v = (int16)d->number; memcpy(f, &v, sizeof v); break; }
        case hvUint16Type: { uint16 v = (uint16)d->number; memcpy(f, &v, sizeof v); break; }
        case hvInt32Type:
        case hvBoolType: { int32 v = (int32)d->number; memcpy(f, &v, sizeof v); break; }
        case hvUint32Type: { uint32 v = (uint32)d->number; memcpy(f, &v, sizeof v); break; }
        case hvUint8Type: *(uint8 *)f = (uint8)d->number; break;
        case charType:
            if (d->arraySize == 0) {
                *f = (char)d->number;
            } else {
                // The generator checked that every text default fits its field.
                memset(f, 0, d->arraySize);
                if (d->text != nullptr)
                    strncpy(f, d->text, d->arraySize - 1);
            }
            break;
        default:
            break;
        }
    }
}
