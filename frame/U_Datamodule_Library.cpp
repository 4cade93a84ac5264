#include "frame/U_Datamodule_Library.h"

#include <filesystem>

#include "frame/ModuleSettings.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"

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

TDataModule_Library::TDataModule_Library() {
    const ModuleSettings settings = ModuleSettings::load();
    Database1.setParams(shippedDatabaseParams(settings.serverName, settings.userName, settings.password));
    Database1.afterConnect = [this](platform::db::Database&) { Database1AfterConnect(); };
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

double defaultCompany(const platform::db::Database& db) {
    try {
        return platform::db::parseFloat(db.paramValue("DEFAULT COMPANY"));
    } catch (const platform::db::ConversionError&) {
        return 1;
    }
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
    q.sql().setText("BEGIN KRAVO.PKG_KRAVO.SET_EMPRESA(:empresa); END;");
    q.paramByName("empresa").setFloat(defaultCompany(Database1));
    q.execSql();
}

void TDataModule_Library::SetEmpresa(double codigo_empresa) {
    Query q;
    q.sql().add("BEGIN KRAVO.PKG_KRAVO.SET_EMPRESA(:empresa); END;");
    q.paramByName("empresa").setFloat(codigo_empresa);
    q.execSql();
}
