// The real library, loaded as the host loads it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "module/Exports.h"
#include "tests/testkit/TestDatabase.h"

TEST(ModuleLoad, LoadSynchroniseExitTwiceAndUnload) {
    testkit::TestDatabase database;
    // Declared after the database, so the connection closes before the database object is
    // destroyed.
    testkit::Connection host = database.connect();
    testkit::exec(
        host.get(),
        "insert into kravo.kravo_session (name, c_value, n_value) values ('*BDE*LANGUAGE', '2', 1)");

    // RTLD_NOW resolves every function symbol here, so a missing one fails the load instead of a
    // later call.
    void* module = dlopen(MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto dbSync = reinterpret_cast<DBSyncFunction>(dlsym(module, "DBSync"));
    auto libExit = reinterpret_cast<LibExitFunction>(dlsym(module, "LibExit"));
    ASSERT_NE(dbSync, nullptr);
    ASSERT_NE(libExit, nullptr);
    EXPECT_EQ(dlsym(module, "ParametrosSessaoBDE"), nullptr) << "only the exports leave the library";

    // The module borrows the host's connection. It must still be open and answering queries after
    // the library is gone, as the last two checks require.
    dbSync(0, host.get(), 0);
    EXPECT_EQ(testkit::scalar(host.get(), "select count(*) from kravo.kravo_session"), "0");
    libExit();
    // A repeated exit must do no harm.
    libExit();
    EXPECT_EQ(dlclose(module), 0);
    EXPECT_EQ(PQstatus(host.get()), CONNECTION_OK);
    EXPECT_EQ(testkit::scalar(host.get(), "select 1"), "1");
}

TEST(ModuleLoad, UnloadedWithoutLibExitThenLoadedAgain) {
    testkit::TestDatabase database;
    testkit::Connection host = database.connect();
    // The first pass unloads without LibExit and the second calls it, so the second load shows
    // that the skipped exit left nothing behind that stops a new start.
    for (int load = 1; load <= 2; ++load) {
        void* module = dlopen(MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << dlerror();
        reinterpret_cast<DBSyncFunction>(dlsym(module, "DBSync"))(0, host.get(), 0);
        if (load == 2)
            reinterpret_cast<LibExitFunction>(dlsym(module, "LibExit"))();
        EXPECT_EQ(dlclose(module), 0);
    }
    EXPECT_EQ(testkit::scalar(host.get(), "select 1"), "1");
}
