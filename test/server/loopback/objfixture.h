// Fixture of the object tests: a live server with two nodes and helpers for objects.
#pragma once
#include <filesystem>
#include <random>
#include <string>
#include <utility>

#include "test/server/loopback/live.h"

class ObjLive : public Live {
protected:
    using Answers = std::vector<tcli::ObjectAnswer>;
    static constexpr std::pair<uint8_t, uint8_t> kCommitted{1, 0};
    // The built-in policy: class STANDARD (2) with backup copy group 21 and archive copy
    // group 22; BIGFILES (3) with 31 and 32.
    static constexpr uint32_t kClass = 2, kBackupGroup = 21, kArchiveGroup = 22;

    void SetUp() override
    {
        Live::SetUp();
        addNode("NODE1", "secret");
        addNode("NODE2", "secret");
    }

    // Registers a file space of the signed-on node and returns its id.
    uint32_t addFs(tcli::Client &c, const std::string &name)
    {
        EXPECT_EQ(tcli::singleUpdate(c, tcli::fsAdd(name, "EXT4", {}, '/', 0, 0)), kCommitted);
        std::vector<tcli::FileSpaceAnswer> fs;
        tcli::queryFileSpaces(c, "", name, fs);
        EXPECT_EQ(fs.size(), 1u);
        return fs.empty() ? 0 : fs[0].fsId;
    }

    // A backup version of `n` with `payload` as its data (none when empty).
    std::pair<uint8_t, uint8_t> backup(tcli::Client &c, const tcli::ObjName &n,
                                       const tcli::Bytes &payload, uint32_t seed = 1,
                                       const std::string &owner = "ann")
    {
        return tcli::storeObject(
            c,
            tcli::backIns(n, kClass, kBackupGroup, owner,
                          tcli::attribBlock(payload.size(), n.type, seed), payload.size()),
            payload);
    }

    std::pair<uint8_t, uint8_t> archive(tcli::Client &c, const tcli::ObjName &n,
                                        const std::string &description,
                                        const tcli::Bytes &payload)
    {
        return tcli::storeObject(
            c,
            tcli::archIns(n, kClass, kArchiveGroup, "ann", description,
                          tcli::attribBlock(payload.size(), n.type, 7), payload.size()),
            payload);
    }

    // Payloads the catalogue names (versions and copies with data), whether they lie in a
    // pack or in a file of their own.
    size_t storedPayloads()
    {
        std::string dump = ctlOut({"dump"});
        size_t n = 0;
        for (size_t at = dump.find(" data="); at != std::string::npos;
             at = dump.find(" data=", at + 1))
            if (dump.compare(at + 6, 2, "- ") != 0)
                n++;
        return n;
    }

    // Bytes in the data directory: what an aborted or cut transaction wrote must be gone.
    uintmax_t dataBytes()
    {
        uintmax_t n = 0;
        for (auto &e : std::filesystem::directory_iterator(server.storeDir() + "/data")) {
            // The server may remove a pack between the listing and the look at its size: gone.
            std::error_code ec;
            uintmax_t size = e.file_size(ec);
            if (!ec)
                n += size;
        }
        return n;
    }

    static tcli::Bytes randomBytes(size_t n, unsigned seed)
    {
        std::mt19937 rng(seed);
        tcli::Bytes b(n);
        for (uint8_t &c : b)
            c = static_cast<uint8_t>(rng());
        // The first byte of an object's data says whether it is compressed.
        if (!b.empty())
            b[0] = 0;
        return b;
    }

    static tcli::Bytes text(const std::string &s) { return tcli::Bytes(s.begin(), s.end()); }
};
