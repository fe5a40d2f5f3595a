/* api_mcquery: lists the management classes of the node's policy set through libApiHV's class
 * query, one line per class; with -detail also its copy groups' names and destinations.
 * usage: api_mcquery [-detail] [-pwfile=F] [CLASS]
 *   CLASS       one class (any case); without it every class, in name order
 *   -pwfile=F   the first line of F is the node's password; without it the stored password
 *               is used (PASSWORDACCESS generate)
 * HVKI_DIR names the directory with hvk.sys and en_US/hvkclientV3.cat. */
#include <stdio.h>
#include <string.h>
#include "api/hvkapi.h"
#include "samplelib.h"

static int report(const char *call, int16_t rc)
{
    return sampleReport("api_mcquery", call, rc);
}

static const char *orNone(const char *text)
{
    return text[0] != '\0' ? text : "-";
}

int main(int argc, char **argv)
{
    int detail = 0, i, failed = 0;
    const char *pwfile = NULL;
    char className[HVK_MC_SIZE + 1] = "";
    char password[HVK_PSWD_MAX + 2];
    uint32_t handle = 0;
    ApiVersion version;
    ApiMCQry q;
    ApiMCQryRespDetail rec;
    DataBlk blk;
    int16_t rc;

    for (i = 1; i < argc; i++) {
        if (strcmp(argv[i], "-detail") == 0) {
            detail = 1;
        } else if (strncmp(argv[i], "-pwfile=", 8) == 0) {
            pwfile = argv[i] + 8;
        } else if (argv[i][0] != '-' && className[0] == '\0' &&
                   strlen(argv[i]) < sizeof(className)) {
            strcpy(className, argv[i]);
        } else {
            fprintf(stderr, "usage: api_mcquery [-detail] [-pwfile=F] [CLASS]\n");
            return 2;
        }
    }
    if (pwfile != NULL && !sampleReadPassword(pwfile, password, sizeof(password))) {
        fprintf(stderr, "api_mcquery: no password in %s\n", pwfile);
        return 1;
    }
    hvkQueryApiVersion(&version);
    rc = hvkInit(&handle, &version, NULL, NULL, pwfile != NULL ? password : NULL, "api_mcquery",
                 NULL, NULL);
    memset(password, 0, sizeof(password));
    if (report("hvkInit", rc))
        return 1;
    memset(&q, 0, sizeof(q));
    q.version = 1;
    q.className = className;
    q.detail = (uint32_t)detail;
    if (report("hvkBeginQuery", hvkBeginQuery(handle, HVK_QRY_MGMTCLASS, &q))) {
        hvkTerminate(handle);
        return 1;
    }
    for (;;) {
        memset(&rec, 0, sizeof(rec));
        rec.version = 1;
        memset(&blk, 0, sizeof(blk));
        blk.version = HVK_DATABLK_VERSION;
        blk.bufferLen = detail ? sizeof(ApiMCQryRespDetail) : sizeof(ApiMCQryResp);
        blk.bufferPtr = (char *)&rec;
        rc = hvkGetNextQObj(handle, &blk);
        if (rc != HVK_RC_MORE_DATA)
            break;
        if (!detail) {
            printf("%s  %s\n", rec.className, rec.description);
            continue;
        }
        printf("%s  %s\n", rec.className, rec.description);
        printf("  backup copy group %s, destination %s\n", orNone(rec.backDet.cgName),
               orNone(rec.backDet.destination));
        printf("  archive copy group %s, destination %s\n", orNone(rec.archDet.cgName),
               orNone(rec.archDet.destination));
    }
    if (rc != HVK_RC_FINISHED)
        failed = report("hvkGetNextQObj", rc);
    failed |= report("hvkEndQuery", hvkEndQuery(handle));
    hvkTerminate(handle);
    return failed;
}
