// Option-error object: where option processing failed (keyword, statement, file, line, code).
#pragma once
#include "common/ut/hvtypes.h"

#define OPT_ERR_KEYWORD_SIZE 1024
#define OPT_ERR_STATEMENT_SIZE 1024
#define OPT_ERR_FILE_SIZE 1280

struct optError {
    char keyword[OPT_ERR_KEYWORD_SIZE];       // first token of the statement, upper-cased
    char statement[OPT_ERR_STATEMENT_SIZE];   // the statement line without its line end
    char fileName[OPT_ERR_FILE_SIZE];         // file being read, or the one that would not open
    uint32 lineNumber;                        // 1 for the first line of the file
    uint32 rc;                                // code of the failed processing, 0 when none
    optError *(*new_optError)();
    void (*delete_optError)(optError *err);
    void (*optErrorReset)(optError *err);
    void (*optErrorLog)(optError *err);
};

// A reset object, or null when memory runs out.
optError *new_optError();
void delete_optError(optError *err);
// Zeroes every field and sets the methods.
void optErrorReset(optError *err);
void optErrorLog(optError *err);

// Bounded setters for the readers: texts longer than the field are cut at a character
// boundary and always terminated. A null text clears the field.
void optErrorSetKeyword(optError *err, const char *keyword);
void optErrorSetStatement(optError *err, const char *statement);
void optErrorSetFileName(optError *err, const char *fileName);
// Fills keyword, statement and line number for the statement about to be handled.
void optErrorSetStatementInfo(optError *err, const char *keyword, const char *statement,
                              uint32 lineNumber);
