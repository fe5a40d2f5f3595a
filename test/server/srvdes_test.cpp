// The server's own DES against the client library's cipher (the model both ends must agree
// with), and the server's cipher used from many threads at once.
#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/ut/descrypt.h"
#include "common/ut/deskeys.h"
#include "server/srvdes.h"

using namespace srv;

namespace {

// Holds the server's desEncipher, desDecipher and passwordKey to the results of the client
// library, reached through clientCipher and clientPasswordKey. Keys and data come from generators
// with fixed seeds, so a failing length fails again on the next run. The last test compares the
// server's functions with their own single-threaded results while many threads call them.
Bytes randomBytesOf(std::mt19937 &rng, size_t n)
{
    Bytes b(n);
    for (uint8_t &c : b)
        c = static_cast<uint8_t>(rng());
    return b;
}

// Works on its own copy of data and returns it, so the caller's bytes stay as they were. Empty
// data comes back unchanged without a cipher call.
Bytes clientCipher(const Bytes &key, Bytes data, int mode)
{
    CryptObj *c = new_CryptObj();
    EXPECT_NE(c, nullptr);
    if (c != nullptr && !data.empty())
        c->desCipherData(c, mode, key.data(), desFixedIV, data.data(),
                         static_cast<uint32>(data.size()));
    delete_CryptObj(c);
    return data;
}

// The upper-casing is done here, before the client library derives the key, so the comparison
// shows that passwordKey folds case itself. The cast to unsigned char is needed because toupper is
// undefined for negative values.
Bytes clientPasswordKey(std::string password)
{
    for (char &ch : password)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    CryptObj *c = new_CryptObj();
    Bytes key(8, 0);
    c->desUtEncKey(c, password.data(), static_cast<uint32>(password.size()), key.data());
    delete_CryptObj(c);
    return key;
}

}  // namespace

TEST(ServerDes, AgreesWithTheClientCipherOnEveryTailLength)
{
    std::mt19937 rng(22);
    // Lengths 0 to 41 run from no data to five whole blocks of 8 plus one byte, and so meet each
    // possible tail of 0 to 7 bytes several times.
    for (size_t len = 0; len <= 41; len++) {
        Bytes key = randomBytesOf(rng, 8), plain = randomBytesOf(rng, len);
        // The server's functions change their argument in place, so plain is kept aside for the
        // comparisons.
        Bytes ours = plain;
        ASSERT_TRUE(desEncipher(key, ours));
        EXPECT_EQ(ours, clientCipher(key, plain, DES_ENCIPHER)) << len;
        // No padding is added: 13 bytes in give 13 bytes out.
        EXPECT_EQ(ours.size(), len);
        Bytes back = ours;
        ASSERT_TRUE(desDecipher(key, back));
        EXPECT_EQ(back, plain) << len;
        EXPECT_EQ(clientCipher(key, ours, DES_DECIPHER), plain) << len;
    }
    Bytes data(8, 1);
    // The key must have exactly eight bytes. The data is one full block, so the key length is what
    // gets refused.
    EXPECT_FALSE(desEncipher(Bytes(7, 0), data));
    EXPECT_FALSE(desDecipher(Bytes(9, 0), data));
}

TEST(ServerDes, PasswordKeyIsTheClientsKeyOfTheUpperCasedPassword)
{
    // Lengths below, at and above eight bytes, in lower, upper and mixed case.
    const char *passwords[] = {"a",         "secret",          "Secret7", "EIGHTCHR",
                               "ninechars", "MiXeD-CaSe-16ch",
                               "a password of more than thirty-two characters in all"};
    for (const char *p : passwords) {
        EXPECT_EQ(passwordKey(p), clientPasswordKey(p)) << p;
        std::string lower = p;
        for (char &ch : lower)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(passwordKey(lower), passwordKey(p)) << p;
    }
    // An empty password gives an empty key, not eight bytes of something.
    EXPECT_TRUE(passwordKey("").empty());
}

TEST(ServerDes, ManyThreadsAtOnceGetWhatOneThreadGets)
{
    // Every session thread ciphers at sign-on; nothing they use may be shared unlocked.
    constexpr int kThreads = 16, kRounds = 400;
    std::mt19937 rng(7);
    const Bytes key = randomBytesOf(rng, 8), plain = randomBytesOf(rng, 24);
    // Computed before any thread starts; from then on the threads only read key, plain and both
    // expected values.
    Bytes expected = plain;
    ASSERT_TRUE(desEncipher(key, expected));
    const Bytes expectedKey = passwordKey("concurrent");
    // One counter for each thread, sized up front, so the threads write to separate elements and
    // need no lock.
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    // t is captured by value, because the loop changes it while earlier threads are already
    // running.
    for (int t = 0; t < kThreads; t++)
        threads.emplace_back([&, t] {
            for (int r = 0; r < kRounds; r++) {
                Bytes d = plain;
                // The order matters: d is compared with expected before desDecipher turns it back
                // into plain in place. The chain stops at the first mismatch, so a round adds at
                // most one.
                if (!desEncipher(key, d) || d != expected || !desDecipher(key, d) || d != plain ||
                    passwordKey("concurrent") != expectedKey)
                    wrong[t]++;
            }
        });
    // The counters may be read only after the joins, which make the threads' writes visible here.
    for (std::thread &t : threads)
        t.join();
    for (int t = 0; t < kThreads; t++)
        EXPECT_EQ(wrong[t], 0) << t;
}
