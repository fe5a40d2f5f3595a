// Keyword table and its id index (optSharedTable), the language table and the communication-method table.
#pragma once
#include "common/ut/hvtypes.h"
#include "common/opt/optids.h"

// Flag of a keyword row: the server may administer the option.
#define OPT_KW_ADMINISTERED 0x10000u

// One row of the keyword table. The administered flag is the upper half of flags.
struct optSharedTableEntry {
    const char *keyword;        // upper case
    uint16 minLen;              // fewest leading characters that select the keyword
    uint16 id;
    uint32 flags;
};

// The keyword table in catalogue order; the last row is "ZZZLASTENTRY", id OPT_LASTENTRY.
extern const optSharedTableEntry optSharedOptionTable[];
extern const uint32 optSharedOptionTableEntries;   // rows, the end row included

// Keyword-table object: an index of 1000 row pointers by id, and its methods.
struct optSharedTable {
    const optSharedTableEntry **index;
    optSharedTable *(*new_optSharedTable)();
    void (*delete_optSharedTable)(optSharedTable *obj);
    uint16 (*optSTStringToId)(optSharedTable *obj, const char *text);
    const optSharedTableEntry *(*optSTGetEntry)(optSharedTable *obj, uint16 id);
    const char *(*optSTGetKeyWord)(optSharedTable *obj, uint16 id);
    uint16 (*optSTGetMinLen)(optSharedTable *obj, uint16 id);
    uint16 (*optSTGetAdministered)(optSharedTable *obj, uint16 id);
    int (*optSTAbbrev)(optSharedTable *obj, const char *text, uint16 id);
};

// Null when memory runs out. Where two rows share an id the later one is indexed.
optSharedTable *new_optSharedTable();
void delete_optSharedTable(optSharedTable *obj);
// Id of the first row, in table order, that text abbreviates; OPT_LASTENTRY when none. The
// text is compared as given (case-sensitive): callers upper-case it first.
uint16 optSTStringToId(optSharedTable *obj, const char *text);
// Null for a null object, an id above 998 or an id without a row.
const optSharedTableEntry *optSTGetEntry(optSharedTable *obj, uint16 id);
const char *optSTGetKeyWord(optSharedTable *obj, uint16 id);
uint16 optSTGetMinLen(optSharedTable *obj, uint16 id);
uint16 optSTGetAdministered(optSharedTable *obj, uint16 id);
int optSTAbbrev(optSharedTable *obj, const char *text, uint16 id);

// The same linear lookup without an object.
uint16 optGetOptionId(const char *text);

// Language table: the last row (id OPT_LANG_END) carries the suffix used for unknown languages.
#define OPT_LANG_SUFFIX_SIZE 27
#define OPT_LANG_KEYWORD_SIZE 81
#define OPT_LANG_END 11
// Bytes optLangToken2Abbrev writes (zeroed first) into suffixOut.
#define OPT_LANG_ABBREV_SIZE 26
struct optLangEntry {
    uint32 id;
    char suffix[OPT_LANG_SUFFIX_SIZE];
    char keyword[OPT_LANG_KEYWORD_SIZE];
};
extern const optLangEntry optLangTable[];

// LANGUAGE value -> message-file suffix (suffixOut holds OPT_LANG_ABBREV_SIZE bytes). The
// value is lower-cased in place. 0; 400 for an unknown language unless allowUnknown is 1
// (then the end row's suffix); 109 for a null argument.
RetCode optLangToken2Abbrev(char *languageKeyword, char *suffixOut, int allowUnknown);
// Message-file suffix -> language id; lower-cases suffix in place. 0 (idOut 0 for an unknown
// suffix when allowUnknown is 1), 400 unknown, 109 null argument.
RetCode optLangAbbrev2Radio(char *suffix, uint32 *idOut, int allowUnknown);

// Communication methods; rows end with the row of index OPT_COMM_END.
#define OPT_COMM_TEXT_SIZE 84
#define OPT_COMM_END 9
struct optCommMethodEntry {
    uint32 index;
    uint32 environment;         // ENV_ bits of the platforms that offer the method
    char keyword[OPT_COMM_TEXT_SIZE];
    uint32 minLen;
    uint32 method;              // method number stored in COMMMETHOD
    char displayName[OPT_COMM_TEXT_SIZE];
};
extern const optCommMethodEntry optCommMethodTable[];
