// A small test client of the stand-in server: starts it on a fresh store, speaks verbs with
// its own byte layouts (not the server's codec, not the product's session), runs `ctl`.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tcli {

using Bytes = std::vector<uint8_t>;

// A server process on port 0 over a store in a temporary directory that the destructor
// removes. restart() keeps the store.
class ServerProcess {
public:
    explicit ServerProcess(bool verbLog = true);
    ~ServerProcess();
    ServerProcess(const ServerProcess &) = delete;
    ServerProcess &operator=(const ServerProcess &) = delete;

    bool start();
    // SIGTERM and wait; returns the exit status (-1 when it had to be killed).
    int stop();
    bool restart() { return stop() == 0 && start(); }
    // SIGKILL, as a crash would end it (also reaps a server that died by itself).
    void kill9();
    bool running() const { return pid_ > 0; }
    int port() const { return port_; }
    const std::string &storeDir() const { return store_; }
    const std::string &tempDir() const { return tmp_; }
    std::string verbLogText() const;
    std::string serverLogText() const;

    struct CtlResult {
        int status;
        std::string out;
    };
    CtlResult ctl(const std::vector<std::string> &args) const;

private:
    std::string tmp_, store_;
    bool verbLog_;
    int pid_ = -1;
    int port_ = 0;
};

// A received verb, kept in its wire form.
struct Verb {
    uint32_t code = 0;
    Bytes wire;
    size_t header = 4;
    // Field readers at offsets of the short layout (extended verbs shift by 8); out of
    // range reads return 0 / empty.
    uint8_t u8(size_t off) const;
    uint16_t u16(size_t off) const;
    uint32_t u32(size_t off) const;
    uint64_t u64(size_t off) const;
    Bytes item(size_t pairAt, size_t dataStart) const;
    std::string text(size_t pairAt, size_t dataStart) const;
};

class Client {
public:
    Client() = default;
    ~Client();
    Client(const Client &) = delete;
    Client &operator=(const Client &) = delete;

    bool connect(int port);
    bool sendRaw(const Bytes &b);
    bool send(const Bytes &verb) { return sendRaw(verb); }
    // One whole verb, or false on end of file, error or time-out (-1: the client's own).
    bool recv(Verb &v, int timeoutMs = -1);
    // Exactly n raw bytes (for answers the tests expect to be malformed).
    bool readBytes(Bytes &out, size_t n, int timeoutMs = -1);
    // True when the server closed the connection within the time (nothing else arrives).
    bool closedByServer(int timeoutMs = -1);
    void close();
    // The time-out of the calls above when they are given none (5 s at first): a test that
    // loads the server on purpose waits longer rather than failing a slow answer.
    void setTimeout(int ms) { timeoutMs_ = ms; }

private:
    bool readFull(uint8_t *p, size_t n, int timeoutMs);
    int fd_ = -1;
    int timeoutMs_ = 5000;
};

// Builders with the layouts written out offset by offset.
Bytes header(uint32_t code, size_t length);  // 4-byte short header
Bytes identify();
Bytes ping();
Bytes signOff();
Bytes beginTxn();
Bytes beginTxnEnhanced(uint64_t value);
Bytes endTxn(uint8_t vote, uint8_t reason);
Bytes confirm();
// Client map bits 0, 1, 3-9 unless given.
Bytes signOn(const std::string &node, uint8_t sessionType = 4, uint8_t kind = 2,
             const std::string &owner = "", const Bytes &clientMap = {});
Bytes signOnEnhanced();
Bytes signOnAuth(const Bytes &data);
Bytes signOnAsAdmin(const std::string &name, const Bytes &password);
Bytes optQry();
Bytes psQry(const std::string &name);
Bytes fsAdd(const std::string &name, const std::string &type, const Bytes &info,
            uint8_t delimiter, uint64_t occupancy, uint64_t capacity);
// Only the fields given travel; the rest are written as zero.
Bytes fsUpd(uint32_t fsId, uint16_t action, const std::string &name, const std::string &type,
            const Bytes &info, uint8_t delimiter, uint64_t occupancy, uint64_t capacity);
Bytes fsDel(uint32_t fsId, uint8_t kind);
Bytes fsQry(const std::string &node, const std::string &pattern);
Bytes verUpd(const Bytes &current, const Bytes &next);
Bytes openReg(const std::string &password, const std::string &contact);
Bytes eventLog(uint16_t msgNum, uint8_t severity, const std::string &inserts,
               const std::string &text);

// DES as the client does it, through the shared cipher object.
Bytes passwordKey(const std::string &password);  // upper-cased first
Bytes encipher(const Bytes &key, Bytes data);
Bytes decipher(const Bytes &key, Bytes data);
Bytes randomKey();

// Identify, SignOn (+ SignOnEnhanced when the server has map bit 6) and, when the server
// asks for it, the challenge exchange; stops at the first unexpected answer.
struct SignOnOutcome {
    bool ok = false;            // signed on: AuthResult 1 (or a registration session)
    Verb identifyResp;
    bool gotEResp = false;
    Verb signOnEResp;
    Verb signOnResp;
    uint8_t result = 255;       // SignOnResp byte 8
    uint8_t authByte = 255;     // SignOnResp byte 15
    bool echoOk = false;        // the server echoed our challenge
    uint8_t authResult = 0;     // AuthResult byte 11
    Bytes lastAccess;           // AuthResult bytes 4-10: the node's previous access
    Bytes sessionKey = Bytes(8, 0);
    std::string failure;
};
SignOnOutcome signOnNode(Client &c, const std::string &node, const std::string &password,
                         uint8_t sessionType = 4, uint8_t kind = 2,
                         const std::string &owner = "", const Bytes &clientMap = {});

// Sends BeginTxn, one verb and a commit vote; returns the server's EndTxn (vote, reason),
// or (0, 0) when it did not come.
std::pair<uint8_t, uint8_t> singleUpdate(Client &c, const Bytes &verb);

// FSQryResp answers up to the closing EndTxn.
struct FileSpaceAnswer {
    std::string name;
    uint32_t fsId = 0;
    std::string type;
    Bytes info;
    uint8_t delimiter = 0;
    Bytes backupStart, backupEnd;  // 7-byte dates
    uint64_t occupancy = 0, capacity = 0;
};
struct QueryEnd {
    bool ok = false;  // an EndTxn closed the answer
    uint8_t vote = 0, reason = 0;
};
QueryEnd queryFileSpaces(Client &c, const std::string &node, const std::string &pattern,
                         std::vector<FileSpaceAnswer> &out);

// ---- objects ----

// Patterns as they travel: '*' becomes 0x18, '?' 0x19.
std::string wild(const std::string &pattern);
// A 97-byte attribute block of the client's own form (version 6, origin 1, format 12):
// 20 portable bytes and 77 dependent ones, the latter filled from `seed`.
Bytes attribBlock(uint64_t size, uint16_t objType, uint32_t seed);

// An object's names as they travel: hl ends with the delimiter, ll follows it.
struct ObjName {
    uint32_t fsId = 0;
    uint8_t type = 1;
    std::string hl;
    std::string ll;
};
Bytes backIns(const ObjName &n, uint32_t classId, uint32_t copyGroup, const std::string &owner,
              const Bytes &attr, uint64_t size, uint8_t flag = 1);
Bytes archIns(const ObjName &n, uint32_t classId, uint32_t copyGroup, const std::string &owner,
              const std::string &description, const Bytes &attr, uint64_t size,
              uint8_t flag = 1);
Bytes dataVerb(const Bytes &payload);      // short header, code 7
Bytes extendedData(const Bytes &payload);  // extended header, code 256
Bytes backDel(const ObjName &n, uint32_t copyGroup);
// The owner and the block travel only when given.
Bytes backUpd(const ObjName &n, uint32_t copyGroup, uint16_t action, const std::string *owner,
              const Bytes *attr);
Bytes backRebind(const ObjName &n, uint32_t copyGroup, uint32_t newClass);
Bytes archDel(uint64_t id);
// Dates are 7 bytes; an empty one travels as minus infinity (low bounds, point in time)
// or plus infinity (high bounds). Patterns are given with '*' and '?'.
Bytes backQry(const std::string &node, uint32_t fsId, uint8_t type, const std::string &hl,
              const std::string &ll, const std::string &owner, uint8_t state,
              const Bytes &pointInTime = {});
Bytes backActiveQry(uint32_t fsId, uint8_t type);
Bytes archQry(const std::string &node, uint32_t fsId, uint8_t type, const std::string &hl,
              const std::string &ll, const std::string &owner, const std::string &description,
              const Bytes &insLow = {}, const Bytes &insHigh = {});
Bytes archDescQry(const std::string &node, const std::string &description,
                  const std::string &owner);
Bytes objRtrv(const std::vector<uint64_t> &ids, uint8_t copyType, uint8_t flag = 1);
Bytes authDef(uint8_t kind, const std::string &node, const std::string &user, uint32_t fsId,
              const std::string &hl, const std::string &ll);
Bytes authDel(uint32_t ruleId);
Bytes authQry();
Bytes noQueryRestore(const std::string &node, uint32_t fsId, const std::string &owner,
                     const std::string &hl, const std::string &ll);
Bytes vbRestoreQry(const std::string &node, const std::string &owner);
Bytes cancelRestore(uint32_t restartId);
Bytes confirmResp(uint8_t answer);
// The local time as a wire date, `offset` seconds from now.
Bytes wireDate(long offset = 0);

// One object answer (14, 89, 97, 13 or 195), read by its own layout.
struct ObjectAnswer {
    uint32_t code = 0;
    uint32_t fsId = 0;
    uint8_t type = 0;
    std::string hl, ll;
    uint32_t copyGroup = 0, classId = 0;
    std::string owner;
    uint64_t size = 0;
    uint32_t words[5] = {0, 0, 0, 0, 0};
    uint8_t mediaClass = 0, state = 0, flag = 0;
    Bytes inserted, second;  // 7-byte dates
    Bytes attr;              // from its offset to the end of the verb
    std::string description;
    uint64_t id() const { return static_cast<uint64_t>(words[3]) << 32 | words[4]; }
};
// Sends BeginTxn and the query, reads the answers up to the closing EndTxn; any other
// verb stops it with ok false.
QueryEnd queryObjects(Client &c, const Bytes &query, std::vector<ObjectAnswer> &out);
// The answers of an object query sent before, up to the EndTxn that closes them.
QueryEnd readObjectAnswers(Client &c, std::vector<ObjectAnswer> &out);

// One object of a retrieve stream: BeginObjData, its data verbs, EndObjData.
struct Retrieved {
    uint64_t id = 0;
    Bytes data;
    uint8_t status = 255;
    size_t dataVerbs = 0;
    size_t largestPayload = 0;
    bool sawShort = false, sawExtended = false;
};
QueryEnd retrieve(Client &c, const std::vector<uint64_t> &ids, uint8_t copyType,
                  std::vector<Retrieved> &out);

// BeginTxn, the insert, its payload in data verbs of `chunk` bytes (extended ones when
// asked), the commit vote; returns the server's EndTxn (vote, reason), (0, 0) when none.
std::pair<uint8_t, uint8_t> storeObject(Client &c, const Bytes &insert, const Bytes &payload,
                                        size_t chunk = 32764, bool extended = false);

std::string hex(const Bytes &b);

}  // namespace tcli
