// Opens the built message catalogue for GUI tests and demo programs.
#include "common/nls/veqnls.h"
#include "test/gui/doubles/doubles.h"

bool hvGuiOpenCatalogue()
{
    if (!newNlsGlobalObject(nullptr))
        return false;
    char repository[NL_REPOSITORY_NAME_SIZE] = "";
    return nlinit(repository, 20, nullptr, HV_TEST_CATALOG_DIR) == 0;
}

void hvGuiCloseCatalogue()
{
    destroyNlsGlobalObject();
}
