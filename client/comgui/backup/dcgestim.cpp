// DcgEstimation: the selection's objects and bytes, the estimate from transfer rate, read rate, database time and compression, and learning those figures from finished runs.
#include "client/comgui/backup/dcgestim.h"
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/shared/dcgdatasrv.h"
#include "client/comgui/tree/dcgfstree.h"
#include "common/com/sessobj.h"
#include "common/opt/optobj.h"
#include "common/unx/psattrib.h"
#include "common/ut/numfmt.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "dcgestim.cpp";

namespace {
DcgBaseDataServer *historyStore = nullptr;

// The history keys of the current server: its address as the session was started with.
void key(char *out, size_t size, const char *suffix)
{
    DcgAppState *st = guiAppState();
    Sess_o *s = st ? st->cgGetCurrentSession() : nullptr;
    const char *addr = s ? s->sessGetString(s, SATTR_SERVERADDRESS) : nullptr;
    std::snprintf(out, size, "%s%s", addr ? addr : "", suffix);
}

enum { KEY_SIZE = 400 };
const char kTransfer[] = ".transferRate", kReadWrite[] = ".readWriteRate", kDataBase[] = ".dataBaseTime",
           kCompression[] = ".compressionRatio";
}  // namespace

DcgEstimation::DcgEstimation(DcgFileSystemTree *t) : tree(t) {}

void DcgEstimation::cgSetDataServer(DcgBaseDataServer *store) { historyStore = store; }

int DcgEstimation::cgFoundSelected(void *node)
{
    DcgBaseNode *d = tree->cgGetDataItem(node);
    if (!d || (d->nodeType != DCG_NODE_DIRECTORY && d->nodeType != DCG_NODE_FILE))
        return 0;
    count++;
    if (const Attrib *a = static_cast<DcgFileNode *>(d)->attrib)
        totalBytes += a->size;
    return progress ? progress(count, totalBytes, progressData) : 0;
}

int DcgEstimation::cgTraverseTree(void *node)
{
    for (void *n = node; n; n = tree->cgGetSibling(n)) {
        const hvSelState_t s = tree->cgGetSelectionState(n);
        if (s == SEL_NONE)
            continue;
        if (s == SEL_ALL && tree->cgIsNodeVisible(n) && !tree->cgIsNodeExcluded(n)) {
            if (int rc = cgFoundSelected(n))
                return rc;
        }
        tree->cgLoadNode(n, 1, 0);
        for (void *p = tree->cgGetPet(n); p; p = tree->cgGetSibling(p))
            if (tree->cgGetSelectionState(p) == SEL_ALL && tree->cgIsNodeVisible(p) && !tree->cgIsNodeExcluded(p))
                if (int rc = cgFoundSelected(p))
                    return rc;
        // A stop asked for below ends the whole count.
        if (void *c = tree->cgGetChild(n))
            if (int rc = cgTraverseTree(c))
                return rc;
    }
    return 0;
}

int DcgEstimation::cgCalcEstimatedTime(char *out, DcgEstimationProgress_t fn, void *data)
{
    count = 0;
    totalBytes = 0;
    progress = fn;
    progressData = data;
    if (int rc = cgTraverseTree(tree->cgGetRoot()))
        return rc;
    if (tree->cgGetOperationType() == FUNC_ARCHIVE_DELETE || !historyStore)
        return -1;
    char k[KEY_SIZE];
    int transRate = 0, readRate = 1024, ratio = 0;
    double dbTime = 0.03;
    key(k, sizeof k, kTransfer);
    if (!historyStore->getInt(k, &transRate) || transRate <= 0)
        return -1;
    key(k, sizeof k, kReadWrite);
    historyStore->getInt(k, &readRate);
    key(k, sizeof k, kDataBase);
    historyStore->getDouble(k, &dbTime);
    key(k, sizeof k, kCompression);
    historyStore->getInt(k, &ratio);
    if (optionObjectP && optionObjectP->values && !optionObjectP->values->compression)
        ratio = 0;
    // Signed arithmetic with every term at least 0: a bad history value never wraps.
    const int64_t totalKB = int64_t(totalBytes >> 10);
    const int64_t readSecs = readRate > 0 ? totalKB / readRate : 0;
    const int64_t netSecs = totalKB / transRate;
    int64_t dbSecs = dbTime > 0 ? int64_t(std::floor(double(count) * dbTime)) : 0;
    if (dbSecs < 0)
        dbSecs = 0;
    int64_t secs = dbSecs + netSecs + readSecs;
    if (ratio > 0)
        secs = (100 - (ratio > 100 ? 100 : ratio)) * secs / 100;
    std::snprintf(out, ESTIMATE_TEXT_SIZE, "%02lld:%02lld:%02lld", (long long)(secs / 3600), (long long)(secs % 3600 / 60),
                  (long long)(secs % 60));
    TRACE(TR_TXN, "(calc) totalKB:        %d\n", int(totalKB));
    TRACE(TR_TXN, "(calc) totalSelected:  %d\n", int(count));
    TRACE(TR_TXN, "(calc) transRate:      %d\n", transRate);
    TRACE(TR_TXN, "(calc) readRate:       %d\n", readRate);
    TRACE(TR_TXN, "(calc) dbTime:         %g\n", dbTime);
    return 0;
}

void DcgEstimation::cgReset()
{
    if (!historyStore)
        return;
    char k[KEY_SIZE];
    for (const char *suffix : {kTransfer, kReadWrite, kDataBase, kCompression}) {
        key(k, sizeof k, suffix);
        historyStore->cgDeleteItem(k);
    }
}

void DcgEstimation::StoreTransferRate(uint32_t transferred, uint32_t processed, uint64_t bytes, double elapsedMicros,
                                      double networkMicros, int compression)
{
    if (bytes == 0 || !historyStore)
        return;
    char k[KEY_SIZE];
    const int64_t totalKB = int64_t(bytes >> 10);
    const double rate = numCalcOnlyXferRate(uint32(bytes >> 32), uint32(bytes), networkMicros);
    const int64_t transRate = rate > 0 ? int64_t(rate + 0.5) : 0;
    const int64_t averageKB = transferred ? totalKB / transferred : 0;
    // A learned value that is not positive says nothing about the server: it is not stored.
    if (transRate > 0 && transRate <= INT32_MAX) {
        int stored = 0;
        key(k, sizeof k, kTransfer);
        historyStore->setInt(k, historyStore->getInt(k, &stored) && stored > 0 ? int((stored + transRate) / 2) : int(transRate));
    }
    double avgMB = double(averageKB) / 1024.0;
    if (avgMB > 0.95)
        avgMB = 0.95;
    double overTime = elapsedMicros - networkMicros;
    if (overTime < 0)
        overTime = 0;
    const double readTime = overTime * avgMB;
    const int64_t readSecs = int64_t((readTime + 500000.0) / 1000000.0);
    const int64_t readRate = readSecs > 0 ? totalKB / readSecs : 0;
    if (readRate > 0 && readRate <= INT32_MAX) {
        int stored = 0;
        key(k, sizeof k, kReadWrite);
        historyStore->setInt(k, historyStore->getInt(k, &stored) && stored > 0 ? int((stored + readRate) / 2) : int(readRate));
    }
    const double n = processed ? double(processed) : 1.0;
    const double dbTime = (overTime - readTime) / (n * 1000000.0);
    if (dbTime > 0) {
        double stored = 0;
        key(k, sizeof k, kDataBase);
        historyStore->setDouble(k, historyStore->getDouble(k, &stored) && stored > 0 ? (stored + dbTime) / 2 : dbTime);
    }
    TRACE(TR_TXN, "(store) averageKB: %d kB\n", int(averageKB));
    TRACE(TR_TXN, "(store) transRate: %d kB/s\n", int(transRate));
    TRACE(TR_TXN, "(store) avgKBdivByOneMB: %g\n", avgMB);
    TRACE(TR_TXN, "(store) overTime: %g\n", overTime);
    TRACE(TR_TXN, "(store) readTime: %g \xb5s\n", readTime);
    TRACE(TR_TXN, "(store) readRate: %d kB/s\n", int(readRate));
    TRACE(TR_TXN, "(store) dbTime: %g s\n", dbTime);
    TRACE(TR_TXN, "(store) compRatio: %d\n", compression);
    if (compression > -999) {
        const int c = compression < 0 ? 0 : compression > 100 ? 100 : compression;
        int stored = 0;
        key(k, sizeof k, kCompression);
        historyStore->setInt(k, historyStore->getInt(k, &stored) ? (stored + c) / 2 : c);
    }
}
