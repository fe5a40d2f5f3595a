/* The API sample programs' shared helpers: a failed call's message and the password line. */
#include "samplelib.h"
#include <string.h>

int sampleReport(const char *program, const char *call, int16_t rc)
{
    char msg[HVK_RC_MSG_SIZE];
    if (rc == 0)
        return 0;
    hvkRCMsg(0, rc, msg);
    if (program != NULL)
        fprintf(stderr, "%s: %s: %s\n", program, call, msg);
    else
        fprintf(stderr, "%s: %s\n", call, msg);
    return 1;
}

int sampleReadLine(FILE *f, char *buf, size_t size)
{
    size_t n;
    if (fgets(buf, (int)size, f) == NULL)
        return 0;
    /* fgets keeps the line end, so the trailing CR and LF are cut here: "abc\r\n" shrinks from 5
       characters to 3. A blank line ends with n at 0 and returns 0, just as the end of the stream
       does. */
    n = strlen(buf);
    while (n > 0 && (buf[n - 1] == '\n' || buf[n - 1] == '\r'))
        buf[--n] = '\0';
    return n > 0;
}

int sampleReadPassword(const char *file, char *buf, size_t size)
{
    FILE *f = fopen(file, "r");
    int ok;
    if (f == NULL)
        return 0;
    ok = sampleReadLine(f, buf, size);
    fclose(f);
    return ok;
}

int sampleObjName(ApiObjName *name, const char *const names[3], uint8_t type)
{
    /* Cleared before the length checks, so a refused name is left all zero rather than half
       filled. */
    memset(name, 0, sizeof(*name));
    /* The >= keeps room for the terminator that strcpy writes. */
    if (strlen(names[0]) >= sizeof(name->fs) || strlen(names[1]) >= sizeof(name->hl) ||
        strlen(names[2]) >= sizeof(name->ll))
        return 0;
    strcpy(name->fs, names[0]);
    strcpy(name->hl, names[1]);
    strcpy(name->ll, names[2]);
    name->objType = type;
    return 1;
}
