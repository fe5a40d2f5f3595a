// The process-wide NLS information object `nls`: locale facts and the 36-slot string-function vector.
#pragma once
#include <cstddef>
#include <cstdint>
#include "common/ut/hvtypes.h"

// Code-set kinds chosen by the locale's language.
enum {
    NLS_KIND_SBCS       = 1,   // single-byte members
    NLS_KIND_WIDE       = 2,   // multibyte members (never chosen by psEnvInit)
    NLS_KIND_MBCS       = 3,   // multibyte members
    NLS_KIND_SBCS_PLAIN = 4    // single-byte members with the plain library strchr/strrchr
};

// Local code pages with a built-in UCS-2 table.
enum {
    NLS_CP_ISO8859_1 = 819,
    NLS_CP_USASCII   = 367,
    NLS_CP_850       = 850,
    NLS_CP_437       = 437
};

// Widths of the text fields, terminator included.
enum {
    NLS_NAME_LEN = 20,
    NLS_FMT_LEN  = 12,
    NLS_AMPM_LEN = 6
};

// Converter handles of the conversion state; -1 means no converter.
#define NLS_NO_CONVERTER ((intptr_t)-1)
struct NlsConvState_t {
    intptr_t localToUcs;
    intptr_t ucsToLocal;
    intptr_t localToUcs2;   // second stage of a two-step conversion
    intptr_t ucsToLocal2;
};

struct NlsInfoObject_t;

// Slot types, in the order of the vector.
typedef size_t (*nlsStrLen_t)(const char *s);
typedef int    (*nlsStrIsEmpty_t)(const char *s);
typedef char  *(*nlsStrCat_t)(char *dst, const char *src);
typedef char  *(*nlsStrnCat_t)(char *dst, const char *src, size_t n);
typedef char  *(*nlsStrCpy_t)(char *dst, const char *src);
typedef char  *(*nlsStrnCpy_t)(char *dst, const char *src, size_t n);
typedef int    (*nlsStrCmp_t)(const char *a, const char *b);
typedef int    (*nlsStrnCmp_t)(const char *a, const char *b, size_t n);
typedef char  *(*nlsStrChr_t)(const char *s, int c);
typedef size_t (*nlsStrSpn_t)(const char *s, const char *set);
typedef char  *(*nlsStrpBrk_t)(const char *s, const char *set);
typedef char  *(*nlsStrStr_t)(const char *s, const char *sub);
typedef char  *(*nlsStrTok_t)(char *s, const char *delims);
typedef char  *(*nlsStrDup_t)(const char *s);
typedef int    (*nlsStriCmp_t)(const char *a, const char *b);
typedef char  *(*nlsStrCase_t)(char *s);
typedef char  *(*nlsCharAdv_t)(const char *p);
typedef char  *(*nlsCharBack_t)(const char *start, const char *p);
typedef int    (*nlsCharSize_t)(const char *p);
typedef int    (*nlsIsSpace_t)(const char *p);
typedef int    (*nlsIsSBCSStr_t)(const char *s);
typedef int    (*nlsCSStub_t)(void);
// The option layer passes the DATEFORMAT / TIMEFORMAT value it has just set.
typedef int    (*nlsSetFmt_t)(NlsInfoObject_t *obj, int value);
typedef int    (*nlsCharClass_t)(int c);
typedef int    (*nlsCharMap_t)(int c);

struct NlsInfoObject_t {
    uint32 codeSetKind;
    char   localeName[NLS_NAME_LEN];
    char   codeSetName[NLS_NAME_LEN];
    uint32 codePage;
    char   language[NLS_NAME_LEN];
    char   dateSep;
    char   timeSep;
    char   thousandsSep;
    char   decimalPoint;
    char   decimalPoint2;
    char   dateFormat[NLS_FMT_LEN];
    char   timeFormat[NLS_FMT_LEN];
    char   amString[NLS_AMPM_LEN];
    char   pmString[NLS_AMPM_LEN];
    NlsConvState_t *convState;

    nlsStrLen_t     StrLen;        // bytes
    nlsStrLen_t     StrLenInByte;
    nlsStrLen_t     StrLenInChar;  // characters; (size_t)-1 for an invalid sequence
    nlsStrIsEmpty_t StrIsEmpty;
    nlsStrCat_t     StrCat;
    nlsStrnCat_t    StrnCat;
    nlsStrCpy_t     StrCpy;
    nlsStrnCpy_t    StrnCpy;
    nlsStrCmp_t     StrCmp;
    nlsStrnCmp_t    StrnCmp;
    nlsStrChr_t     StrChr;
    nlsStrChr_t     StrrChr;
    nlsStrSpn_t     StrSpn;
    nlsStrSpn_t     StrcSpn;
    nlsStrpBrk_t    StrpBrk;
    nlsStrStr_t     StrStr;
    nlsStrTok_t     StrTok;
    nlsStrDup_t     StrDup;        // caller frees with HV_FREE
    nlsStriCmp_t    StriCmp;
    nlsStrCase_t    StrUpper;      // in place, returns its argument
    nlsStrCase_t    StrLower;
    nlsCharAdv_t    CharAdv;       // always moves at least one byte unless at the terminator
    nlsCharBack_t   CharBack;
    nlsCharSize_t   CharSize;      // may be 0 (terminator) or -1 (invalid): step by at least 1
    nlsIsSpace_t    IsSpace;
    nlsIsSBCSStr_t  IsSBCSStr;
    nlsCSStub_t     InitCS;
    nlsCSStub_t     CSSpace;
    nlsCSStub_t     GetcType;
    nlsSetFmt_t     setDateFmt;
    nlsSetFmt_t     setTimeFmt;
    nlsCharClass_t  IsAlpha;
    nlsCharClass_t  IsLower;
    nlsCharClass_t  IsUpper;
    nlsCharMap_t    ToLower;
    nlsCharMap_t    ToUpper;
};

// The one object of the process. It starts with the single-byte vector installed, so string
// slots work before the NLS global object has read the locale.
extern NlsInfoObject_t nls;

NlsInfoObject_t *newNlsInfoObject();
int  initNlsInfoObject(NlsInfoObject_t *obj);
void destroyNlsInfoObject(NlsInfoObject_t *obj);
int  nlsInit();
int  nlsTerm();

// Fill the 34 string slots for a code-set kind (setDateFmt/setTimeFmt are set too).
void nlsFillVector(NlsInfoObject_t *obj, uint32 kind);

// DATEFORMAT 0-5 / TIMEFORMAT 0-4; any other value leaves the format as it is.
int setDateFmt(NlsInfoObject_t *obj, int value);
int setTimeFmt(NlsInfoObject_t *obj, int value);
int validateDateFmtStr(const char *text);
int validateTimeFmtStr(const char *text);

// Built-in tables: 256 UCS-2 values indexed by the local byte, 0xFFFF = no mapping.
const uint16 *nlsGetUCSTable(uint32 codePage);

// Table conversions. UCS-2 units are 16-bit in host order; inLen counts bytes on both sides;
// *outLen gets the bytes written. Return 0, -1 (no table, or the result does not fit outSize)
// or -2 (a character without a mapping; *outLen holds what was written so far).
// nlsUcsToLocal appends a NUL that *outLen does not count; it needs room in outSize too.
int nlsLocalToUcs(uint32 codePage, const char *in, uint32 inLen,
                  void *out, uint32 outSize, uint32 *outLen);
int nlsUcsToLocal(uint32 codePage, const void *in, uint32 inLen,
                  char *out, uint32 outSize, uint32 *outLen);
