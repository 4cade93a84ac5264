#pragma once

#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "frame/U_Datamodule_Library.h"
#include "module/Exports.h"
#include "tests/testkit/DatabaseTest.h"

// The module as loaded into this test process, with a host connection to a fresh database.
class FrameTest : public testkit::DatabaseTest {
  protected:
    ~FrameTest() override {
        unsetenv("KRAVO_INTEGRACAO_SETTINGS");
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
    // Writes the module's settings file, readable by its owner only, and points the module at it.
    void useSettings(const std::string& text) {
        const std::filesystem::path path =
            std::filesystem::path(settingsDir.path().toStdString()) / "kravo.conf";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        std::filesystem::permissions(path,
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::replace);
        setenv("KRAVO_INTEGRACAO_SETTINGS", path.c_str(), 1);
    }
    // Points the module's own connection at the test database, to log in by itself on first use.
    void selfLoginParams(const std::string& extra = {}) {
        platform::db::Database& db = DataModule_Library->Database1;
        db.close();
        db.setParams("SERVER NAME=" + database.connectionString() + "\nUSER NAME=postgres\n" + extra);
    }
    QTemporaryDir settingsDir;
};
