// Sending one transaction item: the insert, expiry, update and rebind verbs, the object's data in Data verbs, link targets.
#pragma once
#include "common/ut/hvrc.h"
#include "common/ut/hvtypes.h"
#include "common/ba/txnlist.h"

struct Sess_o;
struct fileSpec_t;
struct fioHandle_t;
struct idObject;
struct ConfirmSettings;
struct Compression;

// Payload limits of one data verb (the header is 4 bytes short, 12 extended).
enum : uint32 {
    SEND_SHORT_PAYLOAD = 32764,        // a short Data verb of at most 32768 bytes
    // With large buffers agreed at sign-on both sides hold verbs of 1 MiB: the data goes in
    // ExtendedData verbs of that size, a sixteenth of the verbs, reads and sends of 64 KiB ones.
    SEND_EXT_PAYLOAD = 1048564,        // an ExtendedData verb of at most 1048576 bytes
    SEND_EXT_PAYLOAD_MAX = 1048564,    // the largest the SENDVERBSIZE test flag may ask for
    SEND_SHORT_READBUF = 32764,        // read buffer of the compressed path
    SEND_EXT_READBUF = 1048564,
    SEND_COMPRESS_BITS = 12,
    SEND_ANNOUNCE_ROUND = 1024,
    SEND_BIG_ESTIMATE_EXTRA = 102400,  // after the server found an object larger than announced
    SEND_LINK_BIG_EXTRA = 1024
};
// Copy group serializations the send acts on.
enum { SERIAL_STATIC = 1, SERIAL_SHARED_STATIC = 2 };
// Compression indicator, the first payload byte of an object's data.
enum { SEND_IND_PLAIN = 0, SEND_IND_LZW = 2 };

// The binding of an attribute record that a fresh read of the object must not lose.
typedef struct attrState_t {
    struct mcEntry_t *mcEntry;
    uint32 mcId;
    uint32 cgId;
    uint32 reserved1;
    uint32 attrFlags;                  // upper 24 bits, binding bits 5-7 and the sparse bit
} attrState_t;

void SaveAttrState(attrState_t *saved, const Attrib *attrib);
// Writes the saved state into a freshly read record; its attrFlags bits 1-4 stay.
void RestoreAttrState(Attrib *attrib, const attrState_t *saved);

// Sends one item inside the open server transaction: the item's result (also in item->rc is
// the caller's business). bytesSent is set to 0 first. 131 for a kind that has no verb.
RetCode sendIt(Transaction *txn, TxnBlock *item);

// An object with contents (or an attribute update): insert verb and data. Fills bytesSent and
// bytesRead. 152 the object vanished, 153 it changed while sent (item->attrib is the fresh
// record), 154 no memory for compression, 155 compression made it grow after data verbs were
// sent, 157/136 the server's answer to a Confirm, or the failure of a verb, the file or the
// notify callback's answer.
RetCode sdSendObj(Sess_o *sess, TxnBlock *item, txnNotify_t notifyFunc, void *cbData,
                  ConfirmSettings *confirmSettings, int compressAlways, idObject *idObj);

// The copy group's serialization (SERIAL_*, 0 for none) of an item of the kind with this record.
uint8 sdSerializationOf(const Attrib *attrib, int kind);
// Opens the object's data stream, sends it and compares the attributes afterwards.
RetCode SendFileData(Sess_o *sess, fileSpec_t *fileSpec, Attrib *attrib, uint8 compress,
                     int compressAlways, txnNotify_t notifyFunc, void *cbData, int follow,
                     uint64 estimate, uint64 *bytesRead, uint64 *bytesSent, int kind,
                     ConfirmSettings *confirmSettings);
// The stream as Data verbs built in verbBuffer (the session's). 155 from the compressed path:
// the data grew (with *bytesSent still 0 when nothing was sent).
RetCode CompressedFileSend(Sess_o *sess, fioHandle_t *stream, uint8 *verbBuffer, uint8 compress,
                           int compressAlways, txnNotify_t notifyFunc, void *cbData,
                           uint64 *bytesRead, uint64 *bytesSent, uint32 dataVerbSize,
                           ConfirmSettings *confirmSettings);
RetCode UncompressedFileSend(Sess_o *sess, fioHandle_t *stream, uint8 *verbBuffer,
                             txnNotify_t notifyFunc, void *cbData, uint64 *bytesSent,
                             uint32 dataVerbSize, ConfirmSettings *confirmSettings);
// Makes the compressor of the data path (cmNewCompression); tests install a failing one.
typedef Compression *(*sdNewCompression_t)();
extern sdNewCompression_t sdNewCompression;
// The payload size of object data verbs for this session.
uint32 sdDataVerbSize(Sess_o *sess);

// A link's whole target in one short Data verb (no indicator). 152 when the link cannot be
// read; RC_NAME_TOO_LONG (message 21722) for a target one verb cannot hold.
RetCode SendSymData(Sess_o *sess, const char *fileSpace, const char *path, const char *name,
                    txnNotify_t notifyFunc, void *cbData, uint64 *bytesSent);
// A mount point's target; this platform has none to give, so nothing is sent (0).
RetCode SendMntData(Sess_o *sess, const char *fileSpace, const char *path, const char *name,
                    txnNotify_t notifyFunc, void *cbData, uint64 *bytesSent, uint8 fsKind);
