// What the archive and backup runs share: the checks before a run, a selected file space's id on the server, the node's specification fields, and the codes the client tree's entries fail with.
#pragma once
#include <functional>
#include "common/ut/hvrc.h"
#include "common/ut/hvtypes.h"

class DcgBaseController;
class DcgFileSystemTree;
struct CorrCInfo_t;
struct CorrCTable;
struct CorrSTable;
struct Sess_o;
struct backupSpec_t;
struct fileSpec_t;

// The copy group a run needs in the session's policy.
enum DcgCopyGroup { DCG_CG_BACKUP, DCG_CG_ARCHIVE };

// The session checked, then the copy group of the run: true with the busy cursor on. On a failure
// its box is shown (noCopyGroupMsg for a missing group), the controller is sent closeCode, false.
bool dcgBaRunMayStart(DcgBaseController *controller, Sess_o *session, DcgCopyGroup group, unsigned short noCopyGroupMsg,
                      unsigned short closeCode);

// Every entry of the client table without its server id: a run looks each one up again.
void dcgBaForgetServerIds(CorrCTable *clientTable);

// A selected node's entry of the client table (unusable carries the text of an unusable file
// space's name): 0, DCG_RC_FS_UNUSABLE or RC_FS_REG_FAILED.
int dcgBaUsableEntry(const CorrCInfo_t *entry, const CorrCTable *clientTable, const char *unusable);

// The server's file space of a client entry that has no id yet, added when it is missing (as
// node nodeName) and its id kept in the entry: 0 with fsID set, or the code.
int dcgBaAddServerFs(CorrCTable *clientTable, CorrCInfo_t *entry, CorrSTable *serverTable, Sess_o *session,
                     const char *nodeName, fileSpec_t *spec, uint32 *fsID);

// The fields of a node's specification by the node's kind: a volume is its whole file space, a
// directory all that is below it (the names made to match it all), anything else the one object.
void dcgBaSpecByNode(backupSpec_t *bs, fileSpec_t *spec, unsigned char nodeType);

// The run's walk over the marked nodes: each as a file specification in spec with its usable
// client-table entry, handed to each (0 goes on, and the node is unmarked once done). Ends at the
// first code: a name that did not fit (which would leave the previous node's specification in
// spec), an unusable entry, or what each returns.
int dcgBaForEachMarked(DcgFileSystemTree *tree, CorrCTable *clientTable, fileSpec_t *spec,
                       const std::function<int(unsigned char nodeType, CorrCInfo_t *entry)> &each);
