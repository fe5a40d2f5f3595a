// Natural two-way merge sort of any chain of records whose first member is the link to the next.
#pragma once

// The first member of every record that sortBinMerge may relink (standard-layout, so a pointer
// to the record and a pointer to its link are interchangeable).
struct ChainLink {
    ChainLink *next;
};

// Returns a value greater than 0 when record a must come after record b, 0 or less otherwise.
// a and b point to records (that is, to their ChainLink).
typedef int (*sortCompare_t)(const void *a, const void *b, void *context);

// Sorts the chain in ascending order by relinking it and returns the new first record. Allocates
// nothing; calls SwitchProcess(0) once per merge step, never for a chain that is already sorted.
// Records that compare equal may change their order.
ChainLink *sortBinMerge(ChainLink *first, sortCompare_t compare, void *context);
