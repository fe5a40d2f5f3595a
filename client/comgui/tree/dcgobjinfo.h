// DcgObjectInformation: the texts the information window shows for a tree node: kind, path, size or capacity, times, management class, file-space type and last backup.
#pragma once
#include "client/comgui/tree/dcgtree.h"

class DcgFileSystemTree;

enum {
    OBJINFO_PATH_SIZE = 1024, OBJINFO_KIND_SIZE = 51, OBJINFO_SIZE_SIZE = 57, OBJINFO_DATE_SIZE = 33,
    OBJINFO_CLASS_SIZE = 64
};

class DcgObjectInformation {
public:
    // Every text "-" when data is none.
    DcgObjectInformation(DcgBaseNode *data, void *node, DcgFileSystemTree *tree);
    virtual ~DcgObjectInformation() = default;
    void cgFillObjectInfo(DcgBaseNode *data, void *node, DcgFileSystemTree *tree);

    cliFuncState_t operationType = 0;
    const char *name = nullptr;
    char pathText[OBJINFO_PATH_SIZE] = {};
    char kindText[OBJINFO_KIND_SIZE] = {};
    char sizeText[OBJINFO_SIZE_SIZE] = {};
    const char *mgmtClass = nullptr;
    char createText[OBJINFO_DATE_SIZE] = {};
    char modText[OBJINFO_DATE_SIZE] = {};
    char accText[OBJINFO_DATE_SIZE] = {};
    char dateText[OBJINFO_DATE_SIZE] = {};

private:
    void cgFillVolInfo(DcgBaseNode *data, DcgFileSystemTree *tree);
    // The class name, kept here so that it outlives the policy set's next change.
    char classBuffer[OBJINFO_CLASS_SIZE] = {};
};
