// The transaction, send and query information of a session block, and the internal steps of the send and query calls.
#pragma once
#include "common/ut/hvrc.h"
#include "api/apiint.h"
#include "common/ut/dates.h"
#include "common/ut/hvtypes.h"

struct Sess_o;
struct fileSpec_t;
struct ConfirmSettings;
struct odWriter_t;
struct mcEntry_t;

// Object kinds of a send.
enum { API_KIND_BACKFILE = 1, API_KIND_BACKDIR = 2, API_KIND_ARCHFILE = 6, API_KIND_ARCHDIR = 29 };
// Compression modes: none, or LZW (the value is also the stream's compression byte).
enum { API_COMPRESS_NONE = 0, API_COMPRESS_LZW = 2 };

// Stream header of an object's data: version 2, block type 2 (main data), length unknown.
enum { API_STREAM_HDR_LEN = 10 };
// Data bytes of one Data verb by form.
enum : uint32 { API_SHORT_ROOM = 32764, API_EXT_ROOM = 1048564 };

struct ApiTxnInfo {
    uint16 objsEnded;                  // objects completed with hvkEndSendObj
    char *destination;                 // storage destination of the first file, null until set
    uint32 commTimeout;
    ConfirmSettings *confirm;
};

struct ApiObjState {
    int16 kind;
    fileSpec_t *spec;                  // only during hvkSendObj
    uint8 objType;
    ApiObjAttr attr;                   // the caller's pointers in it are not kept past the call
    uint32 lastCount;
    uint32 taken;                      // bytes of the caller's buffer the last call took
    char *descr;                       // archive only
    uint16 compressMode;
    uint16 mountWait;                  // 1 or 2
};

struct ApiSendInfo {
    uint8 *attrBlock;                  // the insert's attribute block and object information
    uint16 attrLen;
    ApiObjState *obj;
    odWriter_t *writer;                // the object's data, made by its first data call
};

struct ApiQueryInfo {
    uint32 queryType;
    void *saveArea;                    // active-backup query: ApiActiveSave; class query: its own
    uint32 answerEnded;                // the closing EndTxn was read, or receiving failed
    ApiObjName *savedName;
    uint64 lastActiveId;
    fileSpec_t *spec;                  // of the running archive or backup query
};

struct ApiActiveSave {
    char fs[HVK_FS_SIZE];
    uint8 objType;
};

// Query type 4: the management classes of the session's policy set (sends nothing).
int16 BeginQueryMC(ApiQueryInfo *qi, Sess_o *sess, ApiMCQry *record);
int16 GetNextMC(ApiQueryInfo *qi, Sess_o *sess, DataBlk *block);
void apiFreeMCSave(void *save);
// Query type 3: the node's file spaces.
int16 beginQueryFS(ApiSessBlock *blk, const ApiFSQry *record);
// One ApiFSQryResp into the block's buffer: 0 with its size in *size, or the reader's result.
int16 getNextFS(ApiSessBlock *blk, DataBlk *block, uint32 *size, hvBool_t *ended);
// The file-space information header the library puts before what a caller registers.
enum { API_FSINFO_HDR_LEN = 12, API_FSINFO_BUF = 512 };
extern const uint8 apiFsInfoHeader[API_FSINFO_HDR_LEN];
// One FSQryResp: name (1025 bytes), type (33), information (infoSize bytes, its length in
// *infoLen), dates (may be null), occupancy and capacity. 0; 121 at the end of the answer; the
// server's reason when it aborted (2: nothing matched); 136 an unexpected verb or fields that
// leave the verb or do not fit; the receive's failure. *ended as the other readers'.
int16 apicuGetFSQryResp(Sess_o *sess, char *name, uint32 *fsID, char *type, uint8 *info,
                        uint32 infoSize, uint16 *infoLen, nfDate *backStart, nfDate *backEnd,
                        uint64 *occupancy, uint64 *capacity, hvBool_t *ended);

// Release of what a transaction, an object and a query hold (each takes null).
void apiEndTxn(ApiSessBlock *blk);
void apiFreeSendInfo(ApiSessBlock *blk);
void apiFreeQueryInfo(ApiSessBlock *blk);
// The query's save area, whichever query type made it.
void apiFreeSaveArea(ApiQueryInfo *qi);

// The send path.
struct clientOptions;
// The checks of a send's name, attributes, archive data and send type: 0 or the first code.
int16 ParmSyntaxCheck(const ApiObjName *name, const ApiObjAttr *attr,
                      const ApiSndArchiveData *archive, uint8 sendType,
                      const clientOptions *opts);
int16 apiSendObj(Anchor *anchor, DataBlk *data);
int16 apiSendData(Sess_o *sess, int16 compressionMode, uint32 *taken, DataBlk *data,
                  Anchor *anchor);
// Stream bytes from source into target: 0, or 121 when the source is used up. The header is
// written at the front of the first target and marked written by the caller once it is sent.
int16 ApiObjRead(const uint8 *source, uint32 n, uint8 *target, uint32 room, uint32 *produced,
                 uint32 *consumed, hvBool_t headerDone);
void ApiAttribToNet(uint8 *block, uint16 objInfoLength, uint32 sizeHigh, uint32 sizeLow,
                    uint16 *length);
// Data bytes of one Data verb for the session's verb form.
uint32 apiDataRoom(Sess_o *sess, uint32 *headerLen);

// The query-answer readers' targets.
struct ApiQryObjInfo {
    uint16 length;
    uint8 *buffer;                     // 256 bytes
    uint64 sizeEstimate;
};
struct ApiQryObjRec {
    uint64 objId;
    uint8 objState;
    nfDate insDate;
    nfDate expDate;
    uint8 objType;
    uint32 restoreOrder[5];            // most significant first
};
struct ApiQryServerAttr {
    uint32 mcId;
    uint32 cgId;
    mcEntry_t *mc;
    nfDate date;
    uint8 mediaClass;
    char owner[HVK_NAME_SIZE];
    uint64 sizeEstimate;
};

// One answer record: 0; 121 at the end of the answer; the server's reason when it aborted;
// 122 an attribute block of another form; 136 an unexpected verb or fields that leave the verb
// or do not fit the targets (path 1025, name 257, description 256 bytes); or the receive's
// failure. *ended is set when the answer is over (its EndTxn read, or receiving failed).
int16 apicuGetArchQryResp(Sess_o *sess, uint32 *fsID, char *path, char *name,
                          ApiQryObjInfo *objInfo, ApiQryObjRec *objRec, char *description,
                          ApiQryServerAttr *attr, hvBool_t *ended);
int16 apicuGetBackQryResp(Sess_o *sess, uint32 *fsID, char *path, char *name,
                          ApiQryObjInfo *objInfo, ApiQryObjRec *objRec, ApiQryServerAttr *attr,
                          hvBool_t *ended);
// An attribute block of avail bytes: 0 or 122 (136 when its information leaves it or is longer
// than 256 bytes).
int16 ApiNetToAttrib(ApiQryObjInfo *objInfo, const uint8 *block, uint32 avail);
// The server's "/dir/" + "file" as "/dir" + "/file": the delimiter moves only when the path is
// not empty and ends with it and the name follows it in the verb. 0, or 136 when a result does
// not fit (path pathSize, name nameSize bytes with the NUL).
int16 apiSlashHack(const uint8 *hl, uint32 hlOff, uint32 hlLen, const uint8 *ll, uint32 llOff,
                uint32 llLen, char *path, size_t pathSize, char *name, size_t nameSize);
