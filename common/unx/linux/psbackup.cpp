// Inert platform hooks around backup: system drive preparation, backup mutexes, access and location checks.
#include "common/unx/psbackup.h"

static const char trSrcFile[] = "psbackup.cpp";

int psPrepareSystemDriveForBackup()
{
    return 0;
}

void psbmMutexInit()
{
}

void psbmMutexDestroy()
{
}

int psGetFileAccess(const char *)
{
    return 0;
}

int pkLocateFile(const char *)
{
    return 0;
}
