// Row records the application's controllers build and the framework's list boxes draw.
#pragma once
#include <cstdint>
#include "common/ut/dates.h"

// One failed object of a backup, archive, restore or retrieve.
struct FailedObjInfo {
    uint32_t messageNumber = 0;   // message number of the failure
    char *messageText = nullptr;  // the catalogue text of that message
    char *objectName = nullptr;   // file space, high-level and low-level name joined
};

// One restartable restore session.
struct RestartSessionRow {
    uint32_t index = 0;
    char *firstText = nullptr;     // pointers into the session's restart entry
    uint32_t messageNumbers[3] = {};
    char *secondText = nullptr;
    char *thirdText = nullptr;
    nfDate date = {};              // the session's date, inline
};
