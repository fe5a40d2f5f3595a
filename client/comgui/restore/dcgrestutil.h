// DRestoreUtil: the restore's pure decisions: the replace mode of the options, the options of the REPLACE value, the path of a run, the preserve-path value and the rows of the restartable-restore list.
#pragma once
#include <cstdint>
#include "client/comgui/tree/dcgrecords.h"
#include "client/comgui/restore/dcgrestopt.h"
#include "common/ut/hvtypes.h"

struct RestartEntry_t;

// What the run's selection looks like, for the choice of path.
struct DRestoreSelection {
    int count = 0;              // selected nodes, counted up to 2
    int firstType = 0;          // node kind of the first selected node
    hvBool_t firstFiltered = 0; // the first node's children are filtered
};

class DRestoreUtil {
public:
    // replaceMode: 1 prompt, 4 replace with replaceAll, 2 replace, 3 neither. replaceKind: 1 for
    // mode 2, 2 for mode 4, else 0.
    static void cgMapReplaceOption(const DcgRestOptions *options, unsigned char &replaceMode, char &replaceKind);
    // The three replace flags of a REPLACE option value: 1 prompt, 2 yes, 4 all, any other none.
    static void cgReplaceFromOption(int replaceOption, DcgRestOptions *options);
    // The restore without query serves one whole file space or directory of active versions when
    // the server offers it and the test flag does not forbid it; everything else goes the
    // classic way.
    static hvBool_t cgNoQueryPath(hvBool_t serverOffers, hvBool_t showInactive, hvBool_t disabled,
                                  const DRestoreSelection &selection);
    // The engine's preserve-path value of the destination record: 2 complete, 1 subtree, 3 no
    // base for exactly one selected directory (else 1), 0 none.
    static int cgPreservePath(const DcgRestoreDestOptions *dest, const DRestoreSelection &selection);
    // The list row of a restart entry: its owner, its source and destination operands and its
    // start date, and the message numbers of its replace, preserve-path and subdirectories codes.
    // A code outside its table gives message 0.
    static void cgRestartRow(RestartSessionRow *row, uint32_t index, RestartEntry_t *entry);
    static uint32_t cgReplaceMessage(uint8_t code);
    static uint32_t cgPathMessage(uint8_t code);
    static uint32_t cgSubdirMessage(uint8_t code);
};
