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

    // Writes the host's parameter rows (name, value), numbered in the given order but stored last first,
    // so that only their numbers give the order.
    void writeHostRows(const std::vector<std::pair<std::string, std::string>>& rows) {
        for (auto n = static_cast<int>(rows.size()); n > 0; --n) {
            const auto& [name, value] = rows[static_cast<std::size_t>(n - 1)];
            testkit::exec(host.get(), "insert into kravo.kravo_session (name, c_value, n_value) values ('" +
                                          name + "', '" + value + "', " + std::to_string(n) + ")");
        }
    }
    void sync() { DBSync(0, host.get(), 0); }
    std::string onHost(const std::string& sql) { return testkit::scalar(host.get(), sql); }

    testkit::TestDatabase database;
    testkit::Connection host = database.connect();
};
