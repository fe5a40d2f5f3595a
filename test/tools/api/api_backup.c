/* api_backup: backs up or archives standard input as one object through libApiHV: binds it,
 * opens a transaction, sends the object and its data in pieces, and commits.
 * usage: api_backup [-archive -descr=D] [-compress] [-info=T] [-pwfile=F] FS HL LL < data
 *   FS, HL, LL  the object's file space ("/apifs"), path ("/dir") and name ("/file")
 *   -compress   the data is to go compressed: refused unless COMPRESSION yes is in effect (the
 *               system options file sets it; the server's setting may still say no)
 *   -info=T     the object information stored with it (at most 255 characters)
 *   -pwfile=F   the first line of F is the node's password; without it the stored password
 *               is used (PASSWORDACCESS generate)
 * HVKI_DIR names the directory with hvk.sys and en_US/hvkclientV3.cat. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "api/hvkapi.h"
#include "samplelib.h"

enum { PIECE = 1 << 20 };

static int report(const char *call, int16_t rc)
{
    return sampleReport("api_backup", call, rc);
}

/* All of standard input, so that the size estimate is exact. */
static char *readAll(size_t *length)
{
    size_t cap = PIECE, len = 0, n;
    char *buf = malloc(cap);
    while (buf != NULL && (n = fread(buf + len, 1, cap - len, stdin)) > 0) {
        len += n;
        if (len == cap) {
            char *bigger = realloc(buf, cap * 2);
            if (bigger == NULL) {
                free(buf);
                return NULL;
            }
            buf = bigger;
            cap *= 2;
        }
    }
    *length = len;
    return buf;
}

static int usage(void)
{
    fprintf(stderr, "usage: api_backup [-archive -descr=D] [-compress] [-info=T] [-pwfile=F] "
                    "FS HL LL < data\n");
    return 2;
}

int main(int argc, char **argv)
{
    int archive = 0, compress = 0, i, failed = 0;
    const char *descr = "", *info = "", *pwfile = NULL;
    const char *names[3];
    int nNames = 0;
    char password[HVK_PSWD_MAX + 2];
    ApiObjName name;
    ApiMcBindKey key;
    ApiObjAttr attr;
    ApiSndArchiveData arch;
    DataBlk blk;
    ApiVersion version;
    uint32_t handle = 0;
    uint16_t reason = 0;
    uint8_t sendType;
    size_t length = 0, at;
    char *data;
    int16_t rc;

    for (i = 1; i < argc; i++) {
        if (strcmp(argv[i], "-archive") == 0)
            archive = 1;
        else if (strcmp(argv[i], "-compress") == 0)
            compress = 1;
        else if (strncmp(argv[i], "-descr=", 7) == 0)
            descr = argv[i] + 7;
        else if (strncmp(argv[i], "-info=", 6) == 0)
            info = argv[i] + 6;
        else if (strncmp(argv[i], "-pwfile=", 8) == 0)
            pwfile = argv[i] + 8;
        else if (argv[i][0] != '-' && nNames < 3)
            names[nNames++] = argv[i];
        else
            return usage();
    }
    if (nNames != 3 || strlen(info) > 255)
        return usage();
    if (!sampleObjName(&name, names, HVK_OBJ_FILE))
        return usage();
    sendType = archive ? HVK_SEND_ARCHIVE : HVK_SEND_BACKUP;

    data = readAll(&length);
    if (data == NULL) {
        fprintf(stderr, "api_backup: no memory for standard input\n");
        return 1;
    }
    if (pwfile != NULL && !sampleReadPassword(pwfile, password, sizeof(password))) {
        fprintf(stderr, "api_backup: no password in %s\n", pwfile);
        return 1;
    }
    hvkQueryApiVersion(&version);
    rc = hvkInit(&handle, &version, NULL, NULL, pwfile != NULL ? password : NULL, "api_backup",
                 NULL, NULL);
    memset(password, 0, sizeof(password));
    if (report("hvkInit", rc))
        return 1;
    if (compress) {
        ApiOptStruct opts;
        memset(&opts, 0, sizeof(opts));
        if (report("hvkQuerySessOptions", hvkQuerySessOptions(handle, &opts)) ||
            opts.compression == 0) {
            fprintf(stderr, "api_backup: -compress needs COMPRESSION yes in the system options "
                            "file\n");
            hvkTerminate(handle);
            return 2;
        }
    }

    memset(&key, 0, sizeof(key));
    key.version = HVK_MCBINDKEY_VERSION;
    memset(&attr, 0, sizeof(attr));
    attr.version = 1;
    attr.sizeEstimate.hi = (uint32_t)((uint64_t)length >> 32);
    attr.sizeEstimate.lo = (uint32_t)length;
    attr.objInfoLength = (uint16_t)strlen(info);
    attr.objInfo = (char *)info;
    arch.version = HVK_ARCHDATA_VERSION;
    arch.descr = (char *)descr;
    if (report("hvkBindMC", hvkBindMC(handle, &name, sendType, &key)) ||
        report("hvkBeginTxn", hvkBeginTxn(handle)) ||
        report("hvkSendObj", hvkSendObj(handle, sendType, &arch, &name, &attr, NULL))) {
        hvkTerminate(handle);
        return 1;
    }
    for (at = 0; at < length && !failed; at += PIECE) {
        memset(&blk, 0, sizeof(blk));
        blk.version = HVK_DATABLK_VERSION;
        blk.bufferLen = (uint32_t)(length - at < PIECE ? length - at : PIECE);
        blk.bufferPtr = data + at;
        failed = report("hvkSendData", hvkSendData(handle, &blk));
    }
    failed |= report("hvkEndSendObj", hvkEndSendObj(handle));
    rc = hvkEndTxn(handle, failed ? HVK_VOTE_ABORT : HVK_VOTE_COMMIT, &reason);
    if (!failed && rc != 0) {
        report("hvkEndTxn", rc);
        fprintf(stderr, "api_backup: the server's reason: %u\n", reason);
        failed = 1;
    }
    if (!failed)
        printf("%s %s%s%s: %lu bytes, class %s\n", archive ? "archived" : "backed up", name.fs,
               name.hl, name.ll, (unsigned long)length, key.mcName);
    hvkTerminate(handle);
    free(data);
    return failed;
}
