// Composed names of a file specification (full name, full path, NetWare name), NDS reversal, moving the last path component, and the trace print.
#include <cstdio>
#include <cstring>
#include "common/filem/fmpool.h"
#include "common/filem/fmspec.h"
#include "common/mem/hvkem.h"
#include "common/nls/nlsinfo.h"
#include "common/fs/fsparse.h"
#include "common/unx/psfsinfo.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "fmname.cpp";

// The drive form of a local file space ("C:"), into buf of 3 bytes; false when there is none.
static bool driveForm(const fileSpec_t *spec, char *buf)
{
    if (!spec->fsIsLocal || spec->driveLetter == 0)
        return false;
    snprintf(buf, 3, "%c:", spec->driveLetter);
    return true;
}

static bool isDelimText(const fileSpec_t *spec, const char *text)
{
    return strcmp(text, spec->dirDelimiterText) == 0;
}

static bool beginsWithDelim(const fileSpec_t *spec, const char *text)
{
    return text[0] != '\0' && strncmp(text, spec->dirDelimiterText, 1) == 0;
}

const char *fmGetFullName(fileSpec_t *spec)
{
    if (spec->fullNameValid)
        return spec->fullName;
    // The root file space is left out when the path carries the delimiter itself, so that
    // "/" and "/usr" give "/usr" and not "//usr".
    bool fsTakesPart = !(isDelimText(spec, spec->fs) && beginsWithDelim(spec, spec->hl));
    char drive[3];
    const char *head = "";
    if (fsTakesPart)
        head = driveForm(spec, drive) ? drive : spec->fs;

    char *result;
    if (isDelimText(spec, head)) {
        if (spec->hl[0] == '\0' && spec->ll[0] != '\0')
            result = fmPoolText(spec->memPool, spec->ll);
        else if (spec->hl[0] != '\0')
            result = fmPoolJoin(spec->memPool, spec->hl, spec->ll, nullptr);
        else
            result = fmPoolText(spec->memPool, spec->dirDelimiterText);
    } else {
        result = fmPoolJoin(spec->memPool, head, spec->hl, spec->ll);
    }
    if (result == nullptr)
        return nullptr;
    if (spec->nameSpace == FM_NAMESPACE_NDS && fmNDSReverse(result) != RC_OK)
        return nullptr;
    spec->fullName = result;
    spec->fullNameValid = 1;
    spec->fnIsRoot = (strlen(spec->hl) <= 1 && strlen(spec->ll) <= 1) ? 1 : 0;
    return result;
}

const char *fmGetFullPath(fileSpec_t *spec)
{
    if (spec->fullPathValid)
        return spec->fullPath;
    bool fsTakesPart = !(isDelimText(spec, spec->fs) && beginsWithDelim(spec, spec->hl));
    char drive[3];
    char *head;
    if (spec->tsaType == FM_TSA_NW_SERVER)
        head = fmPoolJoin(spec->memPool, spec->serverName, spec->srvDelimiterText,
                          fsTakesPart ? spec->fs : "");
    else if (spec->tsaType == FM_TSA_NW_DIRECTORY)
        head = fmPoolJoin(spec->memPool, spec->serverName, spec->srvDelimiterText, "DIRECTORY:");
    else
        head = fmPoolText(spec->memPool,
                          fsTakesPart ? (driveForm(spec, drive) ? drive : spec->fs) : "");
    if (head == nullptr)
        return nullptr;

    char *result;
    if (isDelimText(spec, head) && spec->hl[0] != '\0')
        result = fmPoolText(spec->memPool, spec->hl);
    else
        result = fmPoolJoin(spec->memPool, head, spec->hl, nullptr);
    if (result == nullptr)
        return nullptr;
    spec->fullPath = result;
    spec->fullPathValid = 1;
    spec->fnIsRoot = strlen(spec->hl) <= 1 ? 1 : 0;
    return result;
}

const char *fmGetNTWFullName(fileSpec_t *spec)
{
    if (spec->ntwFullNameValid)
        return spec->ntwFullName;
    bool fsTakesPart =
        !(isDelimText(spec, spec->fs) && (spec->hl[0] != '\0' || spec->ll[0] != '\0'));
    char *tail = fmPoolJoin(spec->memPool, fsTakesPart ? spec->fs : "", spec->hl, spec->ll);
    if (tail == nullptr)
        return nullptr;
    if (spec->nameSpace == FM_NAMESPACE_NDS && fmNDSReverse(tail) != RC_OK)
        return nullptr;
    char *result = fmPoolJoin(spec->memPool, spec->serverName, "\\", tail);
    if (result == nullptr)
        return nullptr;
    spec->ntwFullName = result;
    spec->ntwFullNameValid = 1;
    return result;
}

RetCode fmNDSReverse(char *text)
{
    if (text == nullptr || strchr(text, '.') == nullptr)
        return RC_OK;
    char *copy = HV_STRDUP(text);
    if (copy == nullptr)
        return RC_NO_MEMORY;
    // The result is never longer than the text: what stands before the first dot is dropped.
    text[0] = '\0';
    char *dot;
    while ((dot = strrchr(copy, '.')) != nullptr) {
        strcat(text, dot);
        *dot = '\0';
    }
    HV_FREE(copy);
    return RC_OK;
}

void fmMoveHLtoLL(fileSpec_t *spec)
{
    if (spec->nameSpace != FM_NAMESPACE_NDS) {
        char *last = strrchr(spec->hl, spec->dirDelimiter);
        if (last != nullptr) {
            char *name = fmPoolText(spec->memPool, last);
            if (name != nullptr) {
                spec->ll = name;
                *last = '\0';   // hl is the object's own pool copy: cutting it in place is safe
            }
        }
    } else {
        char *copy = fmPoolText(spec->memPool, spec->hl);
        if (copy != nullptr && fmNDSReverse(copy) == RC_OK) {
            char *last = strrchr(copy, spec->dirDelimiter);
            if (last != nullptr) {
                char *name = fmPoolText(spec->memPool, last);
                if (name != nullptr) {
                    spec->ll = name;
                    *last = '\0';
                    if (fmNDSReverse(copy) == RC_OK)
                        spec->hl = copy;
                }
            }
        }
    }
    fmInvalidate(spec, FM_CACHE_ALL);
}

// The shared empty text of the pools must never be written, so only non-empty texts change.
static void upperInPlace(char *text)
{
    if (text != nullptr && text[0] != '\0')
        nls.StrUpper(text);
}

void fmUpperCaseFullName(fileSpec_t *spec)
{
    upperInPlace(spec->fs);
    upperInPlace(spec->hl);
    upperInPlace(spec->ll);
    fmInvalidate(spec, FM_CACHE_ALL);
}

RetCode fmParseUncName(fileSpec_t *spec)
{
    if (spec->volume[0] != '\0')
        return RC_OK;
    size_t room = strlen(spec->fs) + 2;
    char *fsOut = static_cast<char *>(HV_CALLOC(1, (int32)room));
    char *restOut = static_cast<char *>(HV_CALLOC(1, (int32)room));
    volSpec_t *vs = fmNewVolSpec(nullptr);
    RetCode rc = RC_NO_MEMORY;
    if (fsOut != nullptr && restOut != nullptr && vs != nullptr) {
        rc = psParseLocalFS(spec->fs, fsOut, room, restOut, room, vs);
        if (rc == RC_OK) {
            // A path under no mount point keeps the file space it had.
            if (vs->fs[0] != '\0')
                rc = fmSetFileSpace(spec, vs->fs);
            if (rc == RC_OK)
                rc = fmSetNTWServer(spec, vs->serverName);
            if (rc == RC_OK)
                rc = fmSetVolume(spec, vs->volume);
            spec->driveLetter = vs->driveLetter;
            spec->fsIsUncName = vs->fsIsUncName;
            spec->fsIsLocal = vs->fsIsLocal;
        }
    }
    fmDeleteVolSpec(vs);
    if (restOut)
        HV_FREE(restOut);
    if (fsOut)
        HV_FREE(fsOut);
    return rc;
}

void fmPrintFileSpec(const fileSpec_t *spec)
{
    trPrint("FileSpec\n");
    trPrint("fsID          %d\n", (int)spec->fsID);
    trPrint("fs            %s\n", spec->fs);
    trPrint("hl            %s\n", spec->hl);
    trPrint("ll            %s\n", spec->ll);
    trPrint("volume        %s\n", spec->volume);
    trPrint("serverName    %s\n", spec->serverName);
    trPrint("targetService %s\n", spec->targetService);
    trPrint("connection    %d\n", (int)spec->connection);
    trPrint("tsaType       %d\n", (int)spec->tsaType);
}
