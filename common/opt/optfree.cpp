// Releases the lists and allocated texts that a values record points to.
#include "common/opt/optobj.h"
#include "common/mem/hvkem.h"

// Empties a values record: walks the linked lists it points to, frees the nodes with their texts,
// then frees the strings held by the record itself. The list functions take the address of the
// head and leave it null, as freeText does for a string, so a second call on the same record finds
// nothing to free. The record stays allocated and remains the caller's.
static const char trSrcFile[] = "optfree.cpp";

static void freeText(char **p)
{
    if (*p != nullptr) {
        HV_FREE(*p);
        *p = nullptr;
    }
}

void optFreeInclExclList(OptInclExcl_t **head)
{
    OptInclExcl_t *e = *head;
    while (e != nullptr) {
        // The successor is read before the node is freed, since the node's memory may not be
        // touched afterwards.
        OptInclExcl_t *next = e->nextP;
        freeText(&e->mcInfo.mcName);
        freeText(&e->rawForm);
        // The compiled pattern lies in the node's own block and needs no free of its own.
        HV_FREE(e);
        e = next;
    }
    *head = nullptr;
}

void optFreeDirExclList(OptDirExcl_t **head)
{
    OptDirExcl_t *e = *head;
    while (e != nullptr) {
        OptDirExcl_t *next = e->nextP;
        freeText(&e->rawForm);
        HV_FREE(e);
        e = next;
    }
    *head = nullptr;
}

void optFreeNameList(FSnameEntry_t **head)
{
    FSnameEntry_t *e = *head;
    while (e != nullptr) {
        FSnameEntry_t *next = e->nextP;
        // The name shares the entry's block (see optAddDomainEntry), so one free covers both.
        HV_FREE(e);
        e = next;
    }
    *head = nullptr;
}

void optFreeOptions(clientOptions *v)
{
    if (v == nullptr)
        return;
    optFreeInclExclList(&v->fileInExList);
    optFreeInclExclList(&v->dfsFileInExList);
    optFreeDirExclList(&v->dirExList);
    optFreeDirExclList(&v->fsExList);
    optFreeDirExclList(&v->dfsDirExList);
    optFreeNameList(&v->domainList);
    optFreeNameList(&v->fileSpaceList);
    optFreeNameList(&v->automountList);
    freeText(&v->dfsinclexcl);
    freeText(&v->groups);
    freeText(&v->users);
    freeText(&v->inclexcl);
    freeText(&v->archMC.mcName);
    freeText(&v->dirMC.mcName);
    freeText(&v->dirArchMC.mcName);
    // The resolved classes belong to the policy set, not to us.
    v->archMC.mcP = nullptr;
    v->dirMC.mcP = nullptr;
    v->dirArchMC.mcP = nullptr;
    freeText(&v->regbackupdir);
    freeText(&v->regsavedir);
    freeText(&v->eventbackupdir);
    freeText(&v->eventrestoredir);
    for (int i = 0; i < OPT_FSTYPES_COUNT; i++)
        freeText(&v->FSTypes[i]);
    OptionErrorNode_t *n = v->errorList;
    while (n != nullptr) {
        OptionErrorNode_t *next = n->nextP;
        freeText(&n->text);
        HV_FREE(n);
        n = next;
    }
    v->errorList = nullptr;
    // No NetWare entries are ever built here.
    v->nwuser = nullptr;
}
