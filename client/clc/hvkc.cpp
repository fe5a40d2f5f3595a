// Entry point of hvkc.
#include "client/clc/hvcmain.h"
#include "client/clc/hvkccb.h"

static const char trSrcFile[] = "hvkc.cpp";

int main(int argc, char **argv)
{
    (void)trSrcFile;
    int rc = hvcmain(argc, argv);
    // The status is the low byte; a failure whose low byte is 0 must not read as success.
    if (rc != 0 && (rc & 0xFF) == 0)
        rc = CLC_EXIT_FAILED;
    return rc;
}
