// The pieces of an archive or backup run that do not depend on the function.
#include "client/comgui/backup/dcgbarun.h"
#include <cstring>
#include "client/comgui/shared/dcgctrl.h"
#include "client/comgui/run/dcgrunbox.h"
#include "client/comgui/tree/dcgspecname.h"
#include "client/comgui/tree/dcgfstree.h"
#include "client/comgui/tree/dcgtree.h"
#include "client/comgui/shared/dcursor.h"
#include "common/ba/baobj.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/filem/fmspec.h"
#include "common/nls/nlmsg.h"
#include "common/fs/ctclient.h"
#include "common/fs/ctcorr.h"
#include "common/pol/polobj.h"
#include "common/ut/hvrc.h"

namespace {
bool hasCopyGroup(Sess_o *session, DcgCopyGroup group)
{
    PolicyObject *pol = session ? sessGetPolicy(session) : nullptr;
    polHdr_t *hdr = pol ? psqGetPolHdr(pol, PSQ_PRIMARY) : nullptr;
    return hdr && (group == DCG_CG_ARCHIVE ? hdr->hasArchiveCG : hdr->hasBackupCG);
}
}  // namespace

bool dcgBaRunMayStart(DcgBaseController *controller, Sess_o *session, DcgCopyGroup group, unsigned short noCopyGroupMsg,
                      unsigned short closeCode)
{
    dcgSpinCursor(1);
    RetCode check = session ? CheckSession(session, 0) : RetCode(RC_NO_MEMORY);
    if (check != 0) {
        dcgSpinCursor(0);
        dcgErrorBox(int(check));
        controller->cgListenToInforms(closeCode, nullptr);
        return false;
    }
    if (!hasCopyGroup(session, group)) {
        dcgSpinCursor(0);
        dcgBox(noCopyGroupMsg, 1);
        controller->cgListenToInforms(closeCode, nullptr);
        return false;
    }
    return true;
}

void dcgBaForgetServerIds(CorrCTable *clientTable)
{
    if (clientTable)
        for (CorrCInfo_t *e = clientTable->ctGetNextItem(clientTable, nullptr, 0xff); e;
             e = clientTable->ctGetNextItem(clientTable, e, 0xff))
            clientTable->ctSetAssociatedFsID(clientTable, e, 0);
}

int dcgBaUsableEntry(const CorrCInfo_t *entry, const CorrCTable *clientTable, const char *unusable)
{
    if (!entry || !clientTable || (entry->recordWord == 0 && entry->name && strcmp(entry->name, unusable) == 0))
        return DCG_RC_FS_UNUSABLE;
    return entry->duplicate == 1 ? RC_FS_REG_FAILED : RC_OK;
}

int dcgBaForEachMarked(DcgFileSystemTree *tree, CorrCTable *clientTable, fileSpec_t *spec,
                       const std::function<int(unsigned char nodeType, CorrCInfo_t *entry)> &each)
{
    char unusable[NL_MSGTEXT_SIZE];
    nlsprintf(unusable, 11308, "");
    void *node = nullptr;
    int rc = 0;
    while (spec && tree->cgGetNextSelection(&node, 0) == 1) {
        unsigned char nodeType = 0;
        void *id = nullptr;
        rc = int(tree->cgGetAsFileSpec(node, spec, &nodeType, &id));
        if (rc != 0)
            break;
        auto *entry = static_cast<CorrCInfo_t *>(id);
        rc = dcgBaUsableEntry(entry, clientTable, unusable);
        if (rc == 0)
            rc = each(nodeType, entry);
        if (rc != 0)
            break;
        tree->cgSetSelectionState(node, SEL_NONE, 1);
    }
    return rc;
}

int dcgBaAddServerFs(CorrCTable *clientTable, CorrCInfo_t *entry, CorrSTable *serverTable, Sess_o *session,
                     const char *nodeName, fileSpec_t *spec, uint32 *fsID)
{
    fmSetDriveLetter(spec, 0);
    fmSetVolume(spec, "");
    ctTempSetFromNode(serverTable, session, nodeName);
    int rc = int(serverTable->ctCheckAddFileSpace(serverTable, nullptr, nullptr, fsID, spec));
    if (rc == 0)
        clientTable->ctSetAssociatedFsID(clientTable, entry, *fsID);
    return rc;
}

void dcgBaSpecByNode(backupSpec_t *bs, fileSpec_t *spec, unsigned char nodeType)
{
    if (nodeType == DCG_NODE_VOLUME) {
        bs->allInDir = bs->anyWild = bs->subdir = bs->volInfo = bs->fullIncr = bs->noPath = 1;
        dcgAnyMatchName(spec);
    } else if (nodeType == DCG_NODE_DIRECTORY) {
        bs->allInDir = bs->anyWild = bs->subdir = 1;
        bs->volInfo = bs->fullIncr = 0;
        dcgAnyMatchName(spec);
    } else {
        bs->allInDir = bs->anyWild = bs->subdir = bs->volInfo = bs->fullIncr = 0;
    }
}
