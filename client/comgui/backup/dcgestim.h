// DcgEstimation: counting a tree's selection and estimating its transfer time from the history of earlier runs kept in the settings store.
#pragma once
#include <cstdint>
#include "common/ut/hvtypes.h"

class DcgFileSystemTree;
class DcgBaseDataServer;

// Called for every counted object with the running figures; non-zero stops the count.
typedef int (*DcgEstimationProgress_t)(unsigned int count, uint64_t totalBytes, void *data);

enum { ESTIMATE_TEXT_SIZE = 32 };

class DcgEstimation {
public:
    explicit DcgEstimation(DcgFileSystemTree *tree);
    ~DcgEstimation() = default;

    // 0 with "hh:mm:ss" in out (ESTIMATE_TEXT_SIZE bytes); -1 when no estimate can be made; or
    // the progress callback's stop answer.
    int cgCalcEstimatedTime(char *out, DcgEstimationProgress_t progress, void *data);
    unsigned int cgGetCount() const { return count; }
    uint64_t cgGetTotalBytes() const { return totalBytes; }

    // Forgets the current server's history.
    static void cgReset();
    // Folds one run's figures into the history. compression is the percentage saved, or -999
    // when the run has none (restores).
    static void StoreTransferRate(uint32_t transferred, uint32_t processed, uint64_t bytes, double elapsedMicros,
                                  double networkMicros, int compression);

    // The settings store the history lives in; none: nothing is estimated or learned.
    static void cgSetDataServer(DcgBaseDataServer *store);

private:
    int cgTraverseTree(void *node);
    int cgFoundSelected(void *node);

    DcgFileSystemTree *tree = nullptr;
    unsigned int count = 0;
    uint64_t totalBytes = 0;
    DcgEstimationProgress_t progress = nullptr;
    void *progressData = nullptr;
};
