// The library's entry points and its load and exit sequences. This unit is linked last, so that its
// load sequence runs after every other unit of the module has initialised.
#include "frame/kravo_integracao.h"

#include <libpq-fe.h>

#include <memory>
#include <stdexcept>

#include "frame/Exports.h"
#include "frame/U_Datamodule_Library.h"
#include "frame/U_Utilitarios.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"

namespace {

// Owns the globals it creates; being constructed after the registries they use, it is destroyed
// before them when the library unloads without LibExit. An initialiser must not throw (the host would
// die in terminate): a failure is kept, and the exports raise it to the host.
struct LoadSequence {
    LoadSequence() {
        try {
            dataModule = std::make_unique<TDataModule_Library>();
            DataModule_Library = dataModule.get();
        } catch (const std::exception& e) {
            error = std::string("The module did not load: ") + e.what();
        }
    }
    std::unique_ptr<TDataModule_Library> dataModule;
    std::string error;
} loadSequence;

int languageNumber(const std::string& value) {
    try {
        const std::int64_t number = platform::db::parseInteger(value);
        return number >= 1 && number <= 3 ? static_cast<int>(number) : 1;
    } catch (const platform::db::ConversionError&) {
        return 1;
    }
}

}  // namespace

void verificaCarregamento() {
    if (!loadSequence.error.empty())
        throw std::runtime_error(loadSequence.error);
}

std::string ParametrosSessaoBDE() {
    platform::db::Query q;
    q.sql().add("select * from kravo.kravo_session where name like '*BDE*%' order by n_value");
    q.open();
    std::string lines;
    for (q.first(); !q.eof(); q.next())
        lines += SubstituiTudo(q.fieldByName("name").asString(), "*BDE*", "") + "=" +
                 q.fieldByName("c_value").asString() + "\n";
    q.sql().setText("delete kravo.kravo_session where name like '*BDE*%'");
    q.execSql();
    return lines;
}

extern "C" {

void KRAVO_HOST_CALL DBSync(std::int32_t, void* databaseHandle, std::int32_t) {
    verificaCarregamento();
    auto* host = static_cast<PGconn*>(databaseHandle);
    platform::db::Database& db = DataModule_Library->Database1;
    platform::ui::Application::instance().ensureMainWindow();
    db.close();
    db.attach(host);
    const std::string params = ParametrosSessaoBDE();
    db.detach();
    db.setParams(params);
    db.attach(host);
    DataModule_Library->siLangDispatcher_Main.setActiveLanguage(languageNumber(db.paramValue("LANGUAGE")));
}

void KRAVO_HOST_CALL LibExit() {
    DataModule_Library = nullptr;
    loadSequence.dataModule.reset();
    platform::ui::Application::instance().setExceptionHook(nullptr);
}
}
