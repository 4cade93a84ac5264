/*
 * Sets up the module's two database connections and keeps their sessions alike. Database1 gets its
 * parameters from the settings and, on logging in by itself, its role, session set-up and company.
 * The read connection is either a second alias of Database1 or a Database of its own, whose login,
 * role and company are copied from Database1 each time it connects. A company change therefore
 * goes to both sessions, and a reader that needs fresh commits calls awaitReadConnection first.
 */
#include "frame/U_Datamodule_Library.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "frame/ModuleSettings.h"
#include "platform/db/Query.h"
#include "platform/values/Errors.h"

using platform::db::Query;

TDataModule_Library* DataModule_Library = nullptr;

std::string shippedDatabaseParams(const std::string& serverName, const std::string& userName,
                                  const std::string& password) {
    return "SERVER NAME=" + serverName +
           "\nNET PROTOCOL=TNS\nOPEN MODE=READ/WRITE\nSCHEMA CACHE "
           "SIZE=8\nLANGDRIVER=BLLT1PT0\nSQLQRYMODE=SERVER\n"
           "SQLPASSTHRU MODE=SHARED AUTOCOMMIT\nSCHEMA CACHE TIME=-1\nMAX ROWS=-1\nBATCH COUNT=200\n"
           "ENABLE SCHEMA CACHE=FALSE\nSCHEMA CACHE DIR=\nENABLE BCD=FALSE\nENABLE INTEGERS=FALSE\n"
           "LIST SYNONYMS=NONE\nROWSET SIZE=20\nBLOBS TO CACHE=6144\nBLOB SIZE=8192\nUSER NAME=" +
           userName + "\nPASSWORD=" + password + "\nDEFAULT COMPANY=1\n";
}

// The handlers are in place before anything connects, so the first login already gets its session
// set-up. An error from the settings file leaves the constructor, and LoadSequence keeps it for
// the exports to raise.
TDataModule_Library::TDataModule_Library() {
    const ModuleSettings settings = ModuleSettings::load();
    Database1.setParams(shippedDatabaseParams(settings.serverName, settings.userName, settings.password));
    Database1.afterConnect = [this](platform::db::Database&) { Database1AfterConnect(); };
    useReadServer(settings.readServer);
    siLangDispatcher_Main.setQtLocales({"pt_BR", "es", ""});
    DataModuleCreate();
}

void loadGridTranslation(platform::ui::TextLocalizer& localizer, const std::string& folder) {
    const std::filesystem::path file = std::filesystem::path(folder) / "traducaodevexpress.ini";
    if (!std::filesystem::exists(file))
        return;
    localizer.loadFromFile(file.string());
    localizer.setLanguageIndex(1);
    localizer.setActive(true);
}

void TDataModule_Library::DataModuleCreate() {
    // Beside the host's executable, not beside the module.
    loadGridTranslation(cxLocalizer, std::filesystem::read_symlink("/proc/self/exe").parent_path().string());
}

namespace {

// A parameter that does not parse as a number gives company 1, so a login does not fail for it.
double defaultCompany(const platform::db::Database& db) {
    try {
        return platform::db::parseFloat(db.paramValue("DEFAULT COMPANY"));
    } catch (const platform::db::ConversionError&) {
        return 1;
    }
}

// Sets the company the server session of that connection works for.
void setCompany(const char* alias, double company) {
    Query q(alias);
    q.sql().add("BEGIN KRAVO.PKG_KRAVO.SET_EMPRESA(:empresa); END;");
    q.paramByName("empresa").setFloat(company);
    q.execSql();
}

}  // namespace

void TDataModule_Library::Database1AfterConnect() {
    Query q;
    // The password is read when needed, kept nowhere else and bound: whatever its characters, it
    // never becomes statement text.
    q.sql().add("SET ROLE KRAVO_USER IDENTIFIED BY :senha");
    q.paramByName("senha").setString(ModuleSettings::load().rolePassword);
    q.execSql();
    q.sql().setText("BEGIN KRAVO.SET_NLS_PARAMETERS; END;");
    q.execSql();
    setCompany("Data_Base", defaultCompany(Database1));
}

// Runs on each login of the read connection. The first query asks Database1's session for its
// present role and company, so a company chosen since the module loaded carries over too.
void TDataModule_Library::DatabaseLeituraAfterConnect() {
    Query session;
    session.sql().add("select current_user papel, KRAVO.PKG_KRAVO.GET_EMPRESA empresa from dual");
    session.open();
    const std::string role = session.fieldByName("papel").asString();
    const double company = session.fieldByName("empresa").asFloat();
    Query q(kReadDatabaseAlias);
    // The role as the server named it, bound: the host may have enabled it without the password.
    q.sql().add("select set_config('role', :papel, false) from dual");
    // The false in set_config makes the role last for the session; with true it would end with the
    // transaction.
    q.paramByName("papel").setString(role);
    q.open();
    q.close();
    q.sql().setText("BEGIN KRAVO.SET_NLS_PARAMETERS; END;");
    q.execSql();
    if (company != 0)  // 0: the session works for every company, as it starts
        setCompany(kReadDatabaseAlias, company);
}

// Both earlier arrangements are undone first, so the alias never names two connections and the
// call can be repeated with another server or with none.
void TDataModule_Library::useReadServer(const std::string& server) {
    DatabaseLeitura.reset();
    Database1.removeAlias(kReadDatabaseAlias);
    if (server.empty()) {
        Database1.addAlias(kReadDatabaseAlias);
        return;
    }
    DatabaseLeitura = std::make_unique<platform::db::Database>(kReadDatabaseAlias);
    DatabaseLeitura->setReadOnly(true);
    // The server string is captured by value, because this runs at a later connect, when the
    // caller's string may be gone.
    DatabaseLeitura->beforeConnect = [this, server](platform::db::Database& read) {
        // Logged in as whoever Database1 is: the host's user, or the module's own login.
        if (!Database1.connected())
            Database1.open();
        read.setParams(Database1.loginParamsFor(server));
    };
    DatabaseLeitura->afterConnect = [this](platform::db::Database&) { DatabaseLeituraAfterConnect(); };
}

// Call it after the commit that the reader must see. With no read server there is nothing to wait
// for, as both aliases share one session.
void TDataModule_Library::awaitReadConnection() {
    if (!DatabaseLeitura)
        return;
    Query primary;
    primary.sql().add("select pg_current_wal_insert_lsn() lsn from dual");
    primary.open();
    // The position is taken once, before the loop, so commits made by others meanwhile do not
    // prolong the wait.
    const std::string position = primary.fieldByName("lsn").asString();
    Query replayed(kReadDatabaseAlias);
    // Null where the read server is no standby: it has everything already.
    replayed.sql().add(
        "select coalesce(pg_last_wal_replay_lsn() >= cast(:lsn as pg_lsn), true) ok from dual");
    replayed.paramByName("lsn").setString(position);
    constexpr auto kLongestWait = std::chrono::seconds(5);
    const auto deadline = std::chrono::steady_clock::now() + kLongestWait;
    for (;;) {
        replayed.close();
        replayed.open();
        // The standby is asked at least once, and one that has caught up costs no sleep. When five
        // seconds have passed the method returns normally too, so the caller may then still read
        // older rows.
        if (replayed.fieldByName("ok").asBoolean() || std::chrono::steady_clock::now() > deadline)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void TDataModule_Library::closeReadConnection() {
    if (DatabaseLeitura)
        DatabaseLeitura->close();
}

void TDataModule_Library::SetEmpresa(double codigo_empresa) {
    setCompany("Data_Base", codigo_empresa);
    // Unlike at login, a company of 0 is sent as well, since an open session may still hold the
    // one set before.
    if (DatabaseLeitura && DatabaseLeitura->connected())  // a later login asks Database1
        setCompany(kReadDatabaseAlias, codigo_empresa);
}
