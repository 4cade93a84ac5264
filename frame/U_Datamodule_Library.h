#pragma once

#include <memory>

#include "platform/db/Database.h"
#include "platform/language/Language.h"
#include "platform/ui/TextLocalizer.h"

// The alias of the read connection, which the windows that only read name: the hot standbys of the
// setting READ SERVER, or Database1 when there is none.
inline constexpr const char* kReadDatabaseAlias = "Data_Base_Leitura";

// The module's shared non-visual container: the database connection every query reaches through the
// alias "Data_Base", the read connection, the interface-language dispatcher, and the localizer of the
// grids' built-in texts.
class TDataModule_Library {
  public:
    TDataModule_Library();
    TDataModule_Library(const TDataModule_Library&) = delete;
    TDataModule_Library& operator=(const TDataModule_Library&) = delete;

    platform::ui::LanguageDispatcher siLangDispatcher_Main{{"Portuguese", "Spanish", "English"}};
    platform::db::Database Database1{"Data_Base"};
    // A read-only session of its own on the standbys, as the user of Database1 with the role and
    // company of its session; null without a read server (its alias then names Database1).
    std::unique_ptr<platform::db::Database> DatabaseLeitura;
    platform::ui::TextLocalizer cxLocalizer;

    // Switches the company the server session works for.
    void SetEmpresa(double codigo_empresa);

    void DataModuleCreate();
    // Runs only when Database1 logs in by itself, never when the host's connection is attached.
    void Database1AfterConnect();
    // Gives the read connection the session of Database1: its role, the session set-up and its company.
    void DatabaseLeituraAfterConnect();
    // Lets the read connection see what Database1 has committed: a standby is waited for until it
    // has replayed the primary's log up to now, for a few seconds at most.
    void awaitReadConnection();
    // Closes the read connection, whose next use logs in as Database1's user again.
    void closeReadConnection();
    // Points the read connection at these servers (a libpq connection string), or at Database1 when
    // empty; the setting READ SERVER gives them when the module loads.
    void useReadServer(const std::string& server);
};

extern TDataModule_Library* DataModule_Library;

// Loads the grids' text translations from traducaodevexpress.ini in the folder, when the file is there.
void loadGridTranslation(platform::ui::TextLocalizer& localizer, const std::string& folder);

// The connection parameters Database1 ships with; the host's rows replace them in DBSync.
std::string shippedDatabaseParams(const std::string& serverName, const std::string& userName,
                                  const std::string& password);
