/* api_rcmsg: the message text of each return code given, as libApiHV's hvkRCMsg gives it.
 * usage: api_rcmsg CODE...   (HVKI_DIR names the directory that holds en_US/hvkclientV3.cat) */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include "api/hvkapi.h"

int main(int argc, char **argv)
{
    int status = 0;
    int i;
    if (argc < 2) {
        fprintf(stderr, "usage: %s CODE...\n", argv[0]);
        return 2;
    }
    for (i = 1; i < argc; i++) {
        char msg[HVK_RC_MSG_SIZE];
        char *end;
        long code;
        int16_t rc;
        errno = 0;
        code = strtol(argv[i], &end, 10);
        if (errno != 0 || *end != '\0' || end == argv[i] || code < -32768 || code > 32767) {
            fprintf(stderr, "%s: not a return code: %s\n", argv[0], argv[i]);
            status = 2;
            continue;
        }
        /* No set-up is needed: the call sets the library up for itself when nothing is. */
        rc = hvkRCMsg(0, (int16_t)code, msg);
        if (rc != 0) {
            fprintf(stderr, "%s\n", msg);
            return 1;
        }
        printf("%s\n", msg);
    }
    return status;
}
