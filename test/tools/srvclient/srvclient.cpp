// Test client of the stand-in server: process control, verbs written out by offset, DES.
#include "test/tools/srvclient/srvclient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "common/ut/descrypt.h"
#include "common/ut/deskeys.h"

[[maybe_unused]] static const char trSrcFile[] = "srvclient.cpp";

namespace tcli {

namespace {

void put16(Bytes &b, size_t at, uint16_t v)
{
    b[at] = static_cast<uint8_t>(v >> 8);
    b[at + 1] = static_cast<uint8_t>(v);
}

void put32(Bytes &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// A verb under construction: fixed part of `fixed` bytes, items appended behind it with
// their pairs counted from the data-area start.
struct Build {
    Build(uint32_t code, size_t fixed) : code(code), fixed(fixed), b(fixed, 0) {}
    void pair(size_t at, const void *p, size_t n)
    {
        put16(b, at, static_cast<uint16_t>(b.size() - fixed));
        put16(b, at + 2, static_cast<uint16_t>(n));
        const uint8_t *q = static_cast<const uint8_t *>(p);
        b.insert(b.end(), q, q + n);
    }
    void pair(size_t at, const std::string &s) { pair(at, s.data(), s.size()); }
    void pair(size_t at, const Bytes &x) { pair(at, x.data(), x.size()); }
    Bytes done()
    {
        put16(b, 0, static_cast<uint16_t>(b.size()));
        b[2] = static_cast<uint8_t>(code);
        b[3] = 0xA5;
        return b;
    }
    uint32_t code;
    size_t fixed;
    Bytes b;
};

std::string readFile(const std::string &p)
{
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string upper(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// ---- server process ----

ServerProcess::ServerProcess(bool verbLog) : verbLog_(verbLog)
{
    const char *base = getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/hvksrv-test-XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()))
        tmp_ = buf.data();
    store_ = tmp_ + "/store";
}

ServerProcess::~ServerProcess()
{
    stop();
    if (!tmp_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(tmp_, ec);
    }
}

bool ServerProcess::start()
{
    if (tmp_.empty() || pid_ > 0)
        return false;
    int out[2];
    if (pipe(out) != 0)
        return false;
    std::string log = tmp_ + "/server.log";
    std::string vlog = tmp_ + "/verbs.log";
    pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        dup2(out[1], 1);
        int e = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (e >= 0)
            dup2(e, 2);
        close(out[0]);
        std::vector<const char *> argv = {HVKSERV_PATH, "run", "--store", store_.c_str(),
                                          "--port", "0"};
        if (verbLog_) {
            argv.push_back("--verb-log");
            argv.push_back(vlog.c_str());
        }
        argv.push_back(nullptr);
        execv(HVKSERV_PATH, const_cast<char *const *>(argv.data()));
        _exit(127);
    }
    close(out[1]);
    pid_ = pid;
    // The first line of standard output names the port.
    std::string line;
    char c;
    struct pollfd p = {out[0], POLLIN, 0};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (poll(&p, 1, 100) <= 0)
            continue;
        ssize_t n = read(out[0], &c, 1);
        if (n <= 0)
            break;
        if (c == '\n')
            break;
        line += c;
    }
    close(out[0]);
    if (line.rfind("port ", 0) != 0) {
        stop();
        return false;
    }
    port_ = std::atoi(line.c_str() + 5);
    return port_ > 0;
}

int ServerProcess::stop()
{
    if (pid_ <= 0)
        return 0;
    kill(pid_, SIGTERM);
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int result = -1;
    while (true) {
        pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            result = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
    return result;
}

void ServerProcess::kill9()
{
    if (pid_ <= 0)
        return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

std::string ServerProcess::verbLogText() const { return readFile(tmp_ + "/verbs.log"); }
std::string ServerProcess::serverLogText() const { return readFile(tmp_ + "/server.log"); }

ServerProcess::CtlResult ServerProcess::ctl(const std::vector<std::string> &args) const
{
    int out[2];
    CtlResult r{-1, ""};
    if (pipe(out) != 0)
        return r;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        std::vector<const char *> argv = {HVKSERV_PATH, "ctl", "--store", store_.c_str()};
        for (const std::string &a : args)
            argv.push_back(a.c_str());
        argv.push_back(nullptr);
        execv(HVKSERV_PATH, const_cast<char *const *>(argv.data()));
        _exit(127);
    }
    close(out[1]);
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0)
        r.out.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// ---- received verbs ----

uint8_t Verb::u8(size_t off) const
{
    size_t at = off + header - 4;
    return at < wire.size() ? wire[at] : 0;
}

uint16_t Verb::u16(size_t off) const { return static_cast<uint16_t>(u8(off) << 8 | u8(off + 1)); }

uint32_t Verb::u32(size_t off) const
{
    return static_cast<uint32_t>(u16(off)) << 16 | u16(off + 2);
}

uint64_t Verb::u64(size_t off) const
{
    return static_cast<uint64_t>(u32(off)) << 32 | u32(off + 4);
}

Bytes Verb::item(size_t pairAt, size_t dataStart) const
{
    size_t off = u16(pairAt), len = u16(pairAt + 2);
    size_t at = dataStart + header - 4 + off;
    if (at > wire.size() || len > wire.size() - at)
        return {};
    return Bytes(wire.begin() + static_cast<long>(at), wire.begin() + static_cast<long>(at + len));
}

std::string Verb::text(size_t pairAt, size_t dataStart) const
{
    Bytes b = item(pairAt, dataStart);
    return std::string(b.begin(), b.end());
}

// ---- client socket ----

Client::~Client() { close(); }

bool Client::connect(int port)
{
    close();
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return false;
    struct sockaddr_in sa;
    memset(&sa, 0, sizeof sa);
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<struct sockaddr *>(&sa), sizeof sa) != 0) {
        close();
        return false;
    }
    int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return true;
}

bool Client::sendRaw(const Bytes &b)
{
    size_t done = 0;
    while (done < b.size()) {
        if (fd_ < 0)
            return false;
        ssize_t n = ::send(fd_, b.data() + done, b.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool Client::readFull(uint8_t *p, size_t n, int timeoutMs)
{
    size_t done = 0;
    if (timeoutMs < 0)
        timeoutMs = timeoutMs_;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (done < n) {
        if (fd_ < 0)
            return false;
        int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        deadline - std::chrono::steady_clock::now())
                                        .count());
        if (left <= 0)
            return false;
        struct pollfd pf = {fd_, POLLIN, 0};
        if (poll(&pf, 1, left) <= 0)
            continue;
        ssize_t r = ::recv(fd_, p + done, n - done, 0);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        done += static_cast<size_t>(r);
    }
    return true;
}

bool Client::recv(Verb &v, int timeoutMs)
{
    uint8_t h[12];
    if (!readFull(h, 4, timeoutMs) || h[3] != 0xA5)
        return false;
    size_t len, hdr = 4;
    if (h[2] == 8) {
        if (!readFull(h + 4, 8, timeoutMs))
            return false;
        hdr = 12;
        v.code = static_cast<uint32_t>(h[4]) << 24 | h[5] << 16 | h[6] << 8 | h[7];
        len = static_cast<size_t>(h[8]) << 24 | h[9] << 16 | h[10] << 8 | h[11];
    } else {
        v.code = h[2];
        len = static_cast<size_t>(h[0] << 8 | h[1]);
    }
    // A test client has no business taking what a real client could not.
    if (len < hdr || len > 1048584)
        return false;
    v.header = hdr;
    v.wire.assign(h, h + hdr);
    v.wire.resize(len);
    return len == hdr || readFull(v.wire.data() + hdr, len - hdr, timeoutMs);
}

bool Client::readBytes(Bytes &out, size_t n, int timeoutMs)
{
    out.assign(n, 0);
    return readFull(out.data(), n, timeoutMs);
}

bool Client::closedByServer(int timeoutMs)
{
    uint8_t b;
    if (timeoutMs < 0)
        timeoutMs = timeoutMs_;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (fd_ >= 0 && std::chrono::steady_clock::now() < deadline) {
        struct pollfd pf = {fd_, POLLIN, 0};
        if (poll(&pf, 1, 50) <= 0)
            continue;
        ssize_t r = ::recv(fd_, &b, 1, 0);
        if (r == 0 || (r < 0 && errno != EINTR))
            return true;
        if (r > 0)
            return false;
    }
    return false;
}

void Client::close()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

// ---- builders ----

Bytes header(uint32_t code, size_t length)
{
    Bytes b(4);
    put16(b, 0, static_cast<uint16_t>(length));
    b[2] = static_cast<uint8_t>(code);
    b[3] = 0xA5;
    return b;
}

Bytes identify() { return header(29, 4); }
Bytes ping() { return header(24, 4); }
Bytes signOff() { return header(20, 4); }
Bytes beginTxn() { return header(18, 4); }
Bytes confirm() { return header(9, 4); }

Bytes beginTxnEnhanced(uint64_t value)
{
    Build b(196, 20);
    put32(b.b, 4, static_cast<uint32_t>(value >> 32));
    put32(b.b, 8, static_cast<uint32_t>(value));
    return b.done();
}

Bytes endTxn(uint8_t vote, uint8_t reason)
{
    Build b(19, 6);
    b.b[4] = vote;
    b.b[5] = reason;
    return b.done();
}

Bytes signOn(const std::string &node, uint8_t sessionType, uint8_t kind,
             const std::string &owner, const Bytes &clientMap)
{
    Build b(26, 42);
    b.b[4] = kind == 1 ? 'g' : 'f';
    b.pair(5, std::string("OMBREL Tessaro"));
    b.b[9] = sessionType;
    b.b[10] = kind;
    b.pair(11, upper(node));
    b.pair(15, owner);
    b.b[19] = kind == 1 ? 1 : 0;
    b.pair(20, std::string("AMENG"));
    b.b[24] = '*';
    b.b[25] = '?';
    Bytes map = clientMap;
    if (map.empty()) {
        map.assign(16, 0);
        map[0] = 0xDF;  // bits 0, 1, 3, 4, 5, 6, 7
        map[1] = 0xC0;  // bits 8, 9
    }
    for (size_t i = 0; i < 16 && i < map.size(); i++)
        b.b[26 + i] = map[i];
    return b.done();
}

Bytes signOnEnhanced()
{
    Build b(27, 33);
    put16(b.b, 4, 3);
    put16(b.b, 6, 1);
    put16(b.b, 8, 0);
    put16(b.b, 10, 6);
    b.pair(12, std::string("OM-B 6.1"));
    b.b[16] = 1;
    return b.done();
}

Bytes signOnAuth(const Bytes &data)
{
    Build b(22, 8);
    b.pair(4, data);
    return b.done();
}

Bytes signOnAsAdmin(const std::string &name, const Bytes &password)
{
    Build b(39, 20);
    b.pair(4, upper(name));
    b.pair(8, password);
    return b.done();
}

Bytes optQry() { return Build(162, 16).done(); }

Bytes psQry(const std::string &name)
{
    Build b(160, 8);
    b.pair(4, upper(name));
    return b.done();
}

Bytes fsAdd(const std::string &name, const std::string &type, const Bytes &info,
            uint8_t delimiter, uint64_t occupancy, uint64_t capacity)
{
    Build b(176, 35);
    b.pair(4, name);
    b.pair(8, type);
    b.pair(12, info);
    b.b[16] = delimiter;
    put16(b.b, 17, 0);
    put32(b.b, 19, static_cast<uint32_t>(occupancy >> 32));
    put32(b.b, 23, static_cast<uint32_t>(occupancy));
    put32(b.b, 27, static_cast<uint32_t>(capacity >> 32));
    put32(b.b, 31, static_cast<uint32_t>(capacity));
    return b.done();
}

Bytes fsUpd(uint32_t fsId, uint16_t action, const std::string &name, const std::string &type,
            const Bytes &info, uint8_t delimiter, uint64_t occupancy, uint64_t capacity)
{
    Build b(177, 39);
    put32(b.b, 4, fsId);
    put16(b.b, 8, action);
    b.pair(10, name);
    b.pair(14, type);
    b.pair(18, info);
    b.b[22] = delimiter;
    put32(b.b, 23, static_cast<uint32_t>(occupancy >> 32));
    put32(b.b, 27, static_cast<uint32_t>(occupancy));
    put32(b.b, 31, static_cast<uint32_t>(capacity >> 32));
    put32(b.b, 35, static_cast<uint32_t>(capacity));
    return b.done();
}

Bytes fsDel(uint32_t fsId, uint8_t kind)
{
    Build b(178, 9);
    put32(b.b, 4, fsId);
    b.b[8] = kind;
    return b.done();
}

Bytes fsQry(const std::string &node, const std::string &pattern)
{
    Build b(179, 12);
    b.pair(4, upper(node));
    std::string p = pattern;
    for (char &c : p) {
        if (c == '*')
            c = 0x18;
        else if (c == '?')
            c = 0x19;
    }
    b.pair(8, p);
    return b.done();
}

Bytes verUpd(const Bytes &current, const Bytes &next)
{
    Build b(218, 12);
    b.pair(4, current);
    b.pair(8, next);
    return b.done();
}

Bytes openReg(const std::string &password, const std::string &contact)
{
    Build b(221, 12);
    b.pair(4, upper(password));
    b.pair(8, contact);
    return b.done();
}

Bytes eventLog(uint16_t msgNum, uint8_t severity, const std::string &inserts,
               const std::string &text)
{
    Build b(224, 30);
    put16(b.b, 4, msgNum);
    b.b[6] = severity;
    put16(b.b, 7, inserts.empty() ? 0 : 1);
    b.b[9] = 21;
    b.pair(10, inserts);
    b.pair(14, text);
    return b.done();
}

// ---- DES ----

// The client library's cipher object lives on its tracking heap, which is not thread-safe:
// tests that drive sessions from several threads take these helpers one at a time.
static std::mutex cipherMu;

Bytes passwordKey(const std::string &password)
{
    std::lock_guard<std::mutex> g(cipherMu);
    std::string up = upper(password);
    CryptObj *c = new_CryptObj();
    Bytes key(8, 0);
    c->desUtEncKey(c, up.data(), static_cast<uint32>(up.size()), key.data());
    delete_CryptObj(c);
    return key;
}

Bytes encipher(const Bytes &key, Bytes data)
{
    std::lock_guard<std::mutex> g(cipherMu);
    CryptObj *c = new_CryptObj();
    c->desCipherData(c, DES_ENCIPHER, key.data(), desFixedIV, data.data(),
                     static_cast<uint32>(data.size()));
    delete_CryptObj(c);
    return data;
}

Bytes decipher(const Bytes &key, Bytes data)
{
    std::lock_guard<std::mutex> g(cipherMu);
    CryptObj *c = new_CryptObj();
    c->desCipherData(c, DES_DECIPHER, key.data(), desFixedIV, data.data(),
                     static_cast<uint32>(data.size()));
    delete_CryptObj(c);
    return data;
}

Bytes randomKey()
{
    std::lock_guard<std::mutex> g(cipherMu);
    CryptObj *c = new_CryptObj();
    Bytes key(8, 0);
    c->desUtRandKey(c, key.data());
    delete_CryptObj(c);
    return key;
}

// ---- conversations ----

SignOnOutcome signOnNode(Client &c, const std::string &node, const std::string &password,
                         uint8_t sessionType, uint8_t kind, const std::string &owner,
                         const Bytes &clientMap)
{
    SignOnOutcome o;
    if (!c.send(identify()) || !c.recv(o.identifyResp) || o.identifyResp.code != 30) {
        o.failure = "no IdentifyResp";
        return o;
    }
    bool bit6 = (o.identifyResp.u8(29) & 0x02) != 0;  // map byte 0, bit 6
    // SignOn and SignOnEnhanced go out together, as the client's buffered output does.
    Bytes out = signOn(node, sessionType, kind, owner, clientMap);
    bool enhanced = kind == 2 && bit6;
    if (enhanced) {
        Bytes e = signOnEnhanced();
        out.insert(out.end(), e.begin(), e.end());
    }
    if (!c.send(out)) {
        o.failure = "send failed";
        return o;
    }
    if (enhanced) {
        if (!c.recv(o.signOnEResp) || o.signOnEResp.code != 31) {
            o.failure = "no SignOnEResp";
            return o;
        }
        o.gotEResp = true;
    }
    if (!c.recv(o.signOnResp) || o.signOnResp.code != 28) {
        o.failure = "no SignOnResp";
        return o;
    }
    o.result = o.signOnResp.u8(8);
    o.authByte = o.signOnResp.u8(15);
    if (o.result != 0 && o.result != 19) {
        o.failure = "refused";
        return o;
    }
    if (sessionType == 2) {
        o.ok = true;
        return o;
    }
    if (o.authByte == 1) {
        Bytes pk = passwordKey(password);
        Bytes sk = randomKey(), cc = randomKey();
        Bytes first = sk;
        first.insert(first.end(), cc.begin(), cc.end());
        c.send(signOnAuth(encipher(pk, first)));
        Verb answer;
        if (!c.recv(answer) || answer.code != 22) {
            o.failure = "no SignOnAuth answer";
            return o;
        }
        Bytes data = answer.item(4, 8);
        if (data.size() != 16) {
            o.failure = "SignOnAuth answer of " + std::to_string(data.size()) + " bytes";
            return o;
        }
        Bytes plain = decipher(sk, data);
        Bytes echo(plain.begin(), plain.begin() + 8), sc(plain.begin() + 8, plain.end());
        // Like the client: answer the server's challenge before judging the echo.
        c.send(signOnAuth(encipher(sk, sc)));
        o.echoOk = echo == cc;
        o.sessionKey = sk;
    } else if (o.authByte != 0) {
        o.failure = "authentication byte " + std::to_string(o.authByte);
        return o;
    }
    Verb ar;
    if (!c.recv(ar) || ar.code != 17) {
        o.failure = "no AuthResult";
        return o;
    }
    o.authResult = ar.u8(11);
    for (size_t i = 4; i < 11; i++)
        o.lastAccess.push_back(ar.u8(i));
    o.ok = o.authResult == 1 && (o.authByte == 0 || o.echoOk);
    if (!o.ok)
        o.failure = "authentication failed";
    return o;
}

std::pair<uint8_t, uint8_t> singleUpdate(Client &c, const Bytes &verb)
{
    Bytes out = beginTxn();
    out.insert(out.end(), verb.begin(), verb.end());
    Bytes e = endTxn(1, 0);
    out.insert(out.end(), e.begin(), e.end());
    Verb v;
    if (!c.send(out) || !c.recv(v) || v.code != 19)
        return {0, 0};
    return {v.u8(4), v.u8(5)};
}

QueryEnd queryFileSpaces(Client &c, const std::string &node, const std::string &pattern,
                         std::vector<FileSpaceAnswer> &out)
{
    QueryEnd end;
    out.clear();
    Bytes q = beginTxn();
    Bytes f = fsQry(node, pattern);
    q.insert(q.end(), f.begin(), f.end());
    if (!c.send(q))
        return end;
    Verb v;
    while (c.recv(v)) {
        if (v.code == 19) {
            end.ok = true;
            end.vote = v.u8(4);
            end.reason = v.u8(5);
            return end;
        }
        if (v.code != 180)
            return end;
        FileSpaceAnswer a;
        a.name = v.text(4, 53);
        a.fsId = v.u32(8);
        a.type = v.text(12, 53);
        a.info = v.item(16, 53);
        a.delimiter = v.u8(20);
        for (size_t i = 0; i < 7; i++) {
            a.backupStart.push_back(v.u8(23 + i));
            a.backupEnd.push_back(v.u8(30 + i));
        }
        a.occupancy = v.u64(37);
        a.capacity = v.u64(45);
        out.push_back(a);
    }
    return end;
}

// ---- objects ----

namespace {

void put64(Bytes &b, size_t at, uint64_t v)
{
    put32(b, at, static_cast<uint32_t>(v >> 32));
    put32(b, at + 4, static_cast<uint32_t>(v));
}

void putDate(Bytes &b, size_t at, const Bytes &d, bool plusInfinity)
{
    if (d.size() == 7) {
        std::copy(d.begin(), d.end(), b.begin() + static_cast<long>(at));
        return;
    }
    for (size_t i = 0; i < 7; i++)
        b[at + i] = 0;
    if (plusInfinity)
        put16(b, at, 65535);
}

void putName(Build &b, const ObjName &n)
{
    put32(b.b, 4, n.fsId);
    b.b[8] = n.type;
    b.pair(9, n.hl);
    b.pair(13, n.ll);
}

Bytes extended(uint32_t code, const Bytes &body)
{
    Bytes v(12, 0);
    v[2] = 8;
    v[3] = 0xA5;
    put32(v, 4, code);
    put32(v, 8, static_cast<uint32_t>(12 + body.size()));
    v.insert(v.end(), body.begin(), body.end());
    return v;
}

Bytes date7(const Verb &v, size_t at)
{
    Bytes d;
    for (size_t i = 0; i < 7; i++)
        d.push_back(v.u8(at + i));
    return d;
}

Bytes restOf(const Verb &v, size_t dataStart, size_t offsetAt)
{
    size_t at = dataStart + v.header - 4 + v.u16(offsetAt);
    if (at > v.wire.size())
        return {};
    return Bytes(v.wire.begin() + static_cast<long>(at), v.wire.end());
}

}  // namespace

std::string wild(const std::string &pattern)
{
    std::string p = pattern;
    for (char &c : p) {
        if (c == '*')
            c = 0x18;
        else if (c == '?')
            c = 0x19;
    }
    return p;
}

Bytes attribBlock(uint64_t size, uint16_t objType, uint32_t seed)
{
    Bytes b(97, 0);
    b[0] = 6;
    b[1] = 6;
    b[2] = 20;
    put16(b, 3, 77);
    b[5] = 12;  // this client's attribute format
    b[6] = 0;
    b[7] = 1;  // local attributes
    put64(b, 8, size);
    put16(b, 16, objType);
    b[20] = 2;  // dependent-part version
    for (size_t i = 21; i < 97; i++)
        b[i] = static_cast<uint8_t>(seed * 131 + i * 7);
    return b;
}

Bytes backIns(const ObjName &n, uint32_t classId, uint32_t copyGroup, const std::string &owner,
              const Bytes &attr, uint64_t size, uint8_t flag)
{
    Build b(141, 43);
    putName(b, n);
    put32(b.b, 17, copyGroup);
    put32(b.b, 21, classId);
    b.pair(25, owner);
    b.pair(29, attr);
    put64(b.b, 33, size);
    b.b[42] = flag;
    return b.done();
}

Bytes archIns(const ObjName &n, uint32_t classId, uint32_t copyGroup, const std::string &owner,
              const std::string &description, const Bytes &attr, uint64_t size, uint8_t flag)
{
    Build b(137, 47);
    putName(b, n);
    put32(b.b, 17, copyGroup);
    put32(b.b, 21, classId);
    b.pair(25, owner);
    b.pair(29, description);
    b.pair(33, attr);
    put64(b.b, 37, size);
    b.b[46] = flag;
    return b.done();
}

Bytes dataVerb(const Bytes &payload)
{
    Bytes v = header(7, 4 + payload.size());
    v.insert(v.end(), payload.begin(), payload.end());
    return v;
}

Bytes extendedData(const Bytes &payload) { return extended(256, payload); }

Bytes backDel(const ObjName &n, uint32_t copyGroup)
{
    Build b(140, 21);
    putName(b, n);
    put32(b.b, 17, copyGroup);
    return b.done();
}

Bytes backUpd(const ObjName &n, uint32_t copyGroup, uint16_t action, const std::string *owner,
              const Bytes *attr)
{
    Build b(145, 31);
    putName(b, n);
    put32(b.b, 17, copyGroup);
    put16(b.b, 21, action);
    if (owner)
        b.pair(23, *owner);
    else
        put16(b.b, 23, static_cast<uint16_t>(b.b.size() - 31));
    if (attr)
        b.pair(27, *attr);
    else
        put16(b.b, 27, static_cast<uint16_t>(b.b.size() - 31));
    return b.done();
}

Bytes backRebind(const ObjName &n, uint32_t copyGroup, uint32_t newClass)
{
    Build b(144, 25);
    putName(b, n);
    put32(b.b, 17, copyGroup);
    put32(b.b, 21, newClass);
    return b.done();
}

Bytes archDel(uint64_t id)
{
    Build b(136, 12);
    put64(b.b, 4, id);
    return b.done();
}

Bytes backQry(const std::string &node, uint32_t fsId, uint8_t type, const std::string &hl,
              const std::string &ll, const std::string &owner, uint8_t state,
              const Bytes &pointInTime)
{
    Build b(71, 43);
    b.pair(4, upper(node));
    put32(b.b, 8, fsId);
    b.b[12] = type;
    b.pair(13, wild(hl));
    b.pair(17, wild(ll));
    b.pair(29, wild(owner.empty() ? "*" : owner));
    b.b[33] = state;
    b.b[35] = 2;
    putDate(b.b, 36, pointInTime, false);
    return b.done();
}

Bytes backActiveQry(uint32_t fsId, uint8_t type)
{
    Build b(96, 9);
    put32(b.b, 4, fsId);
    b.b[8] = type;
    return b.done();
}

Bytes archQry(const std::string &node, uint32_t fsId, uint8_t type, const std::string &hl,
              const std::string &ll, const std::string &owner, const std::string &description,
              const Bytes &insLow, const Bytes &insHigh)
{
    Build b(70, 67);
    b.pair(4, upper(node));
    put32(b.b, 8, fsId);
    b.b[12] = type;
    b.pair(13, wild(hl));
    b.pair(17, wild(ll));
    b.pair(29, wild(owner.empty() ? "*" : owner));
    b.b[33] = 2;
    putDate(b.b, 34, insLow, false);
    putDate(b.b, 41, insHigh, true);
    putDate(b.b, 48, {}, false);
    putDate(b.b, 55, {}, true);
    b.pair(62, wild(description));
    return b.done();
}

Bytes archDescQry(const std::string &node, const std::string &description,
                  const std::string &owner)
{
    Build b(69, 46);
    b.pair(4, upper(node));
    b.pair(8, wild(description));
    b.pair(12, wild(owner.empty() ? "*" : owner));
    putDate(b.b, 16, {}, false);
    putDate(b.b, 23, {}, true);
    return b.done();
}

Bytes objRtrv(const std::vector<uint64_t> &ids, uint8_t copyType, uint8_t flag)
{
    Build b(72, 10);
    b.b[4] = copyType;
    b.b[5] = flag;
    Bytes list(8 * ids.size());
    for (size_t i = 0; i < ids.size(); i++)
        put64(list, 8 * i, ids[i]);
    b.pair(6, list);
    return b.done();
}

Bytes authDef(uint8_t kind, const std::string &node, const std::string &user, uint32_t fsId,
              const std::string &hl, const std::string &ll)
{
    Build b(193, 25);
    b.b[4] = kind;
    b.pair(5, wild(upper(node)));
    b.pair(9, wild(user));
    put32(b.b, 13, fsId);
    b.pair(17, wild(hl));
    b.pair(21, wild(ll));
    return b.done();
}

Bytes authDel(uint32_t ruleId)
{
    Build b(3, 8);
    put32(b.b, 4, ruleId);
    return b.done();
}

Bytes authQry() { return header(4, 4); }

Bytes noQueryRestore(const std::string &node, uint32_t fsId, const std::string &owner,
                     const std::string &hl, const std::string &ll)
{
    Build b(83, 58);
    b.pair(4, upper(node));
    put32(b.b, 8, fsId);
    b.b[12] = 5;
    b.pair(13, wild(owner.empty() ? "*" : owner));
    put16(b.b, 28, 1);
    put16(b.b, 30, static_cast<uint16_t>(b.b.size() - 58));
    std::string h = wild(hl), l = wild(ll);
    Bytes list(2);
    put16(list, 0, static_cast<uint16_t>(h.size()));
    list.insert(list.end(), h.begin(), h.end());
    list.push_back(0);
    list.push_back(0);
    put16(list, list.size() - 2, static_cast<uint16_t>(l.size()));
    list.insert(list.end(), l.begin(), l.end());
    b.b.insert(b.b.end(), list.begin(), list.end());
    b.b[32] = 2;
    b.pair(42, std::string("restore-info"));
    return b.done();
}

Bytes vbRestoreQry(const std::string &node, const std::string &owner)
{
    Build b(98, 20);
    b.pair(4, upper(node));
    b.pair(8, wild(owner.empty() ? "*" : owner));
    return b.done();
}

Bytes cancelRestore(uint32_t restartId)
{
    Build b(100, 26);
    put32(b.b, 4, restartId);
    return b.done();
}

Bytes confirmResp(uint8_t answer)
{
    Build b(10, 5);
    b.b[4] = answer;
    return b.done();
}

Bytes wireDate(long offset)
{
    time_t t = time(nullptr) + offset;
    struct tm tmv;
    localtime_r(&t, &tmv);
    Bytes d(7);
    put16(d, 0, static_cast<uint16_t>(tmv.tm_year + 1900));
    d[2] = static_cast<uint8_t>(tmv.tm_mon + 1);
    d[3] = static_cast<uint8_t>(tmv.tm_mday);
    d[4] = static_cast<uint8_t>(tmv.tm_hour);
    d[5] = static_cast<uint8_t>(tmv.tm_min);
    d[6] = static_cast<uint8_t>(tmv.tm_sec);
    return d;
}

QueryEnd queryObjects(Client &c, const Bytes &query, std::vector<ObjectAnswer> &out)
{
    out.clear();
    Bytes q = beginTxn();
    q.insert(q.end(), query.begin(), query.end());
    if (!c.send(q))
        return QueryEnd{};
    return readObjectAnswers(c, out);
}

QueryEnd readObjectAnswers(Client &c, std::vector<ObjectAnswer> &out)
{
    QueryEnd end;
    out.clear();
    Verb v;
    while (c.recv(v)) {
        if (v.code == 19) {
            end.ok = true;
            end.vote = v.u8(4);
            end.reason = v.u8(5);
            return end;
        }
        ObjectAnswer a;
        a.code = v.code;
        if (v.code == 97) {
            a.hl = v.text(4, 36);
            a.ll = v.text(8, 36);
            a.copyGroup = v.u32(12);
            a.classId = v.u32(16);
            a.owner = v.text(20, 36);
            a.inserted = date7(v, 24);
            a.flag = v.u8(31);
            a.attr = restOf(v, 36, 32);
            out.push_back(a);
            continue;
        }
        if (v.code != 14 && v.code != 89 && v.code != 13 && v.code != 195)
            return end;
        size_t data = v.code == 14 ? 66 : v.code == 89 ? 94 : v.code == 13 ? 69 : 97;
        a.fsId = v.u32(4);
        a.type = v.u8(8);
        a.hl = v.text(9, data);
        a.ll = v.text(13, data);
        a.copyGroup = v.u32(17);
        a.classId = v.u32(21);
        a.owner = v.text(25, data);
        a.size = v.u64(29);
        if (v.code == 14 || v.code == 13) {
            a.words[3] = v.u32(37);
            a.words[4] = v.u32(41);
            a.mediaClass = v.u8(45);
        } else {
            for (size_t i = 0; i < 5; i++)
                a.words[i] = v.u32(37 + 4 * i);
            a.mediaClass = v.u8(57);
        }
        switch (v.code) {
        case 14:
            a.state = v.u8(46);
            a.inserted = date7(v, 47);
            a.second = date7(v, 54);
            a.flag = v.u8(61);
            a.attr = restOf(v, data, 62);
            break;
        case 89:
            a.state = v.u8(58);
            a.inserted = date7(v, 59);
            a.second = date7(v, 66);
            a.flag = v.u8(73);
            a.attr = restOf(v, data, 74);
            break;
        case 13:
            a.inserted = date7(v, 46);
            a.second = date7(v, 53);
            a.description = v.text(60, data);
            a.flag = v.u8(64);
            a.attr = restOf(v, data, 65);
            break;
        default:
            a.inserted = date7(v, 58);
            a.second = date7(v, 65);
            a.description = v.text(72, data);
            a.flag = v.u8(76);
            a.attr = restOf(v, data, 77);
            break;
        }
        out.push_back(a);
    }
    return end;
}

QueryEnd retrieve(Client &c, const std::vector<uint64_t> &ids, uint8_t copyType,
                  std::vector<Retrieved> &out)
{
    QueryEnd end;
    out.clear();
    Bytes q = beginTxn();
    Bytes r = objRtrv(ids, copyType);
    q.insert(q.end(), r.begin(), r.end());
    if (!c.send(q))
        return end;
    Verb v;
    Retrieved *cur = nullptr;
    while (c.recv(v)) {
        switch (v.code) {
        case 19:
            end.ok = cur == nullptr;
            end.vote = v.u8(4);
            end.reason = v.u8(5);
            return end;
        case 80:
            if (cur)
                return end;
            out.emplace_back();
            cur = &out.back();
            cur->id = v.u64(4);
            break;
        case 7:
        case 256:
            if (!cur)
                return end;
            cur->data.insert(cur->data.end(), v.wire.begin() + static_cast<long>(v.header),
                             v.wire.end());
            cur->dataVerbs++;
            cur->largestPayload = std::max(cur->largestPayload, v.wire.size() - v.header);
            (v.code == 7 ? cur->sawShort : cur->sawExtended) = true;
            break;
        case 81:
            if (!cur || v.u64(4) != cur->id)
                return end;
            cur->status = v.u8(12);
            cur = nullptr;
            break;
        default:
            return end;
        }
    }
    return end;
}

std::pair<uint8_t, uint8_t> storeObject(Client &c, const Bytes &insert, const Bytes &payload,
                                        size_t chunk, bool extendedVerbs)
{
    Bytes out = beginTxn();
    out.insert(out.end(), insert.begin(), insert.end());
    for (size_t at = 0; at < payload.size(); at += chunk) {
        Bytes piece(payload.begin() + static_cast<long>(at),
                    payload.begin() + static_cast<long>(std::min(payload.size(), at + chunk)));
        Bytes d = extendedVerbs ? extendedData(piece) : dataVerb(piece);
        out.insert(out.end(), d.begin(), d.end());
    }
    Bytes e = endTxn(1, 0);
    out.insert(out.end(), e.begin(), e.end());
    Verb v;
    if (!c.send(out) || !c.recv(v, 20000) || v.code != 19)
        return {0, 0};
    return {v.u8(4), v.u8(5)};
}

std::string hex(const Bytes &b)
{
    static const char d[] = "0123456789abcdef";
    std::string s;
    for (uint8_t c : b) {
        s += d[c >> 4];
        s += d[c & 15];
    }
    return s;
}

}  // namespace tcli
