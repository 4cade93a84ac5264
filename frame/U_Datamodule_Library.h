#pragma once

#include "platform/db/Database.h"
#include "platform/ui/Language.h"
#include "platform/ui/TextLocalizer.h"

// The module's shared non-visual container: the database connection every query reaches through the
// alias "Data_Base", the interface-language dispatcher, and the localizer of the grids' built-in texts.
class TDataModule_Library {
  public:
    TDataModule_Library();
    TDataModule_Library(const TDataModule_Library&) = delete;
    TDataModule_Library& operator=(const TDataModule_Library&) = delete;

    platform::ui::LanguageDispatcher siLangDispatcher_Main{{"Portuguese", "Spanish", "English"}};
    platform::db::Database Database1{"Data_Base"};
    platform::ui::TextLocalizer cxLocalizer;

    // Switches the company the server session works for.
    void SetEmpresa(double codigo_empresa);

    void DataModuleCreate();
    // Runs only when Database1 logs in by itself, never when the host's connection is attached.
    void Database1AfterConnect();
};

extern TDataModule_Library* DataModule_Library;

// Loads the grids' text translations from traducaodevexpress.ini in the folder, when the file is there.
void loadGridTranslation(platform::ui::TextLocalizer& localizer, const std::string& folder);

// The connection parameters Database1 ships with; the host's rows replace them in DBSync.
std::string shippedDatabaseParams(const std::string& serverName, const std::string& userName,
                                  const std::string& password);
