// The texts of the information window.
#include "client/comgui/tree/dcgobjinfo.h"
#include <cstdio>
#include <cstring>
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/tree/dcgclitree.h"
#include "client/comgui/tree/dcgfstree.h"
#include "client/comgui/tree/dcgsrvtree.h"
#include "client/comgui/shared/dunxtext.h"
#include "common/com/sessobj.h"
#include "common/fio/fioattr.h"
#include "common/fs/ctclient.h"
#include "common/fs/ctcorr.h"
#include "common/nls/nlmsg.h"
#include "common/pol/polbind.h"
#include "common/pol/polobj.h"
#include "common/ut/dates.h"
#include "common/ut/numfmt.h"
#include "common/unx/psattrib.h"

namespace {
// Marks a field that has no value; cgFillObjectInfo puts it in every text before it looks at the
// node.
void dash(char *s) { std::strcpy(s, "-"); }

// Cuts text to fit size, and a null text, such as a missing catalogue entry, becomes an empty
// string rather than "-".
void copy(char *out, size_t size, const char *text) { std::snprintf(out, size, "%s", text ? text : ""); }

// These operations work on copies held by the server. The answer decides whether an insertion date
// is shown and, for a volume, whether its entry is read as a server or a client record.
bool isServerOperation(cliFuncState_t op) { return op == FUNC_ARCHIVE_DELETE || op == FUNC_RESTORE || op == FUNC_RETRIEVE; }

// Answers null when there is no application state, no current session or no policy, and the caller
// then leaves the class at "-".
PolicyObject *currentPolicy()
{
    DcgAppState *state = guiAppState();
    Sess_o *s = state ? state->cgGetCurrentSession() : nullptr;
    return s ? s->sessGetPolicy(s) : nullptr;
}

// Writes out only when the conversion succeeds, so a time that cannot be converted keeps the "-"
// already there. out must hold OBJINFO_DATE_SIZE bytes.
void dateOf(const Attrib *a, int kind, char *out)
{
    nfDate d;
    char text[DATE_STRING_SIZE];
    if (fioAttrToNfdate(a, &d, kind) == 0)
        copy(out, OBJINFO_DATE_SIZE, dateNfDateToString(&d, text));
}
}  // namespace

DcgObjectInformation::DcgObjectInformation(DcgBaseNode *data, void *node, DcgFileSystemTree *tree)
    : operationType(10)
{
    cgFillObjectInfo(data, node, tree);
}

// Resets all texts before reading anything, so that the early returns below leave "-" and not
// values of a node shown earlier. This also lets the same object be filled again for another node.
void DcgObjectInformation::cgFillObjectInfo(DcgBaseNode *data, void *node, DcgFileSystemTree *tree)
{
    dash(pathText);
    dash(kindText);
    dash(sizeText);
    dash(createText);
    dash(modText);
    dash(accText);
    dash(dateText);
    dash(classBuffer);
    // Points at this object's own buffer, so a class name copied into classBuffer at the end shows
    // through mgmtClass without setting it again.
    mgmtClass = classBuffer;
    operationType = 10;
    name = nullptr;
    if (!data)
        return;
    operationType = tree ? tree->cgGetFuncState() : 10;
    // Borrowed from the node's record, not copied, so it must not be used after that record is
    // gone.
    name = data->name;
    int kindMsg = 0;
    switch (data->nodeType) {
    case DCG_NODE_DIRECTORY: kindMsg = 15370; break;
    case DCG_NODE_FILE: kindMsg = 15372; break;
    case DCG_NODE_LOCAL: kindMsg = 15672; break;
    case DCG_NODE_REMOVABLE: kindMsg = 15375; break;
    case DCG_NODE_NETWORK: kindMsg = 15374; break;
    case DCG_NODE_MACHINE: kindMsg = 15376; break;
    case DCG_NODE_DESCRIPTION: kindMsg = 15359; break;
    // Leaves kindMsg at 0: cgFillVolInfo writes kindText itself, with the file-space type in it,
    // and a message set here would overwrite that.
    case DCG_NODE_VOLUME: cgFillVolInfo(data, tree); break;
    default: break;
    }
    if (kindMsg)
        copy(kindText, sizeof kindText, dUnxTextGet(kindMsg));
    // A volume's texts are complete by now, and machine and description records are no
    // DcgFileNode, so the cast below must not be reached for them.
    if (data->nodeType != DCG_NODE_DIRECTORY && data->nodeType != DCG_NODE_FILE)
        return;
    if (tree && node) {
        char path[FST_QUALIFIED_SIZE] = "";
        tree->cgGetNodeRelevantPath(node, path);
        copy(pathText, sizeof pathText, path);
    }
    const DcgFileNode *f = static_cast<const DcgFileNode *>(data);
    if (f->serverAttrib && isServerOperation(operationType)) {
        char text[DATE_STRING_SIZE];
        copy(dateText, sizeof dateText, dateNfDateToString(&f->serverAttrib->insDate, text));
    }
    // Without attributes the path and the insertion date, set above, are still shown; size, times
    // and class stay "-".
    const Attrib *a = f->attrib;
    if (!a)
        return;
    if (data->nodeType == DCG_NODE_FILE) {
        // The 64-bit size goes in as two halves: 5368709120 bytes (0x140000000) becomes 1 and
        // 0x40000000. Directories skip this and keep "-".
        numFormatUint64ToMegKB(uint32(a->size >> 32), uint32(a->size), sizeText, sizeof sizeText, 12);
    }
    dateOf(a, 1, modText);
    dateOf(a, 2, createText);
    dateOf(a, 3, accText);
    PolicyObject *policy = currentPolicy();
    const char *cls = nullptr;
    if (policy) {
        // For backup and archive the class comes from the object's own binding. An unbound object
        // gets a class only for archive, from the entry psqGetMC returns when no name is given;
        // for backup it stays "-".
        if (operationType == FUNC_BACKUP || operationType == FUNC_BACKUP_1 || operationType == FUNC_ARCHIVE) {
            if (pbGetBindKind(a) != 0) {
                cls = policy->psqGetMCName(policy, a->mcId, 0);
            } else if (operationType == FUNC_ARCHIVE) {
                mcEntry_t *mc = policy->psqGetMC(policy, nullptr, 0);
                cls = mc ? mc->mcName : nullptr;
            }
        } else {
            cls = policy->psqGetMCName(policy, a->mcId, 1);
        }
    }
    if (cls && cls[0])
        copy(classBuffer, sizeof classBuffer, cls);
}

// Relies on operationType, so cgFillObjectInfo has to set that before calling.
void DcgObjectInformation::cgFillVolInfo(DcgBaseNode *data, DcgFileSystemTree *tree)
{
    if (!tree)
        return;
    // An untyped pointer whose real type follows from the operation: corrSInfo_t for server
    // operations, CorrCInfo_t otherwise.
    void *entry = static_cast<DcgVolNode *>(data)->volIdentifier;
    if (!entry)
        return;
    if (isServerOperation(operationType)) {
        // A tree of another kind yields null here and has no table to ask, so the texts stay "-".
        DcgServerFileSystemTree *server = dynamic_cast<DcgServerFileSystemTree *>(tree);
        CorrSTable *table = server ? server->cgGetCorrTable() : nullptr;
        if (!table)
            return;
        corrSInfo_t *e = static_cast<corrSInfo_t *>(entry);
        nlsnprintf(kindText, sizeof kindText, 15679, table->ctGetFilespaceType(table, e));
        // The lowest possible date stands for "no completed backup"; it is compared against and
        // not printed, which leaves dateText at "-".
        nfDate done = table->ctGetBackCompleteDate(table, e), lowest;
        dateSetMinusInfinite(&lowest);
        if (dateCmp(&done, &lowest) != 0) {
            char text[DATE_STRING_SIZE];
            copy(dateText, sizeof dateText, dateNfDateToString(&done, text));
        }
        return;
    }
    DcgClientFileSystemTree *client = dynamic_cast<DcgClientFileSystemTree *>(tree);
    CorrCTable *table = client ? client->cgGetCorrTable() : nullptr;
    if (!table)
        return;
    CorrCInfo_t *e = static_cast<CorrCInfo_t *>(entry);
    nlsnprintf(kindText, sizeof kindText, 15679, table->ctGetFilespaceType(table, e));
    char capacity[35], usage[35];
    numFormatUint64ToMegKB(uint32(e->capacity >> 32), uint32(e->capacity), capacity, sizeof capacity, 0);
    numFormatUint32ToString(e->percentUsed, usage, sizeof usage, 0);
    // Both figures come right-aligned in their fields.
    const char *c = capacity, *u = usage;
    while (*c == ' ')
        c++;
    while (*u == ' ')
        u++;
    // For a volume sizeText carries two figures, the capacity and the percentage used, where a
    // file has its size.
    nlsnprintf(sizeText, sizeof sizeText, 15678, c, u);
}
