/* api_info: what a program sees of libApiHV: the library's version, the option values, a
 * session's facts, the class an object name binds to, an event for the server's log, a text
 * enciphered and deciphered again, and the end of the session.
 * usage: api_info [NODE] < password   (the first line of standard input is the password;
 *        HVKI_DIR names the directory with hvk.sys and en_US/hvkclientV3.cat) */
#include <stdio.h>
#include <string.h>
#include "api/hvkapi.h"
#include "samplelib.h"

/* A true result means that the call failed: main tests it directly to return, to skip a print or
   to set failed. */
static int report(const char *call, int16_t rc)
{
    return sampleReport(NULL, call, rc);
}

int main(int argc, char **argv)
{
    ApiVersion version;
    ApiOptStruct opts;
    ApiSessInfo info;
    ApiObjName name;
    ApiMcBindKey key;
    ApiLogEvent event;
    char password[HVK_PSWD_MAX + 2];
    char eventText[] = "api_info was here";
    const char secret[] = "a short text to keep";
    uint8_t desKey[HVK_DES_KEY_SIZE];
    uint8_t block[HVK_CRYPT_BLOCK_SIZE];
    char back[HVK_CRYPT_TEXT_SIZE];
    uint32_t handle = 0;
    int16_t rc;
    int failed = 0;

    hvkQueryApiVersion(&version);
    printf("libApiHV version %u.%u.%u\n", version.version, version.release, version.level);

    /* The option values are asked for before the password is read or a session exists; this call
       takes no handle. */
    memset(&opts, 0, sizeof(opts));
    if (report("hvkQueryCliOptions", hvkQueryCliOptions(&opts)))
        return 1;
    printf("options: server %s at %s, node %s, password access %s\n", opts.serverName,
           opts.serverAddress, opts.nodeName, opts.passwordAccess ? "generate" : "prompt");

    if (!sampleReadLine(stdin, password, sizeof(password))) {
        fprintf(stderr, "api_info: no password on standard input\n");
        return 1;
    }
    /* Without a NODE argument a NULL goes in its place. The session number comes back in handle,
       which the session calls below pass on. */
    rc = hvkInit(&handle, &version, argc > 1 ? argv[1] : NULL, NULL, password, "api_info",
                 NULL, NULL);
    /* This stands before the test of rc so that the early return passes it too. */
    memset(password, 0, sizeof(password));
    if (report("hvkInit", rc))
        return 1;

    memset(&info, 0, sizeof(info));
    info.version = HVK_SESSINFO_VERSION;
    /* From here on a failed call only sets failed and the run goes on, so the later parts are
       still shown and the session is still ended at the bottom. */
    if (!report("hvkQuerySessInfo", hvkQuerySessInfo(handle, &info))) {
        printf("session: node %s on %s (%s %u.%u.%u.%u), server date %04u-%02u-%02u\n",
               info.nodeName, info.serverName, info.serverDescr, info.serverVer, info.serverRel,
               info.serverLev, info.serverSubLev, info.serverDate.year, info.serverDate.month,
               info.serverDate.day);
        printf("policy: domain %s, set %s, default class %s\n", info.domainName,
               info.policySetName, info.dfltMCName);
    } else {
        failed = 1;
    }

    /* Each part carries its own leading slash, so printing the three in a row gives
       "/demo/docs/readme.txt". Nothing is sent under this name; it is only bound to a class. */
    memset(&name, 0, sizeof(name));
    strcpy(name.fs, "/demo");
    strcpy(name.hl, "/docs");
    strcpy(name.ll, "/readme.txt");
    name.objType = HVK_OBJ_FILE;
    memset(&key, 0, sizeof(key));
    key.version = HVK_MCBINDKEY_VERSION;
    if (!report("hvkBindMC", hvkBindMC(handle, &name, HVK_SEND_BACKUP, &key)))
        printf("binding: %s%s%s binds to class %s (backup copy group %s)\n", name.fs, name.hl,
               name.ll, key.mcName, key.backupCopyGroupExists ? key.backupCopyGroupName : "none");
    else
        failed = 1;

    event.message = eventText;
    event.logType = HVK_LOG_SERVER;
    if (!report("hvkLogEvent", hvkLogEvent(handle, &event)))
        printf("event: \"%s\" sent to the server's event log\n", eventText);
    else
        failed = 1;

    /* These three calls take a key and buffers but no handle. The text goes from secret into block
       and back into back under one key, and since no return value is looked at here, the strcmp
       below is the only test of the round trip. */
    hvkCreateDesKeyEx(desKey, "api_info key text");
    hvkEncryptEx(desKey, secret, block);
    hvkDecryptEx(desKey, block, back);
    printf("encipherment: \"%s\" comes back as \"%s\"\n", secret, back);
    if (strcmp(secret, back) != 0)
        failed = 1;

    /* Ending the session is itself one of the things shown, so its result counts towards the exit
       status. */
    if (report("hvkTerminate", hvkTerminate(handle)))
        failed = 1;
    else
        printf("session ended\n");
    return failed;
}
