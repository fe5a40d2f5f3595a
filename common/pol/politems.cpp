// Policy-set item stream reader: header items, classes and their copy groups, walked within their bounds.
#include <cstring>
#include "common/pol/polobj.h"
#include "common/mem/mempool.h"
#include "common/nls/nlsinfo.h"
#include "common/unx/psfield.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Turns the server's policy answer, a stream of typed items with a length each, into the records
// of a polHdr_t. psqReadItems walks the top level and hands each class item to mgmtClass, which
// walks its data and passes copy groups on to backupGroup and archiveGroup; every level uses
// itemWalk_t within its parent's bytes. Records and texts come from the header's pool. The first
// error ends the whole read and leaves the header partly filled. The default class's name has to
// come ahead of that class for a DEFAULT record to be made.
static const char trSrcFile[] = "politems.cpp";

namespace {

// Item types.
enum : uint16 {
    IT_DOMAIN = 2010, IT_SETNAME = 2020, IT_ACTDATE = 2030, IT_DEFNAME = 2040, IT_DEFID = 2050,
    IT_GRACEID = 2060, IT_GRACEBACKRET = 2070, IT_GRACEARCHRET = 2080, IT_CLASS = 3000,
    IT_MCNAME = 3010, IT_MCID = 3020, IT_MCDESC = 3030, IT_SMTECH = 3040, IT_SMNUMBER = 3050,
    IT_SMFLAG = 3060, IT_SMTEXT = 3070, IT_BACKUPCG = 4000, IT_ARCHIVECG = 4001,
    IT_CGNAME = 4010, IT_CGID = 4020, IT_CGFREQ = 4030, IT_CGVEREXISTS = 4040,
    IT_CGVERDELETED = 4050, IT_CGRETEXTRA = 4060, IT_CGRETONLY = 4070, IT_CGRETENTION = 4080,
    IT_CGSERIAL = 4090, IT_CGMODE = 4100, IT_CGDEST = 4110
};
enum { ITEM_HEAD = 4 };

// data points into the caller's answer, so an item is good only while that buffer lives; the
// readers copy what they keep.
struct item_t {
    uint16 type;
    const uint8 *data;
    uint32 length;                     // data bytes, header excluded
};

// Items back to back in [pos, end). A header that does not fit, a length below the header or
// a length that runs past the end stops the walk: the answer is damaged, and going on would
// either stand still or read beyond it.
struct itemWalk_t {
    const uint8 *pos;
    const uint8 *end;

    // 1 with the next item, 0 at the end, -1 for a damaged stream.
    int next(item_t *it)
    {
        size_t left = (size_t)(end - pos);
        if (left == 0)
            return 0;
        if (left < ITEM_HEAD)
            return -1;
        uint32 len = GetTwo(pos);
        if (len < ITEM_HEAD || len > left)
            return -1;
        it->type = GetTwo(pos + 2);
        it->data = pos + ITEM_HEAD;
        // The length field counts the header: with 6 in it, 2 data bytes follow and pos moves by
        // 6. A length of 4 is an empty item, which text accepts as "" and the numeric readers
        // refuse.
        it->length = len - ITEM_HEAD;
        pos += len;
        return 1;
    }
};

struct reader_t {
    polHdr_t *hdr;
    uint8 codeSet;
    psqToClientText_t toClient;

    // Traces the place and gives the code its callers return, so a bad item ends the walk at each
    // level above it.
    RetCode damaged(const char *where, uint16 type)
    {
        TRACE(TR_POLICY, "psqReadItems: damaged %s item (type %u) in the policy answer.\n", where,
              (unsigned)type);
        return RC_PROTOCOL_ERROR;
    }

    // Numbers must carry their bytes; extra bytes are not read.
    RetCode u8(const item_t &it, uint8 *out)
    {
        if (it.length < 1)
            return damaged("numeric", it.type);
        *out = it.data[0];
        return 0;
    }
    RetCode u16(const item_t &it, uint16 *out)
    {
        if (it.length < 2)
            return damaged("numeric", it.type);
        *out = GetTwo(it.data);
        return 0;
    }
    RetCode u32(const item_t &it, uint32 *out)
    {
        if (it.length < 4)
            return damaged("numeric", it.type);
        *out = GetFour(it.data);
        return 0;
    }
    // Item data has no terminator, so one byte more is allocated for it. The converter works on
    // the copy, which leaves the caller's answer unchanged, and is given it.length bytes without
    // the terminator. A repeated item overwrites the pointer: the last text wins and the earlier
    // copy stays in the pool.
    RetCode text(const item_t &it, char **out)
    {
        char *copy = static_cast<char *>(mpAlloc(hdr->poolHandle, (int32)it.length + 1));
        if (copy == nullptr)
            return RC_NO_MEMORY;
        memcpy(copy, it.data, it.length);
        copy[it.length] = '\0';
        toClient(codeSet, reinterpret_cast<uint8 *>(copy), it.length);
        *out = copy;
        return 0;
    }
    void *record(size_t size)
    {
        void *p = mpAlloc(hdr->poolHandle, (int32)size);
        if (p == nullptr) {
            trNlsLogPrintf(trSrcFile, __LINE__, TR_POLICY, 20307);
            return nullptr;
        }
        // Zeroing matters: a null bcg or acg is how mgmtClass knows that no such copy group came
        // yet, and items that never come leave 0 or null.
        memset(p, 0, size);
        return p;
    }

    RetCode backupGroup(const item_t &parent, bcgEntry_t *cg)
    {
        itemWalk_t w = {parent.data, parent.data + parent.length};
        item_t it;
        int more;
        RetCode rc = 0;
        // rc is tested first, so after a failed item w.next is not called and that item's code is
        // returned.
        while (rc == 0 && (more = w.next(&it)) != 0) {
            if (more < 0)
                return damaged("backup copy group", parent.type);
            switch (it.type) {
            case IT_CGNAME: rc = text(it, &cg->cgName); break;
            case IT_CGID: rc = u32(it, &cg->cgId); break;
            case IT_CGFREQ: rc = u16(it, &cg->frequency); break;
            case IT_CGVEREXISTS: rc = u16(it, &cg->verExists); break;
            case IT_CGVERDELETED: rc = u16(it, &cg->verDeleted); break;
            case IT_CGRETEXTRA: rc = u16(it, &cg->retExtra); break;
            case IT_CGRETONLY: rc = u16(it, &cg->retOnly); break;
            case IT_CGSERIAL: rc = u8(it, &cg->serialization); break;
            case IT_CGMODE: rc = u8(it, &cg->mode); break;
            case IT_CGDEST: rc = text(it, &cg->destination); break;
            default: break;                // 4080 and unknown types
            }
        }
        return rc;
    }

    RetCode archiveGroup(const item_t &parent, acgEntry_t *cg)
    {
        // The parent's length bounds this walk, so an inner item that claims more than its group
        // holds is refused even when the answer goes on: with 10 bytes in the group, a length of
        // 12 is damaged.
        itemWalk_t w = {parent.data, parent.data + parent.length};
        item_t it;
        int more;
        RetCode rc = 0;
        while (rc == 0 && (more = w.next(&it)) != 0) {
            if (more < 0)
                return damaged("archive copy group", parent.type);
            switch (it.type) {
            case IT_CGNAME: rc = text(it, &cg->cgName); break;
            case IT_CGID: rc = u32(it, &cg->cgId); break;
            case IT_CGFREQ: rc = u16(it, &cg->frequency); break;
            case IT_CGRETENTION: rc = u16(it, &cg->retention); break;
            case IT_CGSERIAL: rc = u8(it, &cg->serialization); break;
            case IT_CGMODE: rc = u8(it, &cg->mode); break;
            case IT_CGDEST: rc = text(it, &cg->destination); break;
            default: break;                // 4040-4070 and unknown types
            }
        }
        return rc;
    }

    RetCode mgmtClass(const item_t &parent)
    {
        mcEntry_t *mc = static_cast<mcEntry_t *>(record(sizeof(mcEntry_t)));
        if (mc == nullptr)
            return RC_NO_MEMORY;
        // Linked before its items are read: the list runs in reverse order of arrival, and a class
        // that fails half-way stays on it.
        mc->next = hdr->mcList;
        hdr->mcList = mc;

        itemWalk_t w = {parent.data, parent.data + parent.length};
        item_t it;
        int more;
        RetCode rc = 0;
        while (rc == 0 && (more = w.next(&it)) != 0) {
            if (more < 0)
                return damaged("class", parent.type);
            switch (it.type) {
            case IT_MCNAME:
                rc = text(it, &mc->mcName);
                // Measured in bytes as received, before conversion. The cast loses nothing, since
                // a two-byte length less the header is at most 65531.
                if (rc == 0 && it.length > hdr->maxMCNameLen)
                    hdr->maxMCNameLen = (uint16)it.length;
                break;
            case IT_MCID: rc = u32(it, &mc->mcId); break;
            case IT_MCDESC: rc = text(it, &mc->description); break;
            case IT_SMTECH: rc = u8(it, &mc->smTechnique); break;
            case IT_SMNUMBER: rc = u16(it, &mc->smNumber); break;
            case IT_SMFLAG: {
                uint8 flag = 0;
                rc = u8(it, &flag);
                mc->smFlag = flag == 1 ? 1 : 0;
                break;
            }
            case IT_SMTEXT: rc = text(it, &mc->smText); break;
            case IT_BACKUPCG:
                // One backup group per class: a second ends the read with its own code instead of
                // replacing the first. The message shows the class name only if that item came
                // earlier.
                if (mc->bcg != nullptr) {
                    trNlsLogPrintf(trSrcFile, __LINE__, TR_POLICY, 20308,
                                   mc->mcName != nullptr ? mc->mcName : "");
                    return RC_POL_DUP_BACKUP_CG;
                }
                mc->bcg = static_cast<bcgEntry_t *>(record(sizeof(bcgEntry_t)));
                if (mc->bcg == nullptr)
                    return RC_NO_MEMORY;
                hdr->hasBackupCG = 1;
                rc = backupGroup(it, mc->bcg);
                break;
            case IT_ARCHIVECG:
                if (mc->acg != nullptr) {
                    trNlsLogPrintf(trSrcFile, __LINE__, TR_POLICY, 20309,
                                   mc->mcName != nullptr ? mc->mcName : "");
                    return RC_POL_DUP_ARCHIVE_CG;
                }
                mc->acg = static_cast<acgEntry_t *>(record(sizeof(acgEntry_t)));
                if (mc->acg == nullptr)
                    return RC_NO_MEMORY;
                hdr->hasArchiveCG = 1;
                rc = archiveGroup(it, mc->acg);
                break;
            default:
                break;
            }
        }
        if (rc != 0)
            return rc;
        // Only the default name received so far counts: the server sends it before the classes.
        if (mc->mcName != nullptr && hdr->defaultMCName != nullptr &&
            nls.StrCmp(mc->mcName, hdr->defaultMCName) == 0) {
            // Made after the class's last item, so the copy has the copy groups whatever their
            // place in the class. It is shallow: DEFAULT and the listed class share texts and copy
            // groups, so a change to a group shows in both.
            mcEntry_t *def = static_cast<mcEntry_t *>(record(sizeof(mcEntry_t)));
            if (def == nullptr)
                return RC_NO_MEMORY;
            *def = *mc;
            // Points at a shared constant, not at pool memory, so the name of this record must not
            // be written to.
            def->mcName = const_cast<char *>(PSQ_DEFAULT_NAME);
            // Keeps the record off the class list; it is reached through hdr->defaultMC, and numMC
            // does not count it.
            def->next = nullptr;
            hdr->defaultMC = def;
        }
        return 0;
    }
};

}  // namespace

RetCode psqReadItems(polHdr_t *hdr, const uint8 *data, uint32 length, psqToClientText_t toClient,
                     uint8 codeSet)
{
    reader_t rd = {hdr, codeSet, toClient};
    // A null answer reads as an empty one: the walk ends at once and 0 is returned.
    if (data == nullptr)
        length = 0;
    itemWalk_t w = {data, data + length};
    item_t it;
    int more;
    RetCode rc = 0;
    while (rc == 0 && (more = w.next(&it)) != 0) {
        if (more < 0)
            return rd.damaged("top-level", 0);
        switch (it.type) {
        case IT_DOMAIN: rc = rd.text(it, &hdr->domainName); break;
        case IT_SETNAME: rc = rd.text(it, &hdr->policySetName); break;
        case IT_ACTDATE:
            // The date is taken as raw bytes in nfDate's layout, so a shorter item is damaged,
            // while extra bytes are ignored.
            if (it.length < sizeof(nfDate))
                rc = rd.damaged("date", it.type);
            else
                memcpy(&hdr->actDate, it.data, sizeof(nfDate));
            break;
        case IT_DEFNAME: rc = rd.text(it, &hdr->defaultMCName); break;
        case IT_DEFID: rc = rd.u32(it, &hdr->defaultMCId); break;
        case IT_GRACEID: rc = rd.u32(it, &hdr->graceMCId); break;
        case IT_GRACEBACKRET: rc = rd.u16(it, &hdr->graceBackRet); break;
        case IT_GRACEARCHRET: rc = rd.u16(it, &hdr->graceArchRet); break;
        case IT_CLASS:
            // Counted before the class is read, so after an error the count includes the one that
            // failed.
            hdr->numMC++;
            rc = rd.mgmtClass(it);
            break;
        default:
            break;
        }
    }
    // The DEFAULT record carries the default-class id, wherever in the answer it came.
    if (rc == 0 && hdr->defaultMC != nullptr)
        hdr->defaultMC->mcId = hdr->defaultMCId;
    return rc;
}
