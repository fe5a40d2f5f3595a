// The registered host record.
#include "common/ut/hvhost.h"

// Plain data with no constructor: valid before any static initialiser runs.
static hvHost_t gHost;

void hvSetHost(const hvHost_t *host)
{
    gHost = host != nullptr ? *host : hvHost_t{};
}

const hvHost_t &hvHost()
{
    return gHost;
}
