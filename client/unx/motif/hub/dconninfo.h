// DConnectionInfo: the facts of the connection to the server, and DPreferencesError: where an option file is wrong.
#pragma once
#include "client/unx/motif/shared/dbasewin.h"
#include "client/unx/motif/hub/dlogin.h"

struct loginStruct_t;
class MotifLabel;

class DConnectionInfo : public DDialog {
public:
    explicit DConnectionInfo(MotifComponent *parent);
    // The server's facts; the node and owner (an empty owner shows as "root"); the node and owner
    // worked for (the chosen ones when set, else the own node and "root").
    void ciSetFields(const loginStruct_t *block);
    static void okCb(Widget w, XtPointer data, XtPointer call);
    MotifLabel *values[10] = {};
    int done = 0;
};

// Shows the connection facts, modal, until OK; 0.
int DoConnectionInfo(loginStruct_t *block);

class DPreferencesError : public DModalWindow {
public:
    explicit DPreferencesError(MotifComponent *parent);
    void ciSetTextFields(const char *fileName, const char *text1, const char *text2, const char *message,
                         const char *lineNumber);
    // Modal until OK.
    static void ciDoPreferencesError(const char *fileName, const char *text1, const char *text2, const char *message,
                                     const char *lineNumber, MotifComponent *parent);
    MotifLabel *values[5] = {};
};
