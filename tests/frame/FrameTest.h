#pragma once

#include <gtest/gtest.h>

#include "frame/Exports.h"
#include "frame/U_Datamodule_Library.h"
#include "tests/testkit/TestDatabase.h"

// The module as loaded into this test process, with a host connection to a fresh database.
class FrameTest : public ::testing::Test {
  protected:
    ~FrameTest() override {
        if (DataModule_Library)
            DataModule_Library->Database1.close();
    }

    // Writes the host's parameter rows (name, value), numbered in the given order.
    void writeHostRows(const std::vector<std::pair<std::string, std::string>>& rows) {
        int n = 0;
        for (const auto& [name, value] : rows)
            testkit::exec(host.get(), "insert into kravo.kravo_session (name, c_value, n_value) values ('" +
                                          name + "', '" + value + "', " + std::to_string(++n) + ")");
    }
    void sync() { DBSync(0, host.get(), 0); }
    std::string onHost(const std::string& sql) { return testkit::scalar(host.get(), sql); }

    testkit::TestDatabase database;
    testkit::Connection host = database.connect();
};
