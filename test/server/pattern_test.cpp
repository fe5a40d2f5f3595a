// Wildcard matching of query patterns against a plain recursive model.
#include <gtest/gtest.h>

#include <random>

#include "server/pattern.h"

using namespace srv;

namespace {

// The definition of a match in its simplest form. It can take exponential time when a pattern has
// many kWildAny, which is fine for the short strings used below.
bool model(std::string_view p, std::string_view n)
{
    if (p.empty())
        return n.empty();
    // kWildAny either matches nothing and is dropped, or takes one byte of the name and stays.
    // Both ways are tried.
    if (p[0] == kWildAny)
        return model(p.substr(1), n) || (!n.empty() && model(p, n.substr(1)));
    if (n.empty())
        return false;
    return (p[0] == kWildOne || p[0] == n[0]) && model(p.substr(1), n.substr(1));
}

}  // namespace

TEST(ServerPattern, Table)
{
    const std::string any(1, kWildAny), one(1, kWildOne);
    struct Case {
        std::string pattern, name;
        bool match;
    };
    const Case cases[] = {
        {any, "", true},
        {any, "/home", true},
        {"/home", "/home", true},
        {"/home", "/home2", false},
        {"/h" + any, "/home", true},
        {"/h" + one + "me", "/home", true},
        {"/h" + one + "me", "/hme", false},
        {any + "e", "/home", true},
        {"", "", true},
        {"", "/", false},
        {"*", "/home", false},  // '*' travels as 0x18; the byte itself is literal
    };
    for (const Case &c : cases)
        EXPECT_EQ(wildMatch(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
}

TEST(ServerPattern, AgreesWithTheRecursiveModel)
{
    // The fixed seed makes each run try the same pairs, so the index printed on a failure can be
    // reproduced.
    std::mt19937 rng(99);
    const char alphabet[] = {'a', 'b', '/', kWildAny, kWildOne};
    for (int i = 0; i < 20000; i++) {
        std::string p, n;
        size_t pl = rng() % 8, nl = rng() % 10;
        for (size_t k = 0; k < pl; k++)
            p += alphabet[rng() % 5];
        // Names draw only on the first three letters, the literal ones; patterns use all five. The
        // small alphabet makes matches frequent enough to test both outcomes.
        for (size_t k = 0; k < nl; k++)
            n += alphabet[rng() % 3];
        ASSERT_EQ(wildMatch(p, n), model(p, n)) << i;
    }
}
