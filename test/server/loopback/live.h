// Fixture of the loopback tests: a server of its own on port 0 over a fresh store.
#pragma once
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "test/tools/srvclient/srvclient.h"

class Live : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()) << server.serverLogText(); }
    void TearDown() override
    {
        // The log is printed here because the server member is still alive; it goes with the
        // fixture after TearDown.
        if (HasFailure())
            std::cerr << "--- server log ---\n" << server.serverLogText();
    }
    int ctl(const std::vector<std::string> &args)
    {
        return server.ctl(args).status;
    }
    std::string ctlOut(const std::vector<std::string> &args) { return server.ctl(args).out; }
    void addNode(const std::string &name, const std::string &password,
                 const std::vector<std::string> &flags = {})
    {
        std::vector<std::string> a = {"node", "add", name, password};
        a.insert(a.end(), flags.begin(), flags.end());
        // An ASSERT in a helper leaves only the helper: the test body goes on after a failed
        // addNode or signOn, with the failure recorded.
        ASSERT_EQ(ctl(a), 0);
    }
    // A node session signed on with authentication.
    void signOn(tcli::Client &c, const std::string &node = "NODE1",
                const std::string &password = "secret")
    {
        ASSERT_TRUE(c.connect(server.port()));
        tcli::SignOnOutcome o = tcli::signOnNode(c, node, password);
        ASSERT_TRUE(o.ok) << o.failure;
    }
    // GoogleTest builds a new fixture object for each test, so no knob, node or stored object
    // passes from one test to the next.
    tcli::ServerProcess server;
};
