// DcgArOptions: the archive options the archive controller and its selection window exchange by value.
#pragma once
#include <cstdint>

struct LinkedList_t;

// Bits of forcedMask (the same bits as the backup options').
enum { AROPT_FORCED_COMPRESSION = 1, AROPT_FORCED_COMPRESSALWAYS = 2 };
// The description field holds at most this many characters.
enum { AROPT_DESCRIPTION_MAX = 255 };

struct DcgArOptions {
    uint32_t forcedMask = 0;
    uint32_t compression = 0;
    uint32_t compressAlways = 0;
    uint32_t deleteFiles = 0;               // the local files go once their copies are committed
    char description[AROPT_DESCRIPTION_MAX + 1] = {};
    LinkedList_t *descriptions = nullptr;   // char* texts: the default description, then the server's
    int32_t descriptionPool = 0;            // holds those texts; the controller owns it
    uint32_t mcOverride = 0;                // every object goes to the class of menu entry mcIndex
    uint16_t mcIndex = 0;
    LinkedList_t *mcMenu = nullptr;         // char* menu texts, the controller's; null without a menu
    uint32_t descriptionQuery = 0;          // the server lists earlier descriptions
};
