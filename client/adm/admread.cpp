// The answer reader: the bytes of an administrator command's answer stream, across its verbs.
#include "client/adm/admread.h"
#include <cstring>
#include "client/adm/admresp.h"
#include "common/cu/cuadmcmd.h"

static RetCode sessionVerb(admReader_t *r, const uint8 **data, uint32 *length)
{
    uint8 *d = nullptr;
    RetCode rc = cuGetAdmCmdResp(r->sess, &d, length);
    *data = d;
    return rc;
}

void admReaderInit(admReader_t *r, Sess_o *sess)
{
    memset(r, 0, sizeof(*r));
    r->nextVerb = sessionVerb;
    r->onFailure = admReceiveFailed;
    r->sess = sess;
}

int GetResponseBytes(admReader_t *r, void *dst, uint32 count)
{
    uint8 *out = static_cast<uint8 *>(dst);
    while (count > 0) {
        if (r->left == 0) {
            const uint8 *data = nullptr;
            uint32 length = 0;
            RetCode rc = r->nextVerb(r, &data, &length);
            if (rc != 0) {
                r->broken = 1;
                r->pos = nullptr;
                return r->onFailure != nullptr ? r->onFailure(r, (int)rc) : (int)rc;
            }
            r->pos = data;
            r->left = length;
            continue;
        }
        uint32 n = count < r->left ? count : r->left;
        if (out != nullptr) {
            memcpy(out, r->pos, n);
            out += n;
        }
        r->pos += n;
        r->left -= n;
        count -= n;
    }
    return 0;
}
