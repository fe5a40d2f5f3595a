// Platform side of the NLS information object: locale reading, conversion state, locale formats.
#pragma once
#include <cstddef>
#include "common/nls/nlsinfo.h"

// Sets the whole locale from the environment, reads it into obj and returns the code-set kind.
uint32 psEnvInit(NlsInfoObject_t *obj);

// The locale rule of psEnvInit without touching the process locale: fills separators, names and
// language of obj from what the system reported and returns the code-set kind.
// Empty or null separators give ',' and '.'; a null locale name gives "C".
uint32 psEnvSetFromLocale(NlsInfoObject_t *obj, const char *localeName, const char *codeSetName,
                          const char *thousandsSep, const char *radixChar);

// Creates the conversion state of the global `nls` and sets its codePage: 0, or -1 without memory.
int psNlsInit();
int psNlsTerm();
// Code page for a code-set name as the system spells it: 819, 850, else 367.
uint32 psCodePageFromCodeSet(const char *codeSetName);
void psOEMToAnsi(char *text);

// The locale's own date / time formats and AM/PM texts ("" when the system has none).
void psLocaleDateFmt(char *buf, size_t size);
void psLocaleTimeFmt(char *buf, size_t size);
void psLocaleAmPm(char *am, size_t amSize, char *pm, size_t pmSize);

// Table conversions with the code page of `nls`; -1 also when its conversion state does not exist.
int psLocalToUcs(const char *in, uint32 inLen, void *out, uint32 outSize, uint32 *outLen);
int psUcsToLocal(const void *in, uint32 inLen, char *out, uint32 outSize, uint32 *outLen);
