// DcgBaseController: the base of every controller; windows reach it through numeric inform codes.
#pragma once

// Codes are grouped by hundreds: 30xx application, 31xx hub, 32xx backup, 33xx refresh, 34xx
// archive, 35xx activity, 36xx restore-like functions and the status bar, 37xx highlight, 38xx
// access rules, 39xx failed objects, 40xx restartable restore, 41xx find.
class DcgBaseController {
public:
    virtual ~DcgBaseController() = default;
    // The base ignores every code.
    virtual int cgListenToInforms(unsigned short code, void *data)
    {
        (void)code;
        (void)data;
        return 0;
    }
};
