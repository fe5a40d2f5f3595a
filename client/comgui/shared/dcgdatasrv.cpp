// DcgBaseDataServer: typed reads and writes of key=value lines over TextStoreClass.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "client/comgui/shared/dcgdatasrv.h"
#include "common/nls/nlmsg.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "dcgdatasrv.cpp";

DcgBaseDataServer::DcgBaseDataServer(const char *name)
{
    if (name) {
        size_t n = strlen(name);
        fileName.reset(new char[n + 1]);
        memcpy(fileName.get(), name, n + 1);
        store = std::make_unique<TextStoreClass>(fileName.get());
        loaded = store->getNumberOfLines() > 0;
    } else {
        store = std::make_unique<TextStoreClass>();
    }
}

DcgBaseDataServer::~DcgBaseDataServer() = default;

char *DcgBaseDataServer::locateLine(const char *key, int *index)
{
    if (index)
        *index = -1;
    if (!key || !key[0] || !store || store->getNumberOfLines() == 0)
        return nullptr;
    size_t n = strlen(key);
    int lines = store->getNumberOfLines();
    for (int i = 0; i < lines; i++) {
        char *text = store->getLine(i);
        if (!text || strncmp(text, key, n) != 0)
            continue;
        char *p = text + n;
        while (*p == ' ' || *p == '\t')
            p++;
        if (*p != '=')
            continue;
        if (index)
            *index = i;
        return p + 1;
    }
    return nullptr;
}

int DcgBaseDataServer::getInt(const char *key, int *value)
{
    char *text = value ? locateLine(key, nullptr) : nullptr;
    if (!text)
        return 0;
    *value = atoi(text);
    return 1;
}

int DcgBaseDataServer::getInt(const char *key, int *value, int defaultValue)
{
    if (!value)
        return 0;
    if (getInt(key, value))
        return 1;
    *value = defaultValue;
    return 0;
}

int DcgBaseDataServer::getInt(const char *key, int *value, int defaultValue, int minimum, int maximum)
{
    if (!getInt(key, value, defaultValue))
        return 0;
    if (*value < minimum)
        *value = minimum;
    if (*value > maximum)
        *value = maximum;
    return 1;
}

int DcgBaseDataServer::getDouble(const char *key, double *value)
{
    char *text = value ? locateLine(key, nullptr) : nullptr;
    if (!text)
        return 0;
    *value = strtod(text, nullptr);
    return 1;
}

int DcgBaseDataServer::getString(const char *key, char *buffer)
{
    return getString(key, buffer, DATA_SERVER_MAX_TEXT + 1);
}

int DcgBaseDataServer::getString(const char *key, char *buffer, int size)
{
    char *text = buffer && size > 0 ? locateLine(key, nullptr) : nullptr;
    if (!text)
        return 0;
    snprintf(buffer, (size_t)size, "%s", text);
    return 1;
}

int DcgBaseDataServer::putLine(const char *key, const char *line)
{
    int index = -1;
    locateLine(key, &index);
    if (index < 0) {
        store->addLine(line);
        modified = 1;
    } else if (strcmp(store->getLine(index), line) != 0) {
        store->changeLine(index, line);
        modified = 1;
    }
    return 1;
}

int DcgBaseDataServer::setInt(const char *key, int value)
{
    if (!key)
        return 0;
    char line[DATA_SERVER_LINE_SIZE];
    int n = snprintf(line, sizeof line, "%s=%d", key, value);
    if (n < 0 || n > DATA_SERVER_MAX_TEXT)
        return 0;
    return putLine(key, line);
}

int DcgBaseDataServer::setDouble(const char *key, double value)
{
    if (!key)
        return 0;
    char line[DATA_SERVER_LINE_SIZE];
    int n = snprintf(line, sizeof line, "%s=%g", key, value);
    if (n < 0 || n > DATA_SERVER_MAX_TEXT)
        return 0;
    return putLine(key, line);
}

int DcgBaseDataServer::setString(const char *key, const char *value)
{
    if (!key || !value)
        return 0;
    size_t k = strlen(key), v = strlen(value);
    if (k + v > DATA_SERVER_MAX_TEXT)
        return 0;
    char line[DATA_SERVER_LINE_SIZE];
    memcpy(line, key, k);
    line[k] = '=';
    memcpy(line + k + 1, value, v);
    line[k + 1 + v] = '\0';
    return putLine(key, line);
}

int DcgBaseDataServer::cgDeleteItem(const char *key)
{
    if (!key)
        return 0;
    int index = -1;
    locateLine(key, &index);
    if (index >= 0) {
        store->deleteLine(index);
        modified = 1;
    }
    return 1;
}

void DcgBaseDataServer::cgSettingsPath(char *out)
{
    const char *home = getenv("HOME");
    size_t n = home ? strlen(home) : 0;
    if (n >= 1 && n <= 1022)
        snprintf(out, DATA_SERVER_PATH_SIZE, "%s/%s", home, DATA_SERVER_FILE);
    else
        snprintf(out, DATA_SERVER_PATH_SIZE, "%s", DATA_SERVER_FILE);
}

int DcgBaseDataServer::saveAllData()
{
    if (!modified || !fileName)
        return 0;
    return saveAllData(fileName.get());
}

int DcgBaseDataServer::saveAllData(const char *name)
{
    if (!modified)
        return 0;
    if (store->saveToFile(name) != 0) {
        // The settings stay marked as changed: a later save may still succeed.
        // An error message: formatting it writes it to the error log.
        int err = errno;
        char text[NL_MSGTEXT_SIZE];
        nlsprintf(text, 16500, name ? name : "", strerror(err));
        TRACE(TR_GENERAL, "DcgBaseDataServer: %s not written, errno %d\n", name ? name : "(null)", err);
        return -1;
    }
    modified = 0;
    return 0;
}
