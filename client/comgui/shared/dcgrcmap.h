// DcgRCMap and DpsRCMap: the message number shown for a return code of the common library.
#pragma once

// The message every code outside the table maps to.
enum { RCMAP_UNKNOWN_MSG = 5064 };

class DcgRCMap {
public:
    // The table's message for rc; a code the table marks quiet (114) gives 5064 quietly; any
    // other code gives 5064 and logs message 5027 with the code in the error log.
    static int cgMap(int rc);
    // The number of pairs of the table and pair i (for the catalogue inventory and tests).
    static int cgPairCount();
    static void cgPair(int i, int *rc, int *msg);
};

class DpsRCMap {
public:
    static int ciMap(int rc) { return DcgRCMap::cgMap(rc); }
};
