// The fault knobs of object transactions: which values obj-txn-vote2 and drop-in-obj-txn take.
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>
#include "server/knobs.h"

namespace {

TEST(ObjectTxnKnobs, ValuesAndCounts)
{
    struct Case {
        const char *name, *value;
        std::optional<std::string> count;
        bool ok;
        int64_t remaining;
    };
    const std::vector<Case> cases = {
        {"obj-txn-vote2", "2", std::nullopt, true, 1},
        {"obj-txn-vote2", "13", std::string("3"), true, 3},
        {"obj-txn-vote2", "255", std::nullopt, true, 1},
        {"obj-txn-vote2", "0", std::nullopt, false, 0},      // 0 would be a commit
        {"obj-txn-vote2", "256", std::nullopt, false, 0},
        {"obj-txn-vote2", "x", std::nullopt, false, 0},
        {"obj-txn-vote2", "2", std::string("0"), false, 0},
        {"drop-in-obj-txn", "1", std::nullopt, true, 1},
        {"drop-in-obj-txn", "3", std::nullopt, true, 1},
        {"drop-in-obj-txn", "0", std::nullopt, false, 0},    // there is no transaction 0
        {"drop-in-obj-txn", "-1", std::nullopt, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.value);
        srv::KnobRecord k;
        std::string why;
        EXPECT_EQ(c.ok, srv::makeKnob(c.name, c.value, c.count, k, why)) << why;
        if (c.ok) {
            EXPECT_EQ(c.name, k.name);
            EXPECT_EQ(c.value, k.value);
            EXPECT_EQ(c.remaining, k.remaining);
        }
    }
    // "off" removes a one-shot knob.
    srv::KnobRecord k;
    std::string why;
    EXPECT_TRUE(srv::makeKnob("drop-in-obj-txn", "off", std::nullopt, k, why));
    EXPECT_TRUE(k.name.empty());
}

}  // namespace
