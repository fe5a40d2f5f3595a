// Fixtures of the tree-model tests: a file-system tree whose loads come from a script, a recording controller, and node helpers.
#pragma once
#include <map>
#include <string>
#include <vector>
#include "client/comgui/shared/dcgctrl.h"
#include "client/comgui/tree/dcgfstree.h"
#include "common/unx/psattrib.h"

// A controller that keeps every inform it gets.
class RecordingController : public DcgBaseController {
public:
    int cgListenToInforms(unsigned short code, void *data) override;
    std::vector<std::string> texts;       // 3603
    std::vector<int> filterButton;        // 3610
};

// One entry a scripted load inserts: a directory (child) or a file (pet).
struct ScriptEntry {
    std::string name;                     // with its leading "/"
    bool dir;
    uint64_t size = 0;
    uint32_t uid = 0, gid = 0;
    uint32_t mtime = 0;
    bool excluded = false;
};

// Loads read the entries scripted for a node's display path (the path alone under the file
// space "/"; a machine or group by its name); a volume and its top
// directories are made by the test. Every load is counted.
class ScriptTree : public DcgFileSystemTree {
public:
    explicit ScriptTree(cliFuncState_t op = FUNC_BACKUP) : DcgFileSystemTree(op) {}
    unsigned int cgGetNodeEntries(void *node, unsigned char mode) override;

    void *machine(const char *name = "host");
    void *volume(void *parent, const char *name);
    void *dir(void *parent, const char *name);
    void *file(void *parent, const char *name, uint64_t size = 0);
    // Marks a hand-made node read, as a load would.
    void loaded(void *node);
    std::string qualified(void *node);   // the script key

    std::map<std::string, std::vector<ScriptEntry>> script;
    std::map<std::string, int> loads;
    // A load that calls cgLoadNode again from inside, as an event during a load would.
    bool nestedLoad = false;
    unsigned int nestedAnswer = 0;
    // Answered by every load instead of reading (0: read).
    unsigned int failWith = 0;

private:
    void *lastChild = nullptr;
};

// An attribute record of a plain file (the include/exclude binding field set: not excluded).
Attrib fileAttrib(uint64_t size, uint32_t uid = 0, uint32_t gid = 0, uint32_t mtime = 0, bool excluded = false);

// Names of a node list in order.
std::vector<std::string> names(DcgBaseTree *t, void *first);
