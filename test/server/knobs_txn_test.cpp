// The fault knobs of object transactions: which values obj-txn-vote2 and drop-in-obj-txn take.
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>
#include "server/knobs.h"

namespace {

// Each table row is passed to makeKnob, whose verdict is checked first and whose record is checked
// only when the row should be accepted. The optional third argument is a count for the transaction
// knobs but a reason for refuse-insert. No server runs here: the test looks only at the records
// that come back.
TEST(ObjectTxnKnobs, ValuesAndCounts)
{
    struct Case {
        const char *name, *value;
        std::optional<std::string> count;
        bool ok;
        // Compared only in accepted rows, so the 0 in refused rows is a filler. Without a count an
        // accepted knob has 1 left; with "3" it has 3.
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
        // A fresh record for each row, so no field set by an earlier row can satisfy a later
        // check.
        srv::KnobRecord k;
        std::string why;
        EXPECT_EQ(c.ok, srv::makeKnob(c.name, c.value, c.count, k, why)) << why;
        if (c.ok) {
            EXPECT_EQ(c.name, k.name);
            EXPECT_EQ(c.value, k.value);
            EXPECT_EQ(c.remaining, k.remaining);
        }
    }
    // refuse-insert keeps its reason before the text, which may hold blanks.
    struct Refuse {
        const char *value;
        std::optional<std::string> reason;
        // The reason goes in front with one blank: "two words" with reason "13" is stored as "13
        // two words". "off" needs no reason and is stored bare.
        const char *stored;  // null: refused
    } const refusals[] = {
        {"bad.dat", std::string("8"), "8 bad.dat"},
        {"two words", std::string("13"), "13 two words"},
        {"off", std::nullopt, "off"},
        {"bad.dat", std::nullopt, nullptr},
        {"bad.dat", std::string("0"), nullptr},
        {"bad.dat", std::string("256"), nullptr},
        {"", std::string("8"), nullptr},
    };
    for (const Refuse &r : refusals) {
        SCOPED_TRACE(std::string("refuse-insert ") + r.value);
        srv::KnobRecord k;
        std::string why;
        // An ASSERT here, unlike the table above: a wrong verdict ends the whole test, including
        // the remaining rows and the "off" check below.
        ASSERT_EQ(r.stored != nullptr, srv::makeKnob("refuse-insert", r.value, r.reason, k, why)) << why;
        if (r.stored) {
            EXPECT_EQ(r.stored, k.value);
        }
    }
    // "off" removes a one-shot knob.
    srv::KnobRecord k;
    std::string why;
    EXPECT_TRUE(srv::makeKnob("drop-in-obj-txn", "off", std::nullopt, k, why));
    // Removal is reported as success with an empty name, so a true result alone does not mean
    // there is a knob to store. For refuse-insert, "off" stays in the value instead.
    EXPECT_TRUE(k.name.empty());
}

}  // namespace
