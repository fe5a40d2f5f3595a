/* api_roundtrip: what a program stores through libApiHV comes back. Registers the file space
 * /apifs, backs up three objects (100 bytes; 300 KB compressed when COMPRESSION yes is in
 * effect; 2 MB over extended data verbs) and archives a fourth, restores each through a 1-byte
 * and a 64 KB buffer and compares it byte for byte, retrieves a range of the large one, updates
 * an object's information, deletes a backup and an archived object, and grants, lists and
 * removes an access rule. One line per step, ending in "ok"; a step that does not hold prints
 * "FAILED" and the program exits 1. The data verbs are extended ones when LARGECOMMBUFFERS yes
 * is in the system options file and the server agrees.
 * usage: api_roundtrip [-pwfile=F]
 *   -pwfile=F   the first line of F is the node's password; without it the stored password
 *               is used (PASSWORDACCESS generate)
 * HVKI_DIR names the directory with hvk.sys and en_US/hvkclientV3.cat. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "api/hvkapi.h"
#include "samplelib.h"

/* A macro, not a variable, because main joins it to the literals of step 1's message. */
#define FS "/apifs"
#define HL "/round"

enum { SMALL = 100, PACKED = 300 * 1024, LARGE = 2 * 1024 * 1024, NOBJ = 4 };
/* The range covers bytes 1000 to 5999. It must lie inside the object given to rangeOf, which
   compares with that object's data; main passes the one of LARGE bytes. */
enum { RANGE_AT = 1000, RANGE_LEN = 5000 };

/* One test object. The first three members are fixed in main, data is allocated by makeData and
   freed at the end of main, and id and copyGroup stay zero until queryObjects finds the object on
   the server. */
struct object {
    const char *ll;
    size_t size;
    int archive;
    char *data;
    hvkUint64 id;
    uint32_t copyGroup;
};

static char password[HVK_PSWD_MAX + 2];
static int havePassword;
/* The one session all steps share; 0 means that none is open. */
static uint32_t handle;

static void say(int step, const char *what, int ok)
{
    printf("step %d: %s %s\n", step, what, ok ? "ok" : "FAILED");
}

/* Returns 1 for success, so calls can be chained with && or with || on the negated result, and a
   chain stops at the first one that fails. The message is printed here, so callers only pass the
   result on. */
static int check(const char *call, int16_t rc)
{
    char msg[HVK_RC_MSG_SIZE];
    if (rc == 0)
        return 1;
    hvkRCMsg(0, rc, msg);
    fprintf(stderr, "api_roundtrip: %s: %s\n", call, msg);
    return 0;
}

/* An open session is ended first and handle is reset, so a failed hvkInit is not mistaken for the
   old session. It reads the password again on each call, which is why main clears it only at the
   very end. */
static int signOn(const char *options)
{
    ApiVersion version;
    if (handle != 0)
        hvkTerminate(handle);
    handle = 0;
    hvkQueryApiVersion(&version);
    return check("hvkInit", hvkInit(&handle, &version, NULL, NULL,
                                    havePassword ? password : NULL, "api_roundtrip", NULL,
                                    options));
}

static ApiObjName nameOf(const char *ll)
{
    ApiObjName n;
    memset(&n, 0, sizeof(n));
    strcpy(n.fs, FS);
    strcpy(n.hl, HL);
    snprintf(n.ll, sizeof(n.ll), "%s", ll);
    n.objType = HVK_OBJ_FILE;
    return n;
}

/* Text compresses; the others are a simple generator's bytes, which do not. */
static char *makeData(size_t size, int text, unsigned seed)
{
    char *p = malloc(size);
    size_t i;
    if (p == NULL)
        return NULL;
    /* The text has 38 characters with its newline, so i % 38 never reaches the closing zero. The
       other bytes are bits 16 to 23 of the seed, whose low bits repeat after a short cycle. The
       unsigned seed wraps on overflow, so the same size and seed give the same bytes. The caller
       frees the result. */
    for (i = 0; i < size; i++) {
        seed = seed * 1103515245u + 12345u;
        p[i] = text ? "restore and retrieve through libApiHV\n"[i % 38] : (char)(seed >> 16);
    }
    return p;
}

/* Each object gets a transaction of its own, in the order bind, begin, send the object, send its
   data, end the object, commit. The object counts as sent only when the commit succeeds too. */
static int sendObject(struct object *o, const char *info)
{
    ApiObjName name = nameOf(o->ll);
    ApiMcBindKey key;
    ApiObjAttr attr;
    ApiSndArchiveData arch;
    DataBlk blk;
    uint16_t reason = 0;
    const uint8_t type = o->archive ? HVK_SEND_ARCHIVE : HVK_SEND_BACKUP;
    size_t at;
    memset(&key, 0, sizeof(key));
    key.version = HVK_MCBINDKEY_VERSION;
    memset(&attr, 0, sizeof(attr));
    attr.version = 1;
    /* Only the low half is set: the largest object has 2097152 bytes, so the high half stays zero. */
    attr.sizeEstimate.lo = (uint32_t)o->size;
    attr.objInfoLength = (uint16_t)strlen(info);
    attr.objInfo = (char *)info;
    arch.version = HVK_ARCHDATA_VERSION;
    arch.descr = "round trip";
    if (!check("hvkBindMC", hvkBindMC(handle, &name, type, &key)) ||
        !check("hvkBeginTxn", hvkBeginTxn(handle)) ||
        !check("hvkSendObj", hvkSendObj(handle, type, &arch, &name, &attr, NULL)))
        return 0;
    /* Pieces of 64 KB with a shorter last one: 100 bytes go as one piece, 307200 as four full
       pieces and one of 45056, and 2097152 as 32 full ones. */
    for (at = 0; at < o->size; at += 65536) {
        memset(&blk, 0, sizeof(blk));
        blk.version = HVK_DATABLK_VERSION;
        blk.bufferLen = (uint32_t)(o->size - at < 65536 ? o->size - at : 65536);
        blk.bufferPtr = o->data + at;
        if (!check("hvkSendData", hvkSendData(handle, &blk)))
            return 0;
    }
    /* The && keeps the commit from being tried when the object could not be ended. */
    return check("hvkEndSendObj", hvkEndSendObj(handle)) &&
           check("hvkEndTxn", hvkEndTxn(handle, HVK_VOTE_COMMIT, &reason));
}

/* The backup versions (or archived objects) of the objects, their ids and copy groups. */
static int queryObjects(struct object *objs, int archive, char *info, size_t infoSize)
{
    ApiObjName pattern = nameOf("/*");
    DataBlk blk;
    int16_t rc;
    int i, found = 0;
    char buf[sizeof(ApiArchQryResp)];
    if (archive) {
        ApiArchQry q;
        memset(&q, 0, sizeof(q));
        q.version = 1;
        q.objName = &pattern;
        q.insDateUpperBound.year = 65535;
        q.expDateUpperBound.year = 65535;
        q.descr = "*";
        rc = hvkBeginQuery(handle, HVK_QRY_ARCHIVE, &q);
    } else {
        ApiBackQry q;
        memset(&q, 0, sizeof(q));
        q.version = 1;
        q.objName = &pattern;
        /* Only active versions are asked for, so inactive ones left by earlier runs do not add to
           the count that callers compare. */
        q.objState = HVK_STATE_ACTIVE;
        rc = hvkBeginQuery(handle, HVK_QRY_BACKUP, &q);
    }
    if (!check("hvkBeginQuery", rc))
        return -1;
    for (;;) {
        uint16_t version = 2;
        memset(buf, 0, sizeof(buf));
        /* The version goes into the first bytes of the cleared buffer before every read, since
           each record overwrites it. */
        memcpy(buf, &version, sizeof(version));
        memset(&blk, 0, sizeof(blk));
        blk.version = HVK_DATABLK_VERSION;
        blk.bufferLen = sizeof(buf);
        blk.bufferPtr = buf;
        rc = hvkGetNextQObj(handle, &blk);
        if (rc != HVK_RC_MORE_DATA)
            break;
        for (i = 0; i < NOBJ; i++) {
            const char *ll = archive ? ((ApiArchQryResp *)buf)->objName.ll
                                     : ((ApiBackQryResp *)buf)->objName.ll;
            /* Empty entries must be passed over before the strcmp, which may not be given NULL;
               updateStep hands in an array with three of them. Objects on the server that are not
               in objs are ignored and not counted. */
            if (objs[i].ll == NULL || objs[i].archive != archive || strcmp(ll, objs[i].ll) != 0)
                continue;
            found++;
            if (archive) {
                objs[i].id = ((ApiArchQryResp *)buf)->objId;
            } else {
                ApiBackQryResp *r = (ApiBackQryResp *)buf;
                objs[i].id = r->objId;
                objs[i].copyGroup = r->copyGroup;
                /* Information is fetched for the first entry only, so a caller that wants it
                   places its object there. It is counted by objInfolen, hence the precision; what
                   exceeds infoSize is cut off. */
                if (info != NULL && strcmp(ll, objs[0].ll) == 0)
                    snprintf(info, infoSize, "%.*s", (int)r->objInfolen, r->objInfo);
            }
        }
    }
    /* The query is closed before rc is judged, so the error return does not leave it open for the
       next step. */
    hvkEndQuery(handle);
    /* Nothing matched is reason 2 on the first read. */
    if (rc != HVK_RC_FINISHED && rc != 2) {
        check("hvkGetNextQObj", rc);
        return -1;
    }
    /* A failure gave -1 above, which equals none of the counts that callers expect, so they need
       no separate test for it. */
    return found;
}

/* The object through buffers of bufSize bytes compared with what was sent. */
static int restoreOne(const struct object *o, uint32_t bufSize)
{
    hvkGetList list;
    /* A copy, because o is const and the library is handed a plain pointer. */
    hvkUint64 id = o->id;
    DataBlk blk;
    char *buf = malloc(bufSize);
    size_t got = 0;
    int16_t rc;
    int same = 1;
    if (buf == NULL)
        return 0;
    memset(&list, 0, sizeof(list));
    list.version = 1;
    list.numObjId = 1;
    list.objId = &id;
    if (!check("hvkBeginGetData", hvkBeginGetData(handle, 0, o->archive ? HVK_GET_ARCHIVE
                                                                         : HVK_GET_BACKUP,
                                                  &list))) {
        free(buf);
        return 0;
    }
    memset(&blk, 0, sizeof(blk));
    blk.version = HVK_DATABLK_VERSION;
    blk.bufferLen = bufSize;
    blk.bufferPtr = buf;
    /* The first piece comes from hvkGetObj and the following ones from hvkGetData, all through the
       same blk, whose numBytes tells how much of buf was filled this time. With a 1-byte buffer
       even the small object needs at least 100 reads. */
    rc = hvkGetObj(handle, &id, &blk);
    for (;;) {
        if (rc != HVK_RC_MORE_DATA && rc != HVK_RC_FINISHED) {
            check("hvkGetObj/hvkGetData", rc);
            same = 0;
            break;
        }
        /* The length is tested first, so memcmp does not read past the end of o->data when more
           comes back than was sent. */
        if (got + blk.numBytes > o->size || memcmp(o->data + got, buf, blk.numBytes) != 0)
            same = 0;
        got += blk.numBytes;
        /* The finishing code can arrive together with data, so the piece is compared and counted
           before the loop ends. */
        if (rc == HVK_RC_FINISHED || !same)
            break;
        rc = hvkGetData(handle, &blk);
    }
    /* Both ends are called after a mismatch or an error as well, so the session is ready for the
       next retrieval. */
    hvkEndGetObj(handle);
    same &= check("hvkEndGetData", hvkEndGetData(handle));
    free(buf);
    /* Every piece may have matched and the object still be short, so the total has to equal the
       size as well. */
    return same && got == o->size;
}

static int rangeOf(const struct object *o)
{
    hvkGetList list;
    hvkUint64 id = o->id;
    ApiPartialObj range;
    DataBlk blk;
    /* One byte more than the range, so a single hvkGetObj can take all of it and report the end.
       If too much came back, numBytes would be 5001 and not 5000, and the step would fail. */
    static char buf[RANGE_LEN + 1];
    int16_t rc;
    memset(&range, 0, sizeof(range));
    range.partialObjOffset.lo = RANGE_AT;
    range.partialObjLength.lo = RANGE_LEN;
    memset(&list, 0, sizeof(list));
    /* A list for whole objects has version 1 in restoreOne; this one names the version that goes
       with partialObj. */
    list.version = HVK_GETLIST_PARTIAL_VERSION;
    list.numObjId = 1;
    list.objId = &id;
    list.partialObj = &range;
    if (!check("hvkBeginGetData", hvkBeginGetData(handle, 0, HVK_GET_BACKUP, &list)))
        return 0;
    memset(&blk, 0, sizeof(blk));
    blk.version = HVK_DATABLK_VERSION;
    blk.bufferLen = sizeof(buf);
    blk.bufferPtr = buf;
    /* There is no loop with hvkGetData: the result below holds only if this one call returns
       HVK_RC_FINISHED with the whole range. */
    rc = hvkGetObj(handle, &id, &blk);
    hvkEndGetObj(handle);
    hvkEndGetData(handle);
    return rc == HVK_RC_FINISHED && blk.numBytes == RANGE_LEN &&
           memcmp(buf, o->data + RANGE_AT, RANGE_LEN) == 0;
}

static int fileSpaceStep(void)
{
    ApiRegFSData reg;
    ApiFSQry q;
    ApiFSQryResp resp;
    DataBlk blk;
    int16_t rc;
    int ok = 0;
    /* Eleven characters and the closing zero fill the 12 bytes exactly. sizeof counts the zero, so
       it is stored and compared too. */
    static const char info[12] = "round trip!";
    memset(&reg, 0, sizeof(reg));
    reg.version = 1;
    reg.fsName = FS;
    reg.fsType = "T";
    reg.fsInfoLength = sizeof(info);
    memcpy(reg.fsInfo, info, sizeof(info));
    rc = hvkRegisterFS(handle, &reg);
    if (rc == 2062) {
        /* Registered before (by an earlier run, or by the server's administrator): the type
         * and the information are set anew. */
        ApiUpdFSData upd;
        memset(&upd, 0, sizeof(upd));
        upd.version = 1;
        /* Here the type is given with a prefix, while the registration above gives plain "T". The
           query below expects "T" in both cases. */
        upd.fsType = "API:T";
        upd.fsInfoLength = sizeof(info);
        memcpy(upd.fsInfo, info, sizeof(info));
        rc = hvkUpdateFS(handle, FS, &upd, HVK_FSUPD_TYPE | HVK_FSUPD_INFO);
    }
    if (!check("hvkRegisterFS", rc))
        return 0;
    memset(&q, 0, sizeof(q));
    q.version = 1;
    q.fsName = FS;
    if (!check("hvkBeginQuery", hvkBeginQuery(handle, HVK_QRY_FILESPACE, &q)))
        return 0;
    memset(&resp, 0, sizeof(resp));
    resp.version = 1;
    memset(&blk, 0, sizeof(blk));
    blk.version = HVK_DATABLK_VERSION;
    blk.bufferLen = sizeof(resp);
    blk.bufferPtr = (char *)&resp;
    /* One matching record is enough for ok, but the reading must also end with HVK_RC_FINISHED; an
       error after a match still fails the step. */
    while ((rc = hvkGetNextQObj(handle, &blk)) == HVK_RC_MORE_DATA)
        ok |= strcmp(resp.fsName, FS) == 0 && strcmp(resp.fsType, "T") == 0 &&
              resp.fsInfoLength == sizeof(info) && memcmp(resp.fsInfo, info, sizeof(info)) == 0;
    hvkEndQuery(handle);
    return ok && rc == HVK_RC_FINISHED;
}

static int updateStep(const struct object *o)
{
    ApiObjName name = nameOf(o->ll);
    ApiObjAttr attr;
    char info[300] = "";
    const char *changed = "updated information";
    struct object copy[NOBJ];
    memset(&attr, 0, sizeof(attr));
    attr.version = 1;
    attr.objInfoLength = (uint16_t)strlen(changed);
    attr.objInfo = (char *)changed;
    if (!check("hvkUpdateObj", hvkUpdateObj(handle, HVK_SEND_BACKUP, NULL, &name, &attr,
                                            HVK_UPD_INFO)))
        return 0;
    /* queryObjects reports information for entry 0 only, so the object is copied there. The zeroed
       rest has NULL names, which it skips, so exactly 1 is expected. The ids it writes go into the
       copy and leave main's array alone. */
    memset(copy, 0, sizeof(copy));
    copy[0] = *o;
    return queryObjects(copy, 0, info, sizeof(info)) == 1 && strcmp(info, changed) == 0;
}

/* Needs the copyGroup of objs[1] and the id of objs[3], which queryObjects stored in step 3. The
   backup is named by object name and copy group, the archived object by its id alone. Both
   deletions share one transaction, so a single commit decides on them. */
static int deleteStep(struct object *objs)
{
    ApiObjName name = nameOf(objs[1].ll);
    ApiDelInfo back, arch;
    uint16_t reason = 0;
    memset(&back, 0, sizeof(back));
    back.backInfo.version = 1;
    back.backInfo.objNameP = &name;
    back.backInfo.copyGroup = objs[1].copyGroup;
    memset(&arch, 0, sizeof(arch));
    arch.archInfo.version = 1;
    arch.archInfo.objId = objs[3].id;
    if (!check("hvkBeginTxn", hvkBeginTxn(handle)) ||
        !check("hvkDeleteObj", hvkDeleteObj(handle, HVK_DEL_BACKUP, back)) ||
        !check("hvkDeleteObj", hvkDeleteObj(handle, HVK_DEL_ARCHIVE, arch)) ||
        !check("hvkEndTxn", hvkEndTxn(handle, HVK_VOTE_COMMIT, &reason)))
        return 0;
    /* Left: the small and the large backup, no archived object. */
    return queryObjects(objs, 0, NULL, 0) == 2 && queryObjects(objs, 1, NULL, 0) == 0;
}

static int accessStep(void)
{
    ApiObjName name = nameOf("/*");
    /* Writable arrays and not literals, because the last line expects hvkSetAccess to have emptied
       owner. For the same reason the search below compares with "root" spelled out and not with
       owner. */
    char node[] = "OTHERNODE", owner[] = "root";
    ApiAccessRule *rules = NULL;
    uint16_t count = 0, i;
    uint32_t number = 0;
    int found = 0;
    if (!check("hvkSetAccess", hvkSetAccess(handle, HVK_ACCESS_BACKUP, &name, node, owner)) ||
        !check("hvkQueryAccess", hvkQueryAccess(handle, &rules, &count)))
        return 0;
    for (i = 0; i < count; i++)
        if (strcmp(rules[i].node, "OTHERNODE") == 0 && strcmp(rules[i].owner, "root") == 0 &&
            strcmp(rules[i].objName.fs, FS) == 0 && strcmp(rules[i].objName.hl, HL) == 0) {
            /* The number is copied out because the second hvkQueryAccess replaces rules and count.
               If several rules match, the last one listed is taken. */
            number = rules[i].ruleNumber;
            found = 1;
        }
    if (!found || !check("hvkDeleteAccess", hvkDeleteAccess(handle, number)) ||
        !check("hvkQueryAccess", hvkQueryAccess(handle, &rules, &count)))
        return 0;
    /* The rule must be gone from a fresh list; success of hvkDeleteAccess alone is not enough. */
    for (i = 0; i < count; i++)
        if (rules[i].ruleNumber == number)
            return 0;
    return owner[0] == '\0';
}

int main(int argc, char **argv)
{
    /* The order matters: the steps pick objects by index. Entry 1 gets the compressible text,
       entry 2 serves the range, entries 1 and 3 are deleted, and the first three are the backups. */
    struct object objs[NOBJ] = {
        {"/small", SMALL, 0, NULL, {0, 0}, 0},
        {"/packed", PACKED, 0, NULL, {0, 0}, 0},
        {"/large", LARGE, 0, NULL, {0, 0}, 0},
        {"/archived", SMALL, 1, NULL, {0, 0}, 0},
    };
    int i, ok, failed = 0;
    for (i = 1; i < argc; i++) {
        /* A file without a usable password ends in the usage message just as an unknown option
           does. */
        if (strncmp(argv[i], "-pwfile=", 8) == 0 &&
            sampleReadPassword(argv[i] + 8, password, sizeof(password))) {
            havePassword = 1;
        } else {
            fprintf(stderr, "usage: api_roundtrip [-pwfile=F]\n");
            return 2;
        }
    }
    for (i = 0; i < NOBJ; i++) {
        /* Each object has its own seed, so the small and the archived one, equal in size, are not
           filled from the same sequence. */
        objs[i].data = makeData(objs[i].size, i == 1, 17u + (unsigned)i);
        if (objs[i].data == NULL) {
            fprintf(stderr, "api_roundtrip: no memory\n");
            return 1;
        }
    }
    if (!signOn(NULL))
        return 1;

    /* Each step prints its line and adds to failed, and the next one runs regardless, so one run
       shows all seven results. Later steps still build on earlier ones: step 3 finds what step 2
       stored. */
    ok = fileSpaceStep();
    say(1, "register " FS " (type T, 12 bytes of information) and query it back:", ok);
    failed |= !ok;

    ok = sendObject(&objs[0], "small object") && sendObject(&objs[1], "packed object") &&
         sendObject(&objs[3], "archived object") && sendObject(&objs[2], "large object");
    say(2, "back up 100 bytes, 300 KB compressed and 2 MB over extended verbs; archive one:", ok);
    failed |= !ok;

    /* Besides counting, these two calls fill in the ids that restoreOne, rangeOf and deleteStep
       use, so they must come before them. */
    ok = queryObjects(objs, 0, NULL, 0) == 3 && queryObjects(objs, 1, NULL, 0) == 1;
    /* Testing ok in the condition stops the loop at the first object that does not come back
       whole. */
    for (i = 0; ok && i < 3; i++)
        ok = restoreOne(&objs[i], 1) && restoreOne(&objs[i], 65536);
    say(3, "query them and restore each through a 1-byte and a 64 KB buffer, byte for byte:", ok);
    failed |= !ok;

    ok = rangeOf(&objs[2]);
    say(4, "retrieve 5000 bytes at offset 1000 of the large object:", ok);
    failed |= !ok;

    ok = updateStep(&objs[0]);
    say(5, "update the information of the small object and query it again:", ok);
    failed |= !ok;

    ok = deleteStep(objs);
    say(6, "delete one backup object and one archived object:", ok);
    failed |= !ok;

    ok = accessStep();
    say(7, "grant an access rule, list it and remove it:", ok);
    failed |= !ok;

    hvkTerminate(handle);
    memset(password, 0, sizeof(password));
    for (i = 0; i < NOBJ; i++)
        free(objs[i].data);
    return failed;
}
