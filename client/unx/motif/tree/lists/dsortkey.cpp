// The keyed sort of node handles: one key and one name copy per node, then a sort of the copies.
#include "client/unx/motif/tree/lists/dsortkey.h"
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include "common/nls/nlsinfo.h"
#include "common/unx/psattrib.h"

namespace {
struct Row {
    uint64_t key = 0;    // compared first; 0 for the name and path orders
    uint32_t text = 0;   // offset of the compared text in the copy of the texts
    void *link = nullptr;
};

// The order of dateCmp: the seven bytes as they stand (the year is big-endian) above a leading
// 1, so that a node without its server record sorts below every date.
uint64_t dateKey(const ServerAttrib *s)
{
    if (!s)
        return 0;
    const nfDate &d = s->insDate;
    uint64_t k = 1;
    for (uint8_t b : {d.year[0], d.year[1], d.mon, d.day, d.hour, d.min, d.sec})
        k = (k << 8) | b;
    return k;
}

uint64_t fileKey(const DcgFileNode *f, int item)
{
    const Attrib zero{};
    const Attrib *a = f->attrib ? f->attrib : &zero;
    switch (item) {
    case SORT_SIZE: return uint64_t(a->size);
    case SORT_CREATED: return a->dep.ctime;
    case SORT_MODIFIED: return a->dep.mtime;
    case SORT_ACCESSED: return a->dep.atime;
    case SORT_OWNER: return a->dep.uid;
    case SORT_GROUP: return a->dep.gid;
    case SORT_BACKUP_DATE: return dateKey(f->serverAttrib);
    default: return 0;
    }
}
}  // namespace

void dsortLinks(DcgBaseTree *tree, const SortBaseMode &mode, std::vector<void *> &links)
{
    if (!tree || links.size() < 2)
        return;
    const int item = int(mode.sortItem);
    std::vector<Row> rows;
    rows.reserve(links.size());
    // The texts side by side: the comparisons stay within a few cache-friendly megabytes instead
    // of reaching into every node's record.
    std::string texts;
    void *lastParent = nullptr;
    uint32_t lastPath = 0;
    char path[SORT_PATH_SIZE];
    for (void *link : links) {
        Row r{0, uint32_t(texts.size()), link};
        if (item == SORT_PATH) {
            // The parents' path alone is compared; the rows of one directory come together.
            void *parent = tree->cgGetParent(link);
            if (parent && parent == lastParent) {
                r.text = lastPath;
            } else {
                dsortParentPath(tree, link, path);
                texts.append(path, std::strlen(path) + 1);
                lastParent = parent;
                lastPath = r.text;
            }
        } else {
            DcgBaseNode *n = tree->cgGetDataItem(link);
            const char *name = n && n->name ? n->name : "";
            texts.append(name, std::strlen(name) + 1);
            if (n && n->nodeType == DCG_NODE_FILE)
                r.key = fileKey(static_cast<const DcgFileNode *>(n), item);
        }
        rows.push_back(r);
    }
    const char *base = texts.data();
    int (*cmp)(const char *, const char *) = nls.StrCmp ? nls.StrCmp : std::strcmp;
    std::sort(rows.begin(), rows.end(), [base, cmp](const Row &a, const Row &b) {
        if (a.key != b.key)
            return a.key < b.key;
        return a.text != b.text && cmp(base + a.text, base + b.text) < 0;
    });
    // Ties may end in any order, so the descending order is the ascending one read backwards.
    if (mode.direction == 1)
        std::reverse(rows.begin(), rows.end());
    for (size_t i = 0; i < rows.size(); i++)
        links[i] = rows[i].link;
}
