// Line-by-line copy of a text file, keeping the user interface alive.
#include "common/unx/pkfile.h"
#include <cstdio>
#include "common/ut/switchp.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "pkfile.cpp";

int pkCopyFile(const char *source, const char *target)
{
    FILE *in = fopen(source, "r");
    if (in == nullptr)
        return 0;
    FILE *out = fopen(target, "w");
    if (out == nullptr) {
        fclose(in);
        return 0;
    }
    char line[512];
    bool ok = true;
    while (fgets(line, sizeof line, in) != nullptr) {
        if (fputs(line, out) == EOF) {
            ok = false;
            break;
        }
        SwitchProcess(0);
    }
    // A full disk shows only at the flush or the close: a copy that lost lines is no copy.
    if (ferror(in))
        ok = false;
    if (fflush(out) != 0 || ferror(out))
        ok = false;
    if (fclose(out) != 0)
        ok = false;
    fclose(in);
    if (!ok)
        TRACE(TR_GENERAL, "pkCopyFile: copying %s to %s failed\n", source, target);
    return ok ? 1 : 0;
}
