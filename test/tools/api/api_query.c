/* api_query: lists backed-up, archived or active objects through libApiHV, one line each:
 * object id, state (A active, I inactive), class, size estimate, file space, path, name and the
 * object information.
 * usage: api_query backup|archive|active FS HL LL [-inactive] [-pit=DATE] [-fromowner=O]
 *                  [-pwfile=F]
 *   HL, LL      path and name patterns ('*' and '?' match)
 *   -inactive   backup: inactive versions too
 *   -pit=DATE   backup: the versions current at DATE ("YYYY-MM-DD")
 *   -fromowner=O  another owner's objects ("root": every owner's), as the server allows
 *   -pwfile=F   the first line of F is the node's password; without it the stored one is used
 * HVKI_DIR names the directory with hvk.sys and en_US/hvkclientV3.cat. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "api/hvkapi.h"
#include "samplelib.h"

/* A true result means failure, and the value is also used as the exit status. */
static int report(const char *call, int16_t rc)
{
    return sampleReport("api_query", call, rc);
}

/* Returns 2 so that main can leave with "return usage()"; a run that fails later returns report's
   value or 1. */
static int usage(void)
{
    fprintf(stderr, "usage: api_query backup|archive|active FS HL LL [-inactive] [-pit=DATE] "
                    "[-fromowner=O] [-pwfile=F]\n");
    return 2;
}

/* The cast comes before the shift because shifting a 32-bit value by 32 is undefined. With hi 1
   and lo 5 the result is 4294967296 + 5 = 4294967301. */
static unsigned long long u64(hvkUint64 v)
{
    return ((unsigned long long)v.hi << 32) | v.lo;
}

/* Ends the output line that the caller began. The information is counted by len and not by a
   closing zero, so it may hold any byte; those outside ' ' to '~' print as dots, which keeps one
   object on one line. Bytes from 128 up become dots whether char is signed (they are below ' ') or
   unsigned (they are above 126). With len 0 only the newline is written. */
static void printInfo(const char *info, uint16_t len)
{
    uint16_t i;
    for (i = 0; i < len; i++)
        putchar(info[i] >= ' ' && info[i] < 127 ? info[i] : '.');
    putchar('\n');
}

int main(int argc, char **argv)
{
    const char *kind, *pwfile = NULL, *pit = NULL, *fromowner = NULL;
    int inactive = 0, i, failed = 0, count = 0;
    const char *names[3];
    int nNames = 0;
    char password[HVK_PSWD_MAX + 2];
    char options[128] = "";
    ApiObjName name;
    ApiVersion version;
    uint32_t handle = 0;
    uint32_t type;
    ApiArchQry aq;
    ApiBackQry bq;
    ApiActiveBackQry abq;
    void *query;
    /* One buffer serves the three kinds of answer; type decides which member is read after each
       call. */
    union {
        ApiBackQryResp back;
        ApiArchQryResp arch;
        ApiActiveBackQryResp active;
    } resp;
    DataBlk blk;
    int16_t rc;

    if (argc < 5)
        return usage();
    kind = argv[1];
    /* Options and names may be mixed freely: the first three words without a dash are FS, HL and
       LL in that order, and a fourth one ends in usage. */
    for (i = 2; i < argc; i++) {
        if (strcmp(argv[i], "-inactive") == 0)
            inactive = 1;
        else if (strncmp(argv[i], "-pit=", 5) == 0)
            pit = argv[i] + 5;
        else if (strncmp(argv[i], "-fromowner=", 11) == 0)
            fromowner = argv[i] + 11;
        else if (strncmp(argv[i], "-pwfile=", 8) == 0)
            pwfile = argv[i] + 8;
        else if (argv[i][0] != '-' && nNames < 3)
            names[nNames++] = argv[i];
        else
            return usage();
    }
    if (nNames != 3)
        return usage();
    if (!sampleObjName(&name, names, HVK_OBJ_ANY))
        return usage();

    /* All three are cleared although one is used, so that fields not set below are zero, such as
       the date when -pit is not given. */
    memset(&aq, 0, sizeof(aq));
    memset(&bq, 0, sizeof(bq));
    memset(&abq, 0, sizeof(abq));
    if (strcmp(kind, "backup") == 0) {
        type = HVK_QRY_BACKUP;
        bq.version = 2;
        bq.objName = &name;
        bq.objState = inactive ? HVK_STATE_ANY : HVK_STATE_ACTIVE;
        if (pit != NULL) {
            unsigned y, m, d;
            if (sscanf(pit, "%4u-%2u-%2u", &y, &m, &d) != 3)
                return usage();
            bq.pitDate.year = (uint16_t)y;
            bq.pitDate.month = (uint8_t)m;
            bq.pitDate.day = (uint8_t)d;
            /* The last second of the day takes in the versions made during DATE itself: 2024-03-09
               asks for the state at 23:59:59 that day. */
            bq.pitDate.hour = 23;
            bq.pitDate.minute = 59;
            bq.pitDate.second = 59;
        }
        query = &bq;
    } else if (strcmp(kind, "archive") == 0) {
        type = HVK_QRY_ARCHIVE;
        aq.version = 1;
        aq.objName = &name;
        /* 65535 is the largest year the 16-bit field holds. With the lower bounds left at zero and
           "*" as the description, neither dates nor description narrow the answer. */
        aq.insDateUpperBound.year = 65535;
        aq.expDateUpperBound.year = 65535;
        aq.descr = (char *)"*";
        query = &aq;
    } else if (strcmp(kind, "active") == 0) {
        type = HVK_QRY_ACTIVEBACKUP;
        abq.version = 1;
        abq.objName = &name;
        query = &abq;
    } else {
        return usage();
    }
    if (fromowner != NULL) {
        /* The owner is put unquoted into an option string, so blanks and quotes are refused. At
           most 64 characters after the 11 of "-FROMOWNER=" make 75 and a closing zero, which fits
           options. */
        if (strlen(fromowner) == 0 || strlen(fromowner) > 64 || strpbrk(fromowner, " '\"") != NULL)
            return usage();
        snprintf(options, sizeof(options), "-FROMOWNER=%s", fromowner);
    }

    if (pwfile != NULL && !sampleReadPassword(pwfile, password, sizeof(password))) {
        fprintf(stderr, "api_query: no password in %s\n", pwfile);
        return 1;
    }
    hvkQueryApiVersion(&version);
    rc = hvkInit(&handle, &version, NULL, NULL, pwfile != NULL ? password : NULL, "api_query",
                 NULL, options[0] != '\0' ? options : NULL);
    memset(password, 0, sizeof(password));
    if (report("hvkInit", rc))
        return 1;
    /* No query is open when this fails, so only the session is ended. */
    if (report("hvkBeginQuery", hvkBeginQuery(handle, type, query))) {
        hvkTerminate(handle);
        return 1;
    }
    for (;;) {
        /* The buffer carries the version in and the record out, so it is cleared and given its
           version again before each read. */
        memset(&resp, 0, sizeof(resp));
        /* Written through resp.back for every kind, which relies on the version lying at the same
           place in all three structures. */
        resp.back.version = type == HVK_QRY_ACTIVEBACKUP ? 1 : 2;
        memset(&blk, 0, sizeof(blk));
        blk.version = HVK_DATABLK_VERSION;
        blk.bufferLen = sizeof(resp);
        blk.bufferPtr = (char *)&resp;
        rc = hvkGetNextQObj(handle, &blk);
        /* HVK_RC_MORE_DATA means that a record is in the buffer. Any other code ends the loop and
           stays in rc for the judgement below. */
        if (rc != HVK_RC_MORE_DATA)
            break;
        count++;
        if (type == HVK_QRY_BACKUP) {
            printf("%llu %s %s %llu %s %s %s ", u64(resp.back.objId),
                   resp.back.objState == HVK_STATE_ACTIVE ? "A" : "I", resp.back.mcName,
                   u64(resp.back.sizeEstimate), resp.back.objName.fs, resp.back.objName.hl,
                   resp.back.objName.ll);
            printInfo(resp.back.objInfo, resp.back.objInfolen);
        } else if (type == HVK_QRY_ARCHIVE) {
            printf("%llu A %s %llu %s %s %s ", u64(resp.arch.objId), resp.arch.mcName,
                   u64(resp.arch.sizeEstimate), resp.arch.objName.fs, resp.arch.objName.hl,
                   resp.arch.objName.ll);
            printInfo(resp.arch.objInfo, resp.arch.objInfolen);
        } else {
            /* This answer gives no id or size here, so dashes hold their places and the columns
               match those of the other kinds. */
            printf("- A %s - %s %s %s ", resp.active.mcName, resp.active.objName.fs,
                   resp.active.objName.hl, resp.active.objName.ll);
            printInfo(resp.active.objInfo, resp.active.objInfolen);
        }
    }
    /* The server ends an answer without objects with its reason 2. */
    if (rc == 2 && count == 0)
        printf("no objects\n");
    else if (rc != HVK_RC_FINISHED)
        failed = report("hvkGetNextQObj", rc);
    /* Done however the loop ended; |= keeps an earlier failure when this call succeeds. */
    failed |= report("hvkEndQuery", hvkEndQuery(handle));
    hvkTerminate(handle);
    return failed;
}
