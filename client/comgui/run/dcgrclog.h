// DcgRCLog: the client event the server keeps for the outcome message of a backup, archive, restore or retrieve.
#pragma once
#include "common/ut/hvtypes.h"

struct Sess_o;

// How the event is formed: its text names the object, or (the unexpected-error event) the code.
enum DcgRCLogForm { RCLOG_LOCAL = 0, RCLOG_SHORT = 1, RCLOG_FULL = 2, RCLOG_FLAGBYTE = 3 };

struct DcgRCLogPlan {
    unsigned event = 0;      // the event number; the message itself for RCLOG_LOCAL
    DcgRCLogForm form = RCLOG_LOCAL;
    uint8 flags = 0;         // cuLogEvent's output bits
    int byte = 0;            // the flag's low byte, passed with RCLOG_FLAGBYTE; -1 when none
};

class DcgRCLog {
public:
    // Logs the event of msg through cuLogEvent: to the server when it asks for such events and
    // locally. text1..3 are the object's file space, path and name; flag is the run's return code;
    // cache also keeps the event for the session's later flush. An unmapped message is logged only
    // locally.
    static void cgLog(unsigned int msg, Sess_o *session, int flag, const char *text1, const char *text2,
                      const char *text3, hvBool_t cache);
    // What cgLog does for these arguments.
    static DcgRCLogPlan cgPlan(unsigned int msg, int flag, hvBool_t cache);
};
