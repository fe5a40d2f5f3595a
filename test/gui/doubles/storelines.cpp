// Reading and planting the lines of a settings store in the framework's tests.
#include "test/gui/doubles/doubles.h"

std::vector<std::string> hvDataStoreLines(DcgBaseDataServer *store)
{
    std::vector<std::string> out;
    TextStoreClass *lines = store->getStore();
    for (int i = 0; i < lines->getNumberOfLines(); i++)
        out.push_back(lines->getLine(i));
    return out;
}

void hvDataStoreSetLines(DcgBaseDataServer *store, const std::vector<std::string> &lines)
{
    TextStoreClass *s = store->getStore();
    s->deleteAllLines();
    for (const std::string &l : lines)
        s->addLine(l.c_str());
}
