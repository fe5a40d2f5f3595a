// The new-password prompts the command-line programs share.
#include "client/comclc/clnewpw.h"
#include <cstdio>
#include <cstring>
#include "client/comclc/clhook.h"
#include "client/comclc/clterm.h"
#include "common/nls/nlmsg.h"
#include "common/ut/hvrc.h"
#include "common/ut/hvwipe.h"

// Asked again after a mismatch or an empty entry, but end of input on the terminal ends the
// asking.
uint32 GetNewPassword(char *password, uint16 size, unsigned promptMsg)
{
    for (;;) {
        nlfprintf(stderr, promptMsg);
        fflush(stderr);
        int first = clUtReadPassword(password, size);
        clHookCheckInterrupt();
        if (first != 0 || clcPasswordEof()) {
            hvWipe(password, size);
            return RC_NO_TERMINAL;
        }
        fputc('\n', stderr);
        char again[65];
        nlfprintf(stderr, 11346);
        fflush(stderr);
        int r = clUtReadPassword(again, sizeof(again));
        bool eof = clcPasswordEof();
        if (clHookInterrupted())
            hvWipe(again, sizeof(again));
        clHookCheckInterrupt();
        fputc('\n', stderr);
        if (r != 0 || eof) {
            // Nothing of a half-made password is left behind for the caller.
            hvWipe(again, sizeof(again));
            hvWipe(password, size);
            return RC_NO_TERMINAL;
        }
        bool same = strcmp(password, again) == 0;
        hvWipe(again, sizeof(again));
        if (!same)
            nlfprintf(stderr, 11311);
        else if (password[0] == '\0')
            nlfprintf(stderr, 1051);
        else
            return 0;
    }
}

uint32 DoNewPassword(const char *nodeName, char *current, char *fresh, uint16 size)
{
    uint32 rc = 0;
    if (current[0] == '\0')
        rc = clHookAskPassword(nodeName, current, 65);
    if (rc == 0 && fresh[0] == '\0')
        rc = GetNewPassword(fresh, size, 11345);
    return rc;
}
