// The stored-password file on Linux: the key from the host name, reading, writing through a temporary, deleting, the mail notice.
#include "common/unx/pspswd.h"
#include <cerrno>
#include <climits>
#include <crypt.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include "common/mem/hvkem.h"
#include "common/nls/nlmsg.h"
#include "common/unx/psident.h"
#include "common/unx/psrand.h"
#include "common/unx/pstrust.h"
#include "common/ut/descrypt.h"
#include "common/ut/deskeys.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "pspswd.cpp";

// ---------------------------------------------------------------- system functions

static int sysOpen(const char *path, int flags, unsigned mode) { return ::open(path, flags, (mode_t)mode); }
static long sysRead(int fd, void *buffer, size_t length) { return (long)::read(fd, buffer, length); }
static long sysWrite(int fd, const void *buffer, size_t length) { return (long)::write(fd, buffer, length); }
static int sysFsync(int fd) { return ::fsync(fd); }
static int sysFchmod(int fd, unsigned mode) { return ::fchmod(fd, (mode_t)mode); }
static int sysFchown(int fd, uint32 uid, uint32 gid) { return ::fchown(fd, (uid_t)uid, (gid_t)gid); }
static int sysClose(int fd) { return ::close(fd); }
static int sysRename(const char *from, const char *to) { return ::rename(from, to); }
static int sysUnlink(const char *path) { return ::unlink(path); }
static int sysMkdir(const char *path, unsigned mode) { return ::mkdir(path, (mode_t)mode); }
static int sysGethostname(char *name, size_t size) { return ::gethostname(name, size); }

static const psPswdSysFuncs_t systemFuncs = {
    sysOpen, sysRead, sysWrite, sysFsync, sysFchmod, sysFchown, sysClose, sysRename, sysUnlink,
    sysMkdir, sysGethostname, psIsPrivileged,
};
static psPswdSysFuncs_t sysFuncs = systemFuncs;

const psPswdSysFuncs_t *psSystemPswdSysFuncs() { return &systemFuncs; }
const psPswdSysFuncs_t *psCurrentPswdSysFuncs() { return &sysFuncs; }

void psSetPswdSysFuncs(const psPswdSysFuncs_t *funcs)
{
    sysFuncs = funcs != nullptr ? *funcs : systemFuncs;
}

// ---------------------------------------------------------------- the key

// The fold's modulus: a prime, so that no host name folds to 0. Changing it makes every stored
// file unreadable.
static const uint64 PSWD_KEY_MODULUS = 99999989u;

RetCode psSetUpDesKey(uint8 key[PS_PSWD_KEY_SIZE])
{
    memset(key, 0, PS_PSWD_KEY_SIZE);
    char host[257];
    memset(host, 0, sizeof(host));
    if (sysFuncs.gethostname(host, sizeof(host) - 1) != 0) {
        TRACE(TR_TRUSTED, "psSetUpDesKey: no host name, errno = %d\n", errno);
        return RC_UNKNOWN_ERROR;
    }
    uint64 fold = 1;
    for (const unsigned char *p = (const unsigned char *)host; *p != '\0'; p++)
        fold = fold * *p % PSWD_KEY_MODULUS;

    // Zero-filled, not blank-filled: the system's crypt refuses a salt with a blank in it.
    char text[16];
    snprintf(text, sizeof(text), "%08u", (unsigned)fold);
    char salt[3] = {text[0], text[1], '\0'};
    struct crypt_data *data = static_cast<struct crypt_data *>(HV_CALLOC(1, (int32)sizeof(struct crypt_data)));
    if (data == nullptr)
        return RC_NO_MEMORY;
    const char *hashed = crypt_r(text, salt, data);
    RetCode rc = RC_UNKNOWN_ERROR;
    // A failing crypt answers null or a text starting with '*'.
    if (hashed != nullptr && hashed[0] != '*' && strlen(hashed) >= 2 + PS_PSWD_KEY_SIZE) {
        memcpy(key, hashed + 2, PS_PSWD_KEY_SIZE);
        rc = RC_OK;
    } else {
        TRACE(TR_TRUSTED, "psSetUpDesKey: crypt refused the key text\n");
    }
    explicit_bzero(data, sizeof(*data));
    HV_FREE(data);
    explicit_bzero(text, sizeof(text));
    return rc;
}

// ---------------------------------------------------------------- helpers

// Whether path names a file (not the bare directory waiting for the server's hashed name).
static hvBool_t pswdNamesFile(const char *path)
{
    size_t len = path != nullptr ? strlen(path) : 0;
    return len > 0 && path[len - 1] != '/' ? bTrue : bFalse;
}

static long readAll(int fd, uint8 *buffer, size_t size)
{
    size_t done = 0;
    while (done < size) {
        long n = sysFuncs.read(fd, buffer + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += (size_t)n;
    }
    return (long)done;
}

static int writeAll(int fd, const uint8 *buffer, size_t size)
{
    size_t done = 0;
    while (done < size) {
        long n = sysFuncs.write(fd, buffer + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return -1;
        done += (size_t)n;
    }
    return 0;
}

// Makes dir and its missing parents, each with mode 0700: the directory holds password files
// only, and the creating process may run with a user's umask.
static int makeDirs(const char *dir)
{
    char work[PATH_MAX];
    size_t len = strlen(dir);
    if (len == 0 || len >= sizeof(work))
        return -1;
    memcpy(work, dir, len + 1);
    while (len > 1 && work[len - 1] == '/')
        work[--len] = '\0';
    for (size_t i = 1; i <= len; i++) {
        if (work[i] != '/' && work[i] != '\0')
            continue;
        char keep = work[i];
        work[i] = '\0';
        if (sysFuncs.mkdir(work, 0700) != 0 && errno != EEXIST) {
            TRACE(TR_TRUSTED, "makeDirs: mkdir %s failed, errno = %d\n", work, errno);
            return -1;
        }
        work[i] = keep;
    }
    return 0;
}

// The directory part of path (through its last "/") into dir; "" when there is none.
static void dirPart(const char *path, char *dir, size_t size)
{
    const char *slash = strrchr(path, '/');
    size_t len = slash == nullptr ? 0 : (size_t)(slash - path) + 1;
    if (len >= size)
        len = 0;
    memcpy(dir, path, len);
    dir[len] = '\0';
}

// The directory of path exists, or is made: 0, or -1 after message 1834 with the directory.
static int prepareDir(const char *path)
{
    char dir[PATH_MAX];
    dirPart(path, dir, sizeof(dir));
    if (dir[0] == '\0')
        return 0;
    int fd = sysFuncs.open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd >= 0) {
        sysFuncs.close(fd);
        return 0;
    }
    if (errno == ENOENT && makeDirs(dir) == 0)
        return 0;
    trNlsLogPrintf(trSrcFile, __LINE__, TR_TRUSTED, 1834, dir);
    return -1;
}

// Creates a new temporary beside path, mode 0600, never through a link and never over an
// existing name: its descriptor (name in temp), or -1.
static int createTemp(const char *path, char *temp, size_t size)
{
    uint8 r[4];
    if (psGetRandomBytes(r, sizeof(r)) != 0)
        return -1;
    int n = snprintf(temp, size, "%s.%02x%02x%02x%02x.tmp", path, r[0], r[1], r[2], r[3]);
    if (n < 0 || (size_t)n >= size)
        return -1;
    int fd = sysFuncs.open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0)
        TRACE(TR_TRUSTED, "createTemp: %s cannot be created, errno = %d\n", temp, errno);
    return fd;
}

// Syncs the directory of path, so that a rename survives a crash; failures change nothing.
static void syncDir(const char *path)
{
    char dir[PATH_MAX];
    dirPart(path, dir, sizeof(dir));
    int fd = sysFuncs.open(dir[0] != '\0' ? dir : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd >= 0) {
        sysFuncs.fsync(fd);
        sysFuncs.close(fd);
    }
}

// ---------------------------------------------------------------- reading

// The header line that the writer puts first is at most this long, its newline included.
enum { PSWD_HEADER_MAX = 256, PSWD_BLOCK = 9 };

RetCode psPswdFileRead(const char *path, const uint8 key[PS_PSWD_KEY_SIZE], char *field, size_t fieldSize)
{
    TRACE(TR_TRUSTED, "Reading password from file %s, eff uid = %d.\n", path != nullptr ? path : "",
          (int)geteuid());
    if (!pswdNamesFile(path)) {
        TRACE(TR_TRUSTED, "File not found.\n");
        return RC_PSWD_FILE_OPEN;
    }
    // Never through a link, and only a file that the user it is read for owns and nobody else
    // may change: otherwise another user could choose what this process reads or sends.
    int fd = sysFuncs.open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0);
    if (fd < 0) {
        if (errno == ELOOP)
            trLogPrintf(trSrcFile, __LINE__, TR_TRUSTED,
                        "%s is a symbolic link: the stored password there is not used.\n", path);
        TRACE(TR_TRUSTED, "File not found.\n");
        return RC_PSWD_FILE_OPEN;
    }
    char why[512];
    if (psCheckTrustedFd(fd, path, (uint32)geteuid(), why, sizeof(why)) != PS_TRUST_OK) {
        trLogPrintf(trSrcFile, __LINE__, TR_TRUSTED, "%s: the stored password there is not used.\n", why);
        sysFuncs.close(fd);
        return RC_PSWD_FILE_OPEN;
    }
    CryptObj *des = new_CryptObj();
    if (des == nullptr) {
        sysFuncs.close(fd);
        return RC_NO_MEMORY;
    }

    // The header, the blocks of a full password, and room to see one block more.
    uint8 data[PSWD_HEADER_MAX + PSWD_BLOCK * (PS_PSWD_MAX_CHARS / 8 + 1)];
    long got = readAll(fd, data, sizeof(data));
    sysFuncs.close(fd);
    size_t n = got < 0 ? 0 : (size_t)got;
    hvBool_t damaged = got < 0 ? bTrue : bFalse;

    // Skip the header line, whatever it says.
    size_t pos = 0;
    while (pos < n && pos < PSWD_HEADER_MAX - 1 && data[pos] != '\n')
        pos++;
    if (pos < n && data[pos] == '\n')
        pos++;
    else if (pos < n)
        damaged = bTrue;

    char password[PS_PSWD_MAX_CHARS + 1];
    size_t len = 0;
    uint8 block[8];
    while (!damaged && pos < n && data[pos] >= '1' && data[pos] <= '8') {
        size_t count = (size_t)(data[pos] - '0');
        // A block cut short by the end of the file, or more than the password field holds.
        if (n - pos < PSWD_BLOCK || len + count > PS_PSWD_MAX_CHARS) {
            damaged = bTrue;
            break;
        }
        memcpy(block, data + pos + 1, sizeof(block));
        des->desCipherData(des, DES_DECIPHER, key, desFixedIV, block, sizeof(block));
        // The writer pads with zero bytes and stores no zero inside the password: anything
        // else is a damaged file or one enciphered under another key.
        for (size_t i = 0; i < sizeof(block); i++)
            if ((i < count) != (block[i] != 0))
                damaged = bTrue;
        memcpy(password + len, block, count);
        len += count;
        pos += PSWD_BLOCK;
    }
    delete_CryptObj(des);
    explicit_bzero(block, sizeof(block));
    explicit_bzero(data, sizeof(data));

    // A field too small for what the file holds is a damaged file to this reader.
    if (!damaged && len + 1 > fieldSize)
        damaged = bTrue;
    if (damaged) {
        explicit_bzero(password, sizeof(password));
        explicit_bzero(field, fieldSize);
        TRACE(TR_TRUSTED, "psReadPswdFile: %s is damaged or was written under another key.\n", path);
        nlprintf(1840, path);
        return RC_PSWD_FILE_OPEN;
    }
    password[len] = '\0';
    memcpy(field, password, len + 1);
    explicit_bzero(password, sizeof(password));
    return RC_OK;
}

// ---------------------------------------------------------------- writing

int psPswdFileCheck(const char *path)
{
    if (!pswdNamesFile(path)) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_TRUSTED, 1834, path != nullptr ? path : "");
        return -1;
    }
    if (prepareDir(path) != 0)
        return -1;
    char temp[PATH_MAX];
    int fd = createTemp(path, temp, sizeof(temp));
    if (fd < 0) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_TRUSTED, 1834, path);
        return -1;
    }
    sysFuncs.close(fd);
    sysFuncs.unlink(temp);
    return 0;
}

// The file's whole contents for password: header line and blocks; their length, or 0 after
// message 1075 when no cipher object can be made.
static size_t buildContents(const uint8 key[PS_PSWD_KEY_SIZE], const char *password, uint8 *out, size_t size)
{
    char header[NL_MSGTEXT_SIZE];
    header[0] = '\0';
    nlsnprintf(header, sizeof(header), 11342);
    // One line, whatever the catalogue holds: a reader skips exactly one.
    size_t hlen = strcspn(header, "\r\n");
    if (hlen > PSWD_HEADER_MAX - 1)
        hlen = PSWD_HEADER_MAX - 1;
    size_t pos = 0;
    memcpy(out, header, hlen);
    pos = hlen;
    out[pos++] = '\n';

    CryptObj *des = new_CryptObj();
    if (des == nullptr) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_TRUSTED, 1075);
        return 0;
    }
    size_t len = strnlen(password, PS_PSWD_MAX_CHARS);
    uint8 block[8];
    for (size_t done = 0; done < len && pos + PSWD_BLOCK <= size; done += 8) {
        size_t count = len - done < 8 ? len - done : 8;
        memset(block, 0, sizeof(block));
        memcpy(block, password + done, count);
        // Each block on its own, from the fixed vector: the reader deciphers them one by one.
        des->desCipherData(des, DES_ENCIPHER, key, desFixedIV, block, sizeof(block));
        out[pos] = (uint8)('0' + count);
        memcpy(out + pos + 1, block, sizeof(block));
        pos += PSWD_BLOCK;
    }
    explicit_bzero(block, sizeof(block));
    delete_CryptObj(des);
    return pos;
}

int psPswdFileWrite(const char *path, const uint8 key[PS_PSWD_KEY_SIZE], const char *password,
                    const psPswdOwner_t *owner)
{
    TRACE(TR_TRUSTED, "Writing password to file %s, eff uid = %d.\n", path != nullptr ? path : "",
          (int)geteuid());
    if (!pswdNamesFile(path)) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_TRUSTED, 1834, path != nullptr ? path : "");
        return -1;
    }
    if (prepareDir(path) != 0)
        return -1;

    uint8 contents[PSWD_HEADER_MAX + PSWD_BLOCK * (PS_PSWD_MAX_CHARS / 8)];
    size_t length = buildContents(key, password, contents, sizeof(contents));
    if (length == 0)
        return -1;

    char temp[PATH_MAX];
    int fd = createTemp(path, temp, sizeof(temp));
    int rc = fd >= 0 ? 0 : -1;
    // The mode is set on the descriptor: the creation mode is cut by the umask.
    if (rc == 0 && sysFuncs.fchmod(fd, 0600) != 0) {
        TRACE(TR_TRUSTED, "psWritePswdFile: fchmod failed, errno = %d\n", errno);
        rc = -1;
    }
    if (rc == 0 && owner != nullptr && owner->setFileOwner &&
        sysFuncs.fchown(fd, owner->fileUid, owner->fileGid) != 0)
        TRACE(TR_TRUSTED, "psWritePswdFile: owner %u/%u not given, errno = %d\n",
              owner->fileUid, owner->fileGid, errno);
    if (rc == 0 && writeAll(fd, contents, length) != 0) {
        TRACE(TR_TRUSTED, "psWritePswdFile: write failed, errno = %d\n", errno);
        rc = -1;
    }
    if (rc == 0 && sysFuncs.fsync(fd) != 0) {
        TRACE(TR_TRUSTED, "psWritePswdFile: fsync failed, errno = %d\n", errno);
        rc = -1;
    }
    explicit_bzero(contents, sizeof(contents));
    if (fd >= 0 && sysFuncs.close(fd) != 0 && rc == 0)
        rc = -1;
    // The old file stays until the new one is complete on disk.
    if (rc == 0 && sysFuncs.rename(temp, path) != 0) {
        TRACE(TR_TRUSTED, "psWritePswdFile: rename failed, errno = %d\n", errno);
        rc = -1;
    }
    if (rc != 0) {
        if (fd >= 0)
            sysFuncs.unlink(temp);
        trNlsLogPrintf(trSrcFile, __LINE__, TR_TRUSTED, 1834, path);
        return -1;
    }
    syncDir(path);
    return 0;
}

void psPswdFileDelete(const char *path)
{
    if (!pswdNamesFile(path))
        return;
    TRACE(TR_TRUSTED, "Deleting password file %s, eff uid = %d.\n", path, (int)geteuid());
    if (sysFuncs.unlink(path) != 0 && errno != ENOENT)
        TRACE(TR_TRUSTED, "psDeletePasswordFile: unlink failed, errno = %d\n", errno);
}

// ---------------------------------------------------------------- the mail notice

// Runs the mail program with the real user's ids and the notice on its standard input; never
// returns.
[[noreturn]] static void mailChild(const char *program, const char *notice)
{
    gid_t g = getgid();
    uid_t u = getuid();
    // The group first: once the user id is given up the group could not be changed any more.
    if (setresgid(g, g, g) != 0 || setresuid(u, u, u) != 0 || geteuid() != u || getegid() != g) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_TRUSTED, 1832, program);
        _exit(1);
    }
    setenv("IFS", "", 1);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    FILE *pipe = popen(program, "w");
    if (pipe == nullptr) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_TRUSTED, 1832, program);
        _exit(0);
    }
    // A mail program that does not read its input must not kill this child unreported.
    signal(SIGPIPE, SIG_IGN);
    fputs(notice, pipe);
    int status = pclose(pipe);
    if (status != 0) {
        int code = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : status;
        trNlsLogPrintf(trSrcFile, __LINE__, TR_TRUSTED, 1836, program, code);
    }
    _exit(0);
}

void psPswdMailNotice(const char *path, const char *program)
{
    if (path == nullptr || program == nullptr || program[0] == '\0')
        return;
    const char *name = strrchr(path, '/');
    char notice[NL_MSGTEXT_SIZE];
    notice[0] = '\0';
    nlsnprintf(notice, sizeof(notice), 11332, name != nullptr ? name : path);
    TRACE(TR_TRUSTED, "psMailPswd: notice of %s through %s\n", path, program);

    // Buffered output must not be written again by the children.
    fflush(nullptr);
    pid_t child = fork();
    if (child < 0) {
        TRACE(TR_TRUSTED, "psMailPswd: fork failed, errno = %d\n", errno);
        return;
    }
    if (child == 0) {
        // A grandchild does the mailing, so that this process never waits for the mail program
        // and leaves no child behind.
        pid_t mailer = fork();
        if (mailer == 0)
            mailChild(program, notice);
        _exit(mailer < 0 ? 1 : 0);
    }
    int status = 0;
    pid_t r;
    do
        r = waitpid(child, &status, 0);
    while (r < 0 && errno == EINTR);
    if (r == child && WIFEXITED(status) && WEXITSTATUS(status) != 0)
        TRACE(TR_TRUSTED, "psMailPswd: the mail process could not be started\n");
}
