// The SSL kit hooks of Linux: no kit is present, so its set-up always fails.
#include "common/unx/psskit.h"

static const char trSrcFile[] = "psskit.cpp";

static int noKitInit(sslKitTable_t *kit)
{
    kit->init = nullptr;
    kit->open = nullptr;
    kit->read = nullptr;
    kit->write = nullptr;
    kit->close = nullptr;
    return -1;
}

static int noKitTerm()
{
    return 0;
}

static const psSkitHooks_t platformHooks = { noKitInit, noKitTerm };
static psSkitHooks_t currentHooks = platformHooks;

int psSkitInit(sslKitTable_t *kit)
{
    return currentHooks.init(kit);
}

int psSkitTerm()
{
    return currentHooks.term();
}

void psSetSkitHooks(const psSkitHooks_t *hooks)
{
    currentHooks = hooks ? *hooks : platformHooks;
}
