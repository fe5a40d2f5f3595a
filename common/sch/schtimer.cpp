// The external timer file: written whole under a temporary name and renamed; its first line read back as written.
#include "common/sch/schtimer.h"
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "common/unx/psfile.h"
#include "common/unx/pslogfile.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "schtimer.cpp";

namespace {

const char *orEmpty(const char *s)
{
    return s != nullptr ? s : "";
}

void dirOf(const char *path, char *dir, size_t size)
{
    const char *slash = strrchr(path, '/');
    size_t len = slash != nullptr ? (size_t)(slash - path) + 1 : 0;
    if (len >= size)
        len = 0;
    memcpy(dir, path, len);
    dir[len] = '\0';
}

// One line of the file: a value that held a newline would shift every later line.
void addLine(std::string &out, const char *text)
{
    for (const char *p = orEmpty(text); *p != '\0'; p++)
        out += (*p == '\n' || *p == '\r') ? ' ' : *p;
    out += '\n';
}

bool wordIs(const char *p, size_t n, const char *word)
{
    if (strlen(word) != n)
        return false;
    for (size_t i = 0; i < n; i++)
        if (toupper((unsigned char)p[i]) != word[i])
            return false;
    return true;
}

} // namespace

int schWriteExternalTimer(const char *fileName, const schTimerInfo_t *info)
{
    if (fileName == nullptr || fileName[0] == '\0' || info == nullptr)
        return EINVAL;
    std::string text;
    char first[40];
    snprintf(first, sizeof first, "%lu%s", info->sleepMinutes,
             info->executeOnWake ? " EXECUTE" : "");
    addLine(text, first);
    addLine(text, info->name);
    addLine(text, info->action);
    addLine(text, info->objects);
    addLine(text, info->options);
    nfDate when;
    if (info->windowStart != nullptr)
        when = *info->windowStart;
    else
        memset(&when, 0, sizeof when);
    char dateText[DATE_TEXT_SIZE] = "", timeText[DATE_TEXT_SIZE] = "";
    dateFmt(&when, dateText, timeText);
    text += std::string(timeText) + " " + dateText + "\n";

    char dir[4096];
    dirOf(fileName, dir, sizeof dir);
    char temp[4096 + 32];
    int fd = -1;
    int rc = psTempCreate(dir, "hvktimer", 0644, temp, sizeof temp, &fd);
    if (rc != 0) {
        TRACE(TR_GENERAL, "Couldn't create the timer file beside <%s>: %d.\n", fileName, rc);
        return rc;
    }
    uint32 done = 0;
    rc = psWrite(fd, text.data(), (uint32)text.size(), &done);
    if (rc == 0)
        rc = psFdSync(fd);
    int crc = psClose(fd);
    if (rc == 0)
        rc = crc;
    if (rc == 0)
        rc = psRenameFile(temp, fileName);
    if (rc != 0) {
        psRemoveFile(temp);
        TRACE(TR_GENERAL, "Couldn't write the timer file <%s>: %d.\n", fileName, rc);
    }
    return rc;
}

int schReadExternalTimer(const char *fileName, hvBool_t *executeOnWake, unsigned long *sleepMinutes)
{
    *executeOnWake = bFalse;
    if (sleepMinutes != nullptr)
        *sleepMinutes = 0;
    int fd = -1;
    if (fileName == nullptr || psOpenRead(fileName, &fd) != 0)
        return 1;
    char line[80];
    uint32 got = 0;
    int rc = psRead(fd, line, sizeof line - 1, &got);
    psClose(fd);
    if (rc != 0)
        return 1;
    line[got] = '\0';
    char *nl = strchr(line, '\n');
    if (nl != nullptr)
        *nl = '\0';

    // Line 1 is "<minutes>" or "<minutes> EXECUTE"; a lone EXECUTE word is accepted too.
    const char *p = line;
    while (*p == ' ' || *p == '\t')
        p++;
    const char *w = p;
    while (*p != '\0' && *p != ' ' && *p != '\t' && *p != '\r')
        p++;
    size_t n = (size_t)(p - w);
    if (wordIs(w, n, "EXECUTE")) {
        *executeOnWake = bTrue;
    } else if (n > 0 && isdigit((unsigned char)w[0])) {
        char *end = nullptr;
        errno = 0;
        unsigned long minutes = strtoul(w, &end, 10);
        if (end == p && errno == 0 && sleepMinutes != nullptr)
            *sleepMinutes = minutes;
        while (*p == ' ' || *p == '\t')
            p++;
        const char *w2 = p;
        while (*p != '\0' && *p != ' ' && *p != '\t' && *p != '\r')
            p++;
        if (wordIs(w2, (size_t)(p - w2), "EXECUTE"))
            *executeOnWake = bTrue;
    }
    TRACE(TR_GENERAL, "Timer file <%s>: execute on wake %d.\n", fileName, (int)*executeOnWake);
    (void)trSrcFile;
    return 0;
}
