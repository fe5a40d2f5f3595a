// One client conversation: framing, the sign-on state machine, the verb table and the
// client's transactions.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/commitsync.h"
#include "server/datafile.h"
#include "server/framing.h"
#include "server/objverbs.h"
#include "server/pack.h"
#include "server/srvlog.h"
#include "server/store.h"
#include "server/transport.h"
#include "server/verbs.h"

namespace srv {

// What the server says about itself in IdentifyResp.
struct ServerIdentity {
    std::string name = "HVKSERV";
    std::string type = "HVKSERV-LINUX";
    uint16_t level[4] = {3, 1, 0, 0};
};

// Abort reasons of the server's EndTxn. Where the client has a return code for the same
// cause the reason has its number, so the client's report names the cause.
enum Reason : uint8_t {
    kReasonNone = 0,
    kReasonNoMatch = 2,          // a query matched nothing, or the object is not there
    kReasonClientAbort = 3,      // the client's own abort vote
    kReasonMountNeeded = 9,      // the object's volume is not mounted and the retrieve may not wait
    kReasonNoSpace = 11,         // the store's disk is full
    kReasonDataUnavailable = 14, // the object's data cannot be read
    kReasonExists = 19,          // a file space or node of that name exists already
    kReasonDeleteRefused = 27,   // the node may not delete that kind of data
    kReasonSelfRule = 28,        // an access rule that names the granting node itself
    kReasonNoRestart = 37,       // the server cannot restart (or run) that restore
    kReasonBadValue = 109,       // a field out of its range
    kReasonBadPassword = 113,    // a password or contact text of the wrong length
    kReasonServerError = 131,    // the catalogue could not be written
    kReasonProtocol = 136,       // a verb unknown here, malformed, or out of place
    kReasonAuth = 137,           // the current password does not match
    kReasonNotAuthorised = 175,  // this session may not do that
};

// Verbs after which the client waits for an answer stream closed by EndTxn.
bool isQueryVerb(uint32_t code);

// How long a client may stay quiet before a read snapshot kept for its next query is let go
// (a kept snapshot holds back the catalogue's log from starting over).
constexpr int kIdleReleaseMs = 50;

class AdminAnswer;

class Session {
public:
    Session(Store &store, Transport &t, const ServerIdentity &id, VerbLog *log,
            int64_t number, std::string peer);
    // Serves until SignOff, end of file or a protocol violation; what a transaction left
    // open is rolled back. The caller closes the transport.
    void run();
    int64_t number() const { return number_; }

    using Handler = void (Session::*)(const Verb &);
    // A restartable restore as the stream of a restore without query keeps it (sessnqr.cpp).
    struct NqrRun;

private:
    enum class State { start, awaitEnhanced, awaitAuth1, awaitAuth2, signedOn, refused, drain };

    // An insert whose data verbs are still arriving: its data goes into the session's pack
    // (or, announced large, a file of its own) as it comes; the work is added when the next
    // verb shows the object complete.
    struct PendingObject {
        bool archive = false;
        BackInsVerb back;
        ArchInsVerb arch;
        bool started = false;  // a data verb came
        bool inPack = false;
        uint64_t packOffset = 0;
        std::unique_ptr<DataFileWriter> writer;
    };

    // A client transaction: its work is collected and applied at a commit vote as one
    // catalogue transaction, so an abort or a dropped connection leaves nothing behind.
    struct Txn {
        bool open = false;
        uint8_t failReason = 0;  // non-zero: the transaction can only abort
        std::string failWhy;
        std::vector<std::function<uint8_t(Store &)>> work;
        std::vector<std::string> newDataFiles;  // removed again unless the commit names them
        std::vector<std::unique_ptr<DataFileWriter>> ownFiles;  // synced at the commit
        std::unique_ptr<PendingObject> pending;
        bool objectVerbs = false;  // an insert, expiry, update, rebind or archive delete
        std::vector<std::string> insertNames;  // high plus low level of each insert
    };

    // What this session may read of a node's objects of one kind (11 backup, 10 archive):
    // its own node's, limited to its owner unless it works for all owners, and whatever
    // the node's access rules grant to this node and owner.
    struct Grant {
        std::string node;
        bool own = false;
        bool allOwners = false;
        std::vector<AccessRuleRecord> rules;
        bool any() const { return own || !rules.empty(); }
    };

    // One handler per verb code, filled in one place.
    static const std::array<Handler, 257> &verbTable();

    bool readVerb(Verb &v);
    void send(Bytes verb);
    // The same for a verb in a buffer of the caller's (large data verbs, not copied).
    void sendView(const uint8_t *verb, size_t n);
    bool clientTakes(uint32_t code, size_t n);
    void dispatch(const Verb &v);
    void endSession(const std::string &why);
    void protocolError(const Verb &v, const std::string &why);

    // Transactions.
    void failTxn(uint8_t reason, const std::string &why);
    void addWork(const Verb &v, std::function<uint8_t(Store &)> work);
    void answerQueryEnd(uint8_t vote, uint8_t reason);
    void discardTxn();
    // Removes what a transaction that will not commit wrote: its files, its pack tail.
    void dropTxnData(Txn &t);
    // Makes the transaction's data durable and commits its work with the pack's row in one
    // catalogue transaction; the abort reason, or 0.
    uint8_t commitTxn(Txn &t);
    // The pack new objects go into, started when there is none or the last one is full.
    PackWriter &currentPack();
    // At the end of the session: the pack is written no more (or removed, when no commit
    // named it).
    void closePack();
    bool requireTxnFor(const Verb &v);

    // Handlers (the verb table).
    void onIdentify(const Verb &v);
    void onSignOn(const Verb &v);
    void onSignOnEnhanced(const Verb &v);
    void onSignOnAuth(const Verb &v);
    void onSignOnAsAdmin(const Verb &v);
    void onPing(const Verb &v);
    void onSignOff(const Verb &v);
    void onBeginTxn(const Verb &v);
    void onEndTxn(const Verb &v);
    void onConfirm(const Verb &v);
    void onOptQry(const Verb &v);
    void onPSQry(const Verb &v);
    void onEventLog(const Verb &v);
    void onFSAdd(const Verb &v);
    void onFSUpd(const Verb &v);
    void onFSDel(const Verb &v);
    void onFSQry(const Verb &v);
    void onVerUpd(const Verb &v);
    void onOpenReg(const Verb &v);
    // Objects (sessobj.cpp).
    void onBackIns(const Verb &v);
    void onArchIns(const Verb &v);
    void onData(const Verb &v);
    void onBackDel(const Verb &v);
    void onBackUpd(const Verb &v);
    void onBackRebind(const Verb &v);
    void onArchDel(const Verb &v);
    void finishPending();
    // Queries, retrieve and restore (sessquery.cpp).
    void onBackQry(const Verb &v);
    void onBackActiveQry(const Verb &v);
    void onArchQry(const Verb &v);
    void onArchDescQry(const Verb &v);
    void onObjRtrv(const Verb &v);
    void onObjRtrvPartial(const Verb &v);
    // The objects of a retrieve, in the order asked; partial: ranges of their content.
    void retrieve(const std::vector<RtrvRange> &ranges, uint8_t copyType, uint8_t flag,
                  bool partial);
    bool sendObjectData(uint64_t id, const StoredData &d, uint8_t &status);
    // A range of an object's content in PartialObjData verbs; status 131 when its stored
    // payload does not decode.
    bool sendObjectRange(uint64_t id, const StoredData &d, const RtrvRange &range,
                         uint8_t &status);
    // Before each data verb of a retrieve answer: the rtrv-confirm Confirm when it is due.
    // False when the session ended.
    bool confirmIfDue();
    // An object's stored data as Data verbs; cutAfterFirst ends the session after the first
    // one (a test knob). False when the session ended.
    bool sendDataVerbs(uint64_t id, const StoredData &d, uint8_t &status, bool cutAfterFirst);
    // Looks for knob changes another connection made: at every verb that opens an exchange,
    // and at most four times a second inside data and answer streams.
    void watchKnobs(bool now);
    // Restore without query and restartable restores (sessnqr.cpp).
    void onNqrRestore(const Verb &v);
    void onNqrRestoreQry(const Verb &v);
    void onNqrCancelRestore(const Verb &v);
    bool nqrAwait(uint32_t code, Verb &answer);
    bool nqrSendObject(const BackupVersionRecord &r, const std::string &className,
                       bool dropInside);
    // Access rules and the right to read (sessauth.cpp).
    void onAuthDef(const Verb &v);
    void onAuthDel(const Verb &v);
    void onAuthQry(const Verb &v);
    Grant grantFor(const std::string &node, uint8_t kind);
    bool mayRead(const Grant &g, const std::string &owner, const ObjectKey &k) const;
    // The node a query names: its own when the item is empty.
    std::string targetNode(const std::string &item) const;
    // Schedules (sesssched.cpp).
    void onCSQryPending(const Verb &v);
    void onCSStartOp(const Verb &v);
    void onCSResults(const Verb &v);
    void onCSQrySchedules(const Verb &v);
    // Administrator commands and the console and mount streams (sessadmin.cpp).
    void onAdmCmd(const Verb &v);
    bool adminCommandSession() const;
    void adminStreams();
    void adminApplyPending();
    void sendAdminAnswer(const std::function<void(AdminAnswer &)> &fill);

    void onUnsupportedQuery(const Verb &v);
    void onUnsupportedRestore(const Verb &v);
    void onUnsupportedUpdate(const Verb &v);
    void onStrayAnswer(const Verb &v);

    // Which sessions may use a verb: node sessions (types 4, 5), sessions that may change
    // their password (node types 3-5, administrators), registration sessions (type 2).
    enum : unsigned { kForNode = 1, kForPassword = 2, kForRegistration = 4 };
    bool gate(const Verb &v, unsigned allowed);

    void answerSignOn();
    void finishSignOn(bool ok, const char *how);
    bool nodeSession() const;
    bool adminSession() const;

    Store &store_;
    Transport &t_;
    ServerIdentity id_;
    VerbLog *log_;
    int64_t number_;
    std::string peer_;
    State state_ = State::start;
    bool ended_ = false;
    FuncMap serverMap_{};
    bool mapFixed_ = false;
    bool largeBuffers_ = false;
    uint64_t verbCount_ = 0;
    // The rtrv-chunk and rtrv-confirm settings of the retrieve answer being sent (0: none),
    // and its data verbs so far.
    size_t rtrvChunk_ = 0;
    uint64_t rtrvConfirm_ = 0;
    uint64_t rtrvDataVerbs_ = 0;
    // When the catalogue was last asked whether it changed (milliseconds).
    int64_t knobsLookedAt_ = 0;
    // A BeginTxn left its look for knob changes to the next verb.
    bool knobLookDue_ = false;
    // The session's pack and its row (0 until a commit named it).
    std::unique_ptr<PackWriter> pack_;
    std::shared_ptr<int64_t> packId_ = std::make_shared<int64_t>(0);
    // Syncs each commit's data beside its catalogue work; one thread for all of them.
    SyncWorker syncWorker_;
    // Packs kept open for restores.
    PackReader packReader_;
    // Where the data verbs of a restore are read into and sent from.
    Bytes dataVerb_;
    std::optional<uint64_t> dropAfter_;
    std::optional<uint64_t> dropInObjTxn_;
    uint64_t objTxnCount_ = 0;
    // drop-in-inventory: the connection goes after this many backup query answers.
    std::optional<uint64_t> dropInInventory_;
    uint64_t inventorySent_ = 0;

    // Sign-on facts.
    SignOnVerb signOn_;
    SignOnEnhancedVerb enhanced_;
    std::string node_;  // upper-cased name of the node or administrator
    std::optional<NodeRecord> record_;
    bool authOn_ = false;
    bool authenticated_ = false;
    Bytes sessionKey_ = Bytes(8, 0);
    Bytes serverChallenge_;

    Txn txn_;
    // Catalogue changes of administrator commands sent without the commit flag, applied by
    // COMMIT (or the next command with the flag) and dropped by ROLLBACK or the session's end.
    std::vector<std::function<void(Store &)>> adminPending_;
    // What those changes do to nodes: true registered, false removed.
    std::map<std::string, bool> adminPendingNodes_;
};

}  // namespace srv
