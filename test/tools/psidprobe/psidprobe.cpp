// Reports the program identity, the privilege record and the effective ids of a nested switch; the platform tests run a set-uid copy.
#include <cstdio>
#include <unistd.h>
#include "common/unx/psident.h"
#include "common/unx/psproc.h"

int main(int, char **argv)
{
    int found = psInitialization(argv);
    gosSystemInfo_t *info = hvGetSystemInfo();
    const psPrivRecord_t *r = info->privRecord;
    printf("found=%d dir=%s\n", found, info->programIdentity ? info->programIdentity : "");
    printf("real=%u owner=%u setuid=%u need=%u pswdA=%u euid=%u\n", r->realUid, r->ownerUid,
           r->setFileOwner, r->needSwitch, r->pswdAuthorised, (unsigned)geteuid());
    int e1 = psExtPEnable();
    unsigned u1 = (unsigned)geteuid();
    int e2 = psExtPEnable();
    unsigned u2 = (unsigned)geteuid();
    int d1 = psExtPDisable();
    unsigned u3 = (unsigned)geteuid();
    int d2 = psExtPDisable();
    unsigned u4 = (unsigned)geteuid();
    printf("switch=%d,%u %d,%u %d,%u %d,%u\n", e1, u1, e2, u2, d1, u3, d2, u4);
    psCleanUpatExit();
    return 0;
}
