// MACRO of hvkc: a file of commands read as the input until it ends.
#include "client/clc/clcmacro.h"
#include <cstdio>
#include <cstring>
#include "client/clc/clcresult.h"
#include "client/clc/hvkccb.h"
#include "common/nls/nlmsg.h"

// Opens the file named by the first operand, pushes it on the macro stack in the control block and
// makes it the input stream, so the next lines come from it; argSetup closes it and pops it at its
// end.
static const char trSrcFile[] = "clcmacro.cpp";

int HvcMacro()
{
    hvkcCB *cb = &hvkcCb;
    if (cb->macroDepth >= CLC_MACRO_DEPTH) {
        nlfprintf(stderr, 1145, (int)CLC_MACRO_DEPTH);
        return CLC_RESULT_FAILED;
    }
    if (cb->operandCount < 1 || cb->operands[0] == nullptr || cb->operands[0][0] == '\0') {
        nlprintf(1079);
        return CLC_RESULT_FAILED;
    }
    FILE *f = fopen(cb->operands[0], "r");
    if (f == nullptr) {
        nlprintf(1146, cb->operands[0]);
        return CLC_RESULT_FAILED;
    }
    cb->macroFiles[cb->macroDepth++] = f;
    cb->inputStream = f;
    return 0;
}
