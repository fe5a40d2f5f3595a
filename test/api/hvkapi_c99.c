/* The public header compiles as C99 on its own, and its records hold their sizes there too. */
#include "api/hvkapi.h"

_Static_assert(sizeof(ApiSessInfo) == 1668, "C sees the same record");

int hvkapiC99Probe(void)
{
    ApiVersion v;
    hvkQueryApiVersion(&v);
    return v.version + (int)sizeof(ApiOptStruct);
}
