// The restore information of a session block and the steps that hand an object's stream bytes to the caller's buffer.
#pragma once
#include "common/ut/hvrc.h"
#include "api/apiint.h"
#include "common/ut/hvtypes.h"
#include "common/ba/odread.h"

struct Sess_o;

// The stream's only version, and the size of a block header: type byte and u64 length.
enum { API_STREAM_VERSION = 2, API_BLOCK_HDR_LEN = 9 };

struct ApiGetInfo {
    // Per object (InitGetInfo resets these).
    uint16 hadData;
    uint16 objEnded;                   // its end (or a failure) was returned
    uint8 endStatus;                   // the EndObjData's status
    uint32 inDataBlock;
    uint32 streamHdrRead;
    uint8 blockHdr[API_BLOCK_HDR_LEN];
    uint16 hdrGathered;
    uint64 remaining;                  // bytes left in the open data block
    uint16 unbounded;                  // the open block runs to the object's end
    uint16 streamVersion;
    // The object's data verbs, plain or expanded, into block; what did not fit waits in it.
    odReader_t *reader;
    DataBlk *block;                    // the caller's buffer of the call in progress
    // Per stream.
    uint32 txnOpen;                    // 1 until the stream's EndTxn was read
    uint32 mountWait;
    uint32 numIds;
    uint64 *ids;                       // the ids asked for, sorted
    uint8 *passed;                     // per sorted id: its BeginObjData went by
};

// Hands stream bytes to the caller: the version byte first, then per block its 9-byte header
// (gathered across calls) and at most that block's length of data. Each step copies min(bytes
// left, room, bytes left in the block). 0 with every byte taken; 2200 when the buffer is full
// and data bytes remain (*consumed tells how many were taken); 150 for a stream of another
// version.
int16 ApiWrite(ApiGetInfo *gi, const uint8 *bytes, uint32 length, DataBlk *block,
               uint32 *consumed);
// Delivers what the last call left behind: 0 when it is all out and reading may go on, 2200
// when the buffer filled first, 121 or the server's status when the object ended, or a failure.
// sess is used only by a pending expansion (null is fine for plain bytes).
int16 GetLeftOver(ApiGetInfo *gi, Sess_o *sess, DataBlk *block);
// One verb of the object's stream (Data, ExtendedData, PartialObjData or EndObjData) of length
// bytes with its header of headerSize: 0 when it is all taken, else as GetLeftOver; 131 for
// another code. sess is used to drain the stream when the object cannot be expanded (null:
// not drained).
int16 apiTakeVerb(ApiGetInfo *gi, Sess_o *sess, hvBool_t largeBuffers, const uint8 *verb,
                  uint32 code, uint32 headerSize, uint32 length, DataBlk *block);
// Resets the per-object fields (releasing the reader with its expander and buffer).
void InitGetInfo(ApiGetInfo *gi);
// Bytes of the last call wait to be delivered (GetLeftOver).
inline bool apiLeftOverWaits(const ApiGetInfo *gi)
{
    return gi->reader != nullptr && odReadWaiting(gi->reader);
}
// Releases the restore information of the session block (null allowed).
void apiFreeGetInfo(ApiSessBlock *blk);
