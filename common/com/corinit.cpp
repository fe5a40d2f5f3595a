// Core start-up and clean-up in their fixed order.
#include "common/com/hvcore.h"
#include "common/com/anchor.h"
#include "common/com/commobj.h"
#include "common/unx/fiomutex.h"
#include "common/mem/hvkem.h"
#include "common/mem/mempool.h"
#include "common/nls/veqnls.h"
#include "common/opt/optobj.h"
#include "common/unx/psbackup.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Brings up memory first, because later steps may allocate from it, and takes it down last. Only
// creating the NLS global object is checked for failure.
static const char trSrcFile[] = "corinit.cpp";

RetCode hvCoreInit()
{
    hvkInitMemStatics();
    mpPoolInit();
    initGlobalTerminateTable();
    commMutexInit();
    fioMutexInit();
    psbmMutexInit();
    static const nlOutputRoutine_t noRoutines[NL_SEVERITIES] = {};
    if (newNlsGlobalObject(noRoutines) == nullptr)
        return RC_NO_MEMORY;
    return 0;
}

RetCode hvCoreCleanUp()
{
    // The communication methods and the NLS object end before the mutexes are destroyed, while
    // their locks still exist.
    commGlobalTerminate();
    destroyNlsGlobalObject();
    commMutexDestroy();
    fioMutexDestroy();
    psbmMutexDestroy();
    mpDestroyAll();
    // The heap goes next: nothing may keep pointing into it.
    delete_TraceObject();
    if (GAnchorP != nullptr)
        delete_MainAnchor(GAnchorP);
    hvkFreeMemoryList();
    // Only the pointer is cleared here; the option object is not deleted separately.
    optionObjectP = nullptr;
    (void)trSrcFile;
    return 0;
}
