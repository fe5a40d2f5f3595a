// Option loaders of every communication method: option values into blocks, fields by index.
#include "common/com/commopts.h"
#include <cstddef>
#include <cstring>
#include "common/opt/optobj.h"

// Moves option values into the option block of a communication object. For each method, one
// routine fills a block from the client's options, another copies a whole block into an object,
// and a pair sets or gets a single field by index. The indexed pair works through constant tables
// giving each field's offset, width and kind, so the two templates serve all the methods. The
// caller must use the routines of the method the block was filled for, because the shapes share
// the same bytes.
static const char trSrcFile[] = "commopts.cpp";

namespace {

// The kind matters only when setting: a word moves 4 bytes, a text stops at its NUL and is padded,
// and bytes are copied at full width whatever they contain.
enum FieldKind { FIELD_WORD, FIELD_TEXT, FIELD_BYTES };

// One field reachable by index: where it lies in the block, how wide it is, how it is moved.
struct FieldDesc {
    // Counted from the start of the method's structure, which is also the start of
    // commInfo::bytes, since all members of a union begin at the same address.
    size_t offset;
    size_t width;
    FieldKind kind;
};

#define WORD_FIELD(type, member) { offsetof(type, member), sizeof(uint32), FIELD_WORD }
// The null pointer is never followed: sizeof only looks at the member's type. The width therefore
// follows the array when its size changes.
#define TEXT_FIELD(type, member) { offsetof(type, member), sizeof(((type *)nullptr)->member), FIELD_TEXT }
#define BYTES_FIELD(type, member) { offsetof(type, member), sizeof(((type *)nullptr)->member), FIELD_BYTES }

// A field's position here is the index callers pass, so the order must stay as it is. It differs
// from the structure: buffSize is index 5 and name index 6, although name lies earlier in the
// block.
const FieldDesc tcpFields[] = {
    WORD_FIELD(commTcpInfo_t, serverPort), WORD_FIELD(commTcpInfo_t, clientPort),
    WORD_FIELD(commTcpInfo_t, windowSize), WORD_FIELD(commTcpInfo_t, debug),
    WORD_FIELD(commTcpInfo_t, noDelay), WORD_FIELD(commTcpInfo_t, buffSize),
    TEXT_FIELD(commTcpInfo_t, name), TEXT_FIELD(commTcpInfo_t, serverAddress),
    TEXT_FIELD(commTcpInfo_t, clientAddress),
};
const FieldDesc cpicFields[] = {
    TEXT_FIELD(commCpicInfo_t, symbolicDestination), TEXT_FIELD(commCpicInfo_t, partnerLuName),
    TEXT_FIELD(commCpicInfo_t, tpName), TEXT_FIELD(commCpicInfo_t, modeName),
    WORD_FIELD(commCpicInfo_t, buffSize),
};
// The two socket bytes are separate fields, indexes 4 and 5, each 1 byte wide.
const FieldDesc ipxFields[] = {
    TEXT_FIELD(commIpxInfo_t, socketText), TEXT_FIELD(commIpxInfo_t, serverAddress),
    BYTES_FIELD(commIpxInfo_t, network), BYTES_FIELD(commIpxInfo_t, node),
    BYTES_FIELD(commIpxInfo_t, socket1), BYTES_FIELD(commIpxInfo_t, socket2),
    WORD_FIELD(commIpxInfo_t, buffSize),
};
const FieldDesc nbFields[] = {
    TEXT_FIELD(commNbInfo_t, name), TEXT_FIELD(commNbInfo_t, serverName),
    WORD_FIELD(commNbInfo_t, buffSize), WORD_FIELD(commNbInfo_t, timeout),
    WORD_FIELD(commNbInfo_t, lanAdapter),
};
const FieldDesc npFields[] = { TEXT_FIELD(commNpInfo_t, pipeName) };
const FieldDesc shmFields[] = { TEXT_FIELD(commShmInfo_t, queueName), WORD_FIELD(commShmInfo_t, port) };

// N is deduced from the table, so the bound follows its length. The index is tested before the
// table is read, and a refused call changes nothing.
template <size_t N>
int setField(commObj *obj, const FieldDesc (&fields)[N], uint8 index, const void *value)
{
    commInfo *info = commGetCommInfo(obj);
    if (index >= N || info == nullptr || value == nullptr)
        return 0;
    const FieldDesc &f = fields[index];
    uint8 *dst = info->bytes + f.offset;
    switch (f.kind) {
    case FIELD_WORD:
        // memcpy puts no alignment demand on the caller's value, which must supply 4 bytes.
        memcpy(dst, value, sizeof(uint32));
        break;
    case FIELD_TEXT: {
        // A caller's text may be shorter than the field: never read past its NUL.
        size_t n = strnlen(static_cast<const char *>(value), f.width);
        // For the 8-byte name, "abc" copies 3 bytes and clears the other 5, so nothing of a longer
        // earlier text remains. A text of 8 or more characters fills the field and leaves no NUL.
        memcpy(dst, value, n);
        memset(dst + n, 0, f.width - n);
        break;
    }
    case FIELD_BYTES:
        // No length comes with the value, so the caller must supply the full width, 6 bytes for
        // node.
        memcpy(dst, value, f.width);
        break;
    }
    return 1;
}

// Copies the field's full width whatever its kind, so out needs that much room: 65 bytes for a
// TCP/IP address. A text that fills its field arrives without a NUL.
template <size_t N>
int getField(commObj *obj, const FieldDesc (&fields)[N], uint8 index, void *out)
{
    commInfo *info = commGetCommInfo(obj);
    if (index >= N || info == nullptr || out == nullptr)
        return 0;
    memcpy(out, info->bytes + fields[index].offset, fields[index].width);
    return 1;
}

// A fixed text of the option values into a block field, cut to the field and NUL-padded.
template <size_t D, size_t S>
void copyText(char (&dst)[D], const char (&src)[S])
{
    // Bounded by both arrays: with D 8 and S 65 at most 8 bytes are taken, and with a shorter
    // source the scan stops at its end even without a NUL.
    size_t n = strnlen(src, D < S ? D : S);
    memcpy(dst, src, n);
    memset(dst + n, 0, D - n);
}

// The object's own block, unless it is the block being copied.
commInfo *targetBlock(commObj *obj, const commInfo *block)
{
    commInfo *info = commGetCommInfo(obj);
    // Null tells the block loaders to do nothing, be it for a missing block on either side or for
    // a copy onto itself.
    if (info == nullptr || block == nullptr || info == block)
        return nullptr;
    return info;
}

} // namespace

// Writes straight into the block without checking either pointer; setCommInfo makes those checks
// before it calls a loader.
void TcpLoadOptions(commInfo *block, const clientOptions *o)
{
    commTcpInfo_t &t = block->tcp;
    t.serverPort = (uint32)o->tcpport;
    t.clientPort = (uint32)o->tcpclientport;
    copyText(t.clientAddress, o->tcpclientaddress);
    copyText(t.name, o->icssname);
    copyText(t.serverAddress, o->tcpserveraddress);
    t.windowSize = (uint32)o->tcpwindowsize;
    t.buffSize = o->tcpbuffsize;
    t.debug = (uint32)o->tcpdebug;
    t.noDelay = (uint32)o->tcpnodelay;
}

// The TCP/IP shape fills all 164 bytes, so this replaces the whole option block.
void TcpLoadCommObjOptions(commObj *obj, const commInfo *block)
{
    if (commInfo *info = targetBlock(obj, block))
        info->tcp = block->tcp;
}

int TcpSetCommObjOption(commObj *obj, uint8 index, const void *value)
{
    return setField(obj, tcpFields, index, value);
}

int TcpGetCommObjOption(commObj *obj, uint8 index, void *out)
{
    return getField(obj, tcpFields, index, out);
}

void CpicLoadOptions(commInfo *block, const clientOptions *o)
{
    commCpicInfo_t &c = block->cpic;
    copyText(c.symbolicDestination, o->symbolicdestination);
    copyText(c.partnerLuName, o->partnerluname);
    copyText(c.tpName, o->tpname);
    copyText(c.modeName, o->cpicmodename);
    c.buffSize = (uint32)o->cpicbuffersize;
}

// Only the bytes of this shape are replaced; the rest of the 164 keep whatever they held.
void CpicLoadCommObjOptions(commObj *obj, const commInfo *block)
{
    if (commInfo *info = targetBlock(obj, block))
        info->cpic = block->cpic;
}

int CpicSetCommObjOption(commObj *obj, uint8 index, const void *value)
{
    return setField(obj, cpicFields, index, value);
}

int CpicGetCommObjOption(commObj *obj, uint8 index, void *out)
{
    return getField(obj, cpicFields, index, out);
}

void IpxLoadOptions(commInfo *block, const clientOptions *o)
{
    commIpxInfo_t &x = block->ipx;
    copyText(x.socketText, o->ipxsocketText);
    copyText(x.serverAddress, o->ipxserveraddress);
    // Network and node are binary, so they are copied whole. copyText would stop at the first zero
    // byte and turn 00 00 00 01 into four zeros.
    memcpy(x.network, o->ipxNetwork, sizeof(x.network));
    memcpy(x.node, o->ipxNode, sizeof(x.node));
    // Stored one by one, matching the single-byte fields of the index table.
    x.socket1 = o->ipxSocket[0];
    x.socket2 = o->ipxSocket[1];
    x.buffSize = o->ipxbuffersize;
}

void IpxLoadCommObjOptions(commObj *obj, const commInfo *block)
{
    if (commInfo *info = targetBlock(obj, block))
        info->ipx = block->ipx;
}

int IpxSetCommObjOption(commObj *obj, uint8 index, const void *value)
{
    return setField(obj, ipxFields, index, value);
}

int IpxGetCommObjOption(commObj *obj, uint8 index, void *out)
{
    return getField(obj, ipxFields, index, out);
}

void NbLoadOptions(commInfo *block, const clientOptions *o)
{
    commNbInfo_t &n = block->nb;
    // Both names are 17 bytes wide, so a name of up to 16 characters keeps its NUL.
    copyText(n.name, o->netbiosname);
    copyText(n.serverName, o->netbiosservername);
    n.buffSize = (uint32)o->netbiosbuffersize;
    n.timeout = (uint32)o->netbiostimeout;
    n.lanAdapter = (uint32)o->lanadapter;
}

void NbLoadCommObjOptions(commObj *obj, const commInfo *block)
{
    if (commInfo *info = targetBlock(obj, block))
        info->nb = block->nb;
}

int NbSetCommObjOption(commObj *obj, uint8 index, const void *value)
{
    return setField(obj, nbFields, index, value);
}

int NbGetCommObjOption(commObj *obj, uint8 index, void *out)
{
    return getField(obj, nbFields, index, out);
}

void NpLoadOptions(commInfo *block, const clientOptions *o)
{
    // A pipe name of 64 or more characters fills the field without a NUL, so readers must limit
    // themselves to its width.
    copyText(block->np.pipeName, o->namedpipename);
}

void NpLoadCommObjOptions(commObj *obj, const commInfo *block)
{
    if (commInfo *info = targetBlock(obj, block))
        info->np = block->np;
}

// The table has one entry, so any index but 0 gives 0.
int NpSetCommObjOption(commObj *obj, uint8 index, const void *value)
{
    return setField(obj, npFields, index, value);
}

int NpGetCommObjOption(commObj *obj, uint8 index, void *out)
{
    return getField(obj, npFields, index, out);
}

void ShmLoadOptions(commInfo *block, const clientOptions *o)
{
    // The queue name is cut to 32 bytes and padded, so a shorter name leaves no remains of an
    // earlier one.
    copyText(block->shm.queueName, o->shmqueuename);
    block->shm.port = (uint32)o->shmport;
}

void ShmLoadCommObjOptions(commObj *obj, const commInfo *block)
{
    if (commInfo *info = targetBlock(obj, block))
        info->shm = block->shm;
}

// Index 0 takes a text and index 1 a 4-byte word; the caller's value must match, since its type is
// not passed along.
int ShmSetCommObjOption(commObj *obj, uint8 index, const void *value)
{
    return setField(obj, shmFields, index, value);
}

int ShmGetCommObjOption(commObj *obj, uint8 index, void *out)
{
    return getField(obj, shmFields, index, out);
}
