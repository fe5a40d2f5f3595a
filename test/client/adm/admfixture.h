// Helpers of hvkadmc's tests: answer streams built byte by byte, a reader over them split into verbs of any size, the catalogue and caught output.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "client/adm/admglob.h"
#include "client/adm/admread.h"
#include "common/nls/nlmsg.h"
#include "common/nls/veqnls.h"
#include "common/ut/hvrc.h"

typedef std::vector<uint8> admBytes;

// An answer stream as the server writes it.
struct AdmStream {
    admBytes b;
    AdmStream &u8(unsigned v) { b.push_back((uint8)v); return *this; }
    AdmStream &u16(unsigned v) { u8(v >> 8); return u8(v & 0xFF); }
    AdmStream &u32(uint32 v) { u16(v >> 16); return u16(v & 0xFFFF); }
    AdmStream &text(const std::string &s) { b.insert(b.end(), s.begin(), s.end()); return *this; }
    AdmStream &zeros(size_t n) { b.insert(b.end(), n, 0); return *this; }
    AdmStream &textRecord(unsigned type, const std::string &s) { return u8(type).u16((unsigned)s.size()).text(s); }
    AdmStream &message(const std::string &s) { return u8(3).zeros(10).u16((unsigned)s.size()).text(s); }
    // An event record with items 2 (name) and 9 (text); the lengths may be given to break bounds.
    AdmStream &event(uint32 number, const std::string &name, const std::string &s)
    {
        u8(5).zeros(4).u32(number).zeros(7);
        for (int i = 0; i < 9; i++) {
            unsigned off = i == 8 ? (unsigned)name.size() : 0;
            unsigned len = i == 1 ? (unsigned)name.size() : i == 8 ? (unsigned)s.size() : 0;
            u16(off).u16(len);
        }
        return text(name).text(s);
    }
    // The table record after its type byte.
    AdmStream &table(const std::string &title, const std::vector<std::tuple<unsigned, unsigned, std::string>> &cols)
    {
        u16((unsigned)cols.size()).u16((unsigned)title.size()).text(title);
        for (auto &[w, a, h] : cols)
            u16(w).u8(a).u16((unsigned)h.size()).text(h);
        return *this;
    }
    AdmStream &cell(unsigned type, unsigned decimals, const admBytes &v)
    {
        u8(type).u8(0).u8(0).u8(decimals).u16((unsigned)v.size());
        b.insert(b.end(), v.begin(), v.end());
        return *this;
    }
    AdmStream &str(const std::string &s) { return cell(1, 0, admBytes(s.begin(), s.end())); }
    AdmStream &num(unsigned type, uint32 v) { return cell(type, 0, {(uint8)(v >> 24), (uint8)(v >> 16), (uint8)(v >> 8), (uint8)v}); }
    AdmStream &flt(const std::string &s, unsigned d) { return cell(4, d, admBytes(s.begin(), s.end())); }
    AdmStream &date(unsigned type) { return cell(type, 0, {0x07, 0xEA, 12, 29, 3, 4, 5}); }
    AdmStream &tableEnd() { return cell(0xFF, 0, {}); }
    AdmStream &end(unsigned rc, uint32 number) { return u8(0xFF).u16(rc).u32(number); }
};

// A reader over a stream cut into verbs of `part` bytes; past the end it fails with 136.
struct AdmFeed {
    admReader_t r;
    admBytes stream;
    size_t part = 1;
    size_t given = 0;
    int verbs = 0;

    static RetCode next(admReader_t *rd, const uint8 **data, uint32 *length)
    {
        AdmFeed *f = reinterpret_cast<AdmFeed *>(reinterpret_cast<char *>(rd) - offsetof(AdmFeed, r));
        if (f->given >= f->stream.size())
            return RC_PROTOCOL_ERROR;
        size_t n = f->stream.size() - f->given < f->part ? f->stream.size() - f->given : f->part;
        *data = f->stream.data() + f->given;
        *length = (uint32)n;
        f->given += n;
        f->verbs++;
        return 0;
    }
    AdmFeed(const admBytes &s, size_t p) : stream(s), part(p)
    {
        memset(&r, 0, sizeof(r));
        r.nextVerb = next;
    }
    // Bytes of the stream the reader has taken.
    size_t consumed() const { return given - r.left; }
};

// What fn writes to standard output while it runs.
template <typename F>
std::string admPrinted(F fn)
{
    fflush(stdout);
    char path[128];
    const char *dir = getenv("TMPDIR");
    snprintf(path, sizeof(path), "%s/admout-XXXXXX", dir != nullptr ? dir : "/tmp");
    int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    int saved = dup(1);
    dup2(fd, 1);
    fn();
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::string out;
    char buf[4096];
    lseek(fd, 0, SEEK_SET);
    ssize_t n;
    while ((n = read(fd, buf, sizeof(buf))) > 0)
        out.append(buf, (size_t)n);
    close(fd);
    unlink(path);
    return out;
}

// The catalogue loaded and the settings at their start values.
class AdmTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        admInitSettings();
        ASSERT_NE(nullptr, newNlsGlobalObject(nullptr));
        char repo[NL_REPOSITORY_NAME_SIZE] = "";
        ASSERT_EQ(0, nlinit(repo, 10, nullptr, HV_TEST_CATALOG_DIR));
    }
    void TearDown() override
    {
        nlterm();
        destroyNlsGlobalObject();
    }
};
