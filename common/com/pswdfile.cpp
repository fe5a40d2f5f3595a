// The session's stored-password file: the record's path, key and owner handed to the platform layer's file routines.
#include "common/com/pswdfile.h"
#include "common/com/pswdfi.h"
#include "common/com/sessobj.h"
#include "common/unx/psident.h"
#include "common/unx/pspswd.h"

// The record's path, or null.
static const char *pswdPath(Sess_o *sess, const pswdFI *record)
{
    return record == nullptr ? nullptr : static_cast<const char *>(sessAddrOf(sess, record->path));
}

// Each file step runs with the file owner's rights (a set-user-id process, the agent) and only
// that step: the switch does nothing where the process needs none.
RetCode psReadPswdFile(Sess_o *sess)
{
    pswdFI *record = sess->sessGetpswdFIp(sess);
    static const uint8 noKey[PS_PSWD_KEY_SIZE] = {};
    psExtPEnable();
    // Without a record there is no file: the reader answers 168 before it uses the key.
    RetCode rc = psPswdFileRead(pswdPath(sess, record), record != nullptr ? record->key : noKey,
                                sess->sessGetPasswordAddr(sess), SESS_PASSWORD_SIZE);
    psExtPDisable();
    return rc;
}

int psCheckPswdFile(Sess_o *sess)
{
    psExtPEnable();
    int rc = psPswdFileCheck(pswdPath(sess, sess->sessGetpswdFIp(sess)));
    psExtPDisable();
    return rc;
}

int psWritePswdFile(Sess_o *sess)
{
    pswdFI *record = sess->sessGetpswdFIp(sess);
    const char *path = pswdPath(sess, record);
    static const uint8 noKey[PS_PSWD_KEY_SIZE] = {};
    psPswdOwner_t owner = {};
    if (record != nullptr)
        owner = {record->setFileOwner, record->fileUid, record->fileGid};
    psExtPEnable();
    // Without a record there is no path: the writer answers -1 before it uses the key.
    int rc = psPswdFileWrite(path, record != nullptr ? record->key : noKey, sess->sessGetPasswordAddr(sess),
                             &owner);
    psExtPDisable();
    return rc;
}

void psDeletePasswordFile(Sess_o *sess)
{
    psExtPEnable();
    psPswdFileDelete(pswdPath(sess, sess->sessGetpswdFIp(sess)));
    psExtPDisable();
}

void psMailPswd(Sess_o *sess)
{
    pswdFI *record = sess->sessGetpswdFIp(sess);
    const char *program =
        record != nullptr ? static_cast<const char *>(sessAddrOf(sess, record->mailProg)) : nullptr;
    psPswdMailNotice(pswdPath(sess, record), program);
}
