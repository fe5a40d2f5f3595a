// The NLS information object: creation, vector filling, date and time formats.
#include "common/nls/nlsinfo.h"

#include <cstring>

#include "common/unx/psnls.h"
#include "common/unx/psstr.h"

static const char trSrcFile[] = "nlsinfo.cpp";

// Constant-initialised with the single-byte vector, so every slot is callable from the first
// instruction of the program, before any constructor of another file runs.
NlsInfoObject_t nls = {
    .codeSetKind = NLS_KIND_SBCS,
    .localeName = "C",
    .codeSetName = "",
    .codePage = NLS_CP_USASCII,
    .language = "C",
    .dateSep = '/',
    .timeSep = ':',
    .thousandsSep = ',',
    .decimalPoint = '.',
    .decimalPoint2 = '.',
    .dateFormat = "%m/%d/%Y",
    .timeFormat = "%H:%M:%S",
    .amString = "",
    .pmString = "",
    .convState = nullptr,
    .StrLen = strlen,
    .StrLenInByte = strlen,
    .StrLenInChar = strlen,
    .StrIsEmpty = psSBCSStrIsEmpty,
    .StrCat = strcat,
    .StrnCat = strncat,
    .StrCpy = strcpy,
    .StrnCpy = strncpy,
    .StrCmp = strcmp,
    .StrnCmp = strncmp,
    .StrChr = psSBCSStrChr,
    .StrrChr = psSBCSStrrChr,
    .StrSpn = strspn,
    .StrcSpn = strcspn,
    .StrpBrk = psStdStrpBrk,
    .StrStr = psStdStrStr,
    .StrTok = strtok,
    .StrDup = psSBCSStrDup,
    .StriCmp = psSBCSStriCmp,
    .StrUpper = psSBCSStrUpper,
    .StrLower = psSBCSStrLower,
    .CharAdv = psSBCSCharAdv,
    .CharBack = psSBCSCharBack,
    .CharSize = psSBCSCharSize,
    .IsSpace = psSBCSIsSpace,
    .IsSBCSStr = psSBCSIsSBCSStr,
    .InitCS = psSBCSInitCS,
    .CSSpace = psSBCSCSSpace,
    .GetcType = psSBCSGetcType,
    .setDateFmt = setDateFmt,
    .setTimeFmt = setTimeFmt,
    .IsAlpha = psSBCSIsAlpha,
    .IsLower = psSBCSIsLower,
    .IsUpper = psSBCSIsUpper,
    .ToLower = psSBCSToLower,
    .ToUpper = psSBCSToUpper,
};


void nlsFillVector(NlsInfoObject_t *obj, uint32 kind)
{
    if (kind == NLS_KIND_WIDE || kind == NLS_KIND_MBCS) {
        obj->StrLen       = psMBCSStrLen;
        obj->StrLenInByte = psMBCSStrLenInByte;
        obj->StrLenInChar = psMBCSStrLenInChar;
        obj->StrIsEmpty   = psMBCSStrIsEmpty;
        obj->StrCat       = psMBCSStrCat;
        obj->StrnCat      = psMBCSStrnCat;
        obj->StrCpy       = psMBCSStrCpy;
        obj->StrnCpy      = psMBCSStrnCpy;
        obj->StrCmp       = psMBCSStrCmp;
        obj->StrnCmp      = psMBCSStrnCmp;
        obj->StrChr       = psMBCSStrChr;
        obj->StrrChr      = psMBCSStrrChr;
        obj->StrSpn       = psMBCSStrSpn;
        obj->StrcSpn      = psMBCSStrcSpn;
        obj->StrpBrk      = psMBCSStrpBrk;
        obj->StrStr       = psMBCSStrStr;
        obj->StrTok       = psMBCSStrTok;
        obj->StrDup       = psMBCSStrDup;
        obj->StriCmp      = psMBCSStriCmp;
        obj->StrUpper     = psMBCSStrUpper;
        obj->StrLower     = psMBCSStrLower;
        obj->CharAdv      = psMBCSCharAdv;
        obj->CharBack     = psMBCSCharBack;
        obj->CharSize     = psMBCSCharSize;
        obj->IsSpace      = psMBCSIsSpace;
        obj->IsSBCSStr    = psMBCSIsSBCSStr;
        obj->InitCS       = psMBCSInitCS;
        obj->CSSpace      = psMBCSCSSpace;
        obj->GetcType     = psMBCSGetcType;
        obj->IsAlpha      = psMBCSIsAlpha;
        obj->IsLower      = psMBCSIsLower;
        obj->IsUpper      = psMBCSIsUpper;
        obj->ToLower      = psMBCSToLower;
        obj->ToUpper      = psMBCSToUpper;
    } else {
        obj->StrLen       = strlen;
        obj->StrLenInByte = strlen;
        obj->StrLenInChar = strlen;
        obj->StrIsEmpty   = psSBCSStrIsEmpty;
        obj->StrCat       = strcat;
        obj->StrnCat      = strncat;
        obj->StrCpy       = strcpy;
        obj->StrnCpy      = strncpy;
        obj->StrCmp       = strcmp;
        obj->StrnCmp      = strncmp;
        // Only kind 1 checks for a null or empty text; the others get the plain library search.
        obj->StrChr       = kind == NLS_KIND_SBCS ? psSBCSStrChr : psStdStrChr;
        obj->StrrChr      = kind == NLS_KIND_SBCS ? psSBCSStrrChr : psStdStrrChr;
        obj->StrSpn       = strspn;
        obj->StrcSpn      = strcspn;
        obj->StrpBrk      = psStdStrpBrk;
        obj->StrStr       = psStdStrStr;
        obj->StrTok       = strtok;
        obj->StrDup       = psSBCSStrDup;
        obj->StriCmp      = psSBCSStriCmp;
        obj->StrUpper     = psSBCSStrUpper;
        obj->StrLower     = psSBCSStrLower;
        obj->CharAdv      = psSBCSCharAdv;
        obj->CharBack     = psSBCSCharBack;
        obj->CharSize     = psSBCSCharSize;
        obj->IsSpace      = psSBCSIsSpace;
        obj->IsSBCSStr    = psSBCSIsSBCSStr;
        obj->InitCS       = psSBCSInitCS;
        obj->CSSpace      = psSBCSCSSpace;
        obj->GetcType     = psSBCSGetcType;
        obj->IsAlpha      = psSBCSIsAlpha;
        obj->IsLower      = psSBCSIsLower;
        obj->IsUpper      = psSBCSIsUpper;
        obj->ToLower      = psSBCSToLower;
        obj->ToUpper      = psSBCSToUpper;
    }
    obj->setDateFmt = setDateFmt;
    obj->setTimeFmt = setTimeFmt;
}

// Zeroes the locale facts; the vector is reinstalled at once (single-byte) so no slot is ever
// null while the NLS global object finishes its construction.
NlsInfoObject_t *newNlsInfoObject()
{
    if (nls.convState != nullptr)
        psNlsTerm();
    memset(&nls, 0, sizeof nls);
    nlsFillVector(&nls, NLS_KIND_SBCS);
    return &nls;
}

int initNlsInfoObject(NlsInfoObject_t *obj)
{
    if (obj != nullptr) {
        obj->codeSetKind = psEnvInit(obj);
        nlsFillVector(obj, obj->codeSetKind);
    }
    psNlsInit();
    return 0;
}

void destroyNlsInfoObject(NlsInfoObject_t *obj)
{
    if (obj != nullptr && obj->convState != nullptr)
        psNlsTerm();
}

int nlsInit()
{
    nls.codeSetKind = psEnvInit(&nls);
    nlsFillVector(&nls, nls.codeSetKind);
    return 0;
}

int nlsTerm() { return 0; }

int setDateFmt(NlsInfoObject_t *obj, int value)
{
    static const char *const fixed[] = { "%m/%d/%Y", "%m/%d/%Y", "%d-%m-%Y",
                                         "%Y-%m-%d", "%d.%m.%Y", "%Y.%m.%d" };
    if (obj == nullptr)
        obj = &nls;
    if (value == 0) {
        // Read wider than the field, so an over-long locale format fails the check, not gets cut.
        char local[64];
        psLocaleDateFmt(local, sizeof local);
        obj->StrCpy(obj->dateFormat, validateDateFmtStr(local) ? local : fixed[0]);
    } else if (value > 0 && value <= 5) {
        obj->StrCpy(obj->dateFormat, fixed[value]);
    }
    obj->dateSep = obj->dateFormat[2];
    return 0;
}

int setTimeFmt(NlsInfoObject_t *obj, int value)
{
    static const char *const fixed[] = { "%H:%M:%S", "%H:%M:%S", "%H,%M,%S",
                                         "%H.%M.%S", "%I:%M:%S%p" };
    if (obj == nullptr)
        obj = &nls;
    obj->amString[0] = '\0';
    obj->pmString[0] = '\0';
    if (value == 0) {
        char local[64];
        psLocaleTimeFmt(local, sizeof local);
        if (validateTimeFmtStr(local)) {
            obj->StrCpy(obj->timeFormat, local);
            psLocaleAmPm(obj->amString, sizeof obj->amString, obj->pmString, sizeof obj->pmString);
        } else {
            obj->StrCpy(obj->timeFormat, fixed[0]);
        }
    } else if (value > 0 && value <= 4) {
        obj->StrCpy(obj->timeFormat, fixed[value]);
        if (value == 4) {
            obj->StrCpy(obj->amString, "AM");
            obj->StrCpy(obj->pmString, "PM");
        }
    }
    obj->timeSep = obj->timeFormat[2];
    return 0;
}

// Three conversions of m, d and y/Y, each at most once, one separator character between them.
int validateDateFmtStr(const char *text)
{
    if (text == nullptr)
        return 0;
    size_t len = strlen(text);
    if (len == 0 || len >= NLS_FMT_LEN)
        return 0;
    int month = 0, day = 0, year = 0, count = 0;
    bool invalid = false;
    size_t pos = 0;
    while (count < 3 && text[pos] == '%') {
        char letter = text[pos + 1];
        if (letter == 'm')
            invalid |= month++ > 0;
        else if (letter == 'd')
            invalid |= day++ > 0;
        else if (letter == 'y' || letter == 'Y')
            invalid |= year++ > 0;
        else
            break;
        count++;
        pos += 2;
        if (count < 3) {
            if (text[pos] == '\0')
                break;
            pos++;   // the separator, whatever it is
        }
    }
    return (count == 3 && !invalid) ? 1 : 0;
}

// Three conversions H or I, M, S directly after one another, and %p fourth only after %I.
int validateTimeFmtStr(const char *text)
{
    if (text == nullptr)
        return 0;
    size_t len = strlen(text);
    if (len == 0 || len >= NLS_FMT_LEN)
        return 0;
    bool hour24 = false, hour12 = false, minute = false, second = false, ampm = false;
    bool invalid = false;
    int count = 0;
    size_t pos = 0;
    while (count < 4 && text[pos] == '%') {
        char letter = text[pos + 1];
        if (letter == 'H' || letter == 'I') {
            invalid |= hour24 || hour12;
            (letter == 'H' ? hour24 : hour12) = true;
        } else if (letter == 'M') {
            invalid |= minute;
            minute = true;
        } else if (letter == 'S') {
            invalid |= second;
            second = true;
        } else if (letter == 'p') {
            invalid |= count != 3 || !hour12 || hour24;
            ampm = true;
        } else {
            break;
        }
        count++;
        pos += 2;
    }
    if (invalid)
        return 0;
    return ((count == 3 && !ampm) || (count == 4 && ampm)) ? 1 : 0;
}
