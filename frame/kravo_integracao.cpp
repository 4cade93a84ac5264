// The library's entry points and its load and exit sequences. This unit is linked last, so that its
// load sequence runs after every other unit of the module has initialised.
#include "frame/kravo_integracao.h"

#include <libpq-fe.h>

#include <cmath>
#include <memory>
#include <utility>

#include "console/U_ConsoleIntegracao.h"
#include "frame/Exports.h"
#include "frame/U_Datamodule_Library.h"
#include "frame/U_Utilitarios.h"
#include "framework/C_PesquisaGlobal2.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/Fonts.h"

namespace {

template <typename T>
void createGlobal(T*& global) {
    global = &platform::ui::Application::instance().createForm<T>();
}

// Sets the global to nothing before its window goes, so that a second call destroys nothing.
template <typename T>
void destroyGlobal(T*& global) {
    platform::ui::Application::instance().destroyForm(std::exchange(global, nullptr));
}

// Owns the globals it creates; being constructed after the registries they use, it is destroyed
// before them when the library unloads without LibExit.
struct LoadSequence {
    LoadSequence() {
        platform::ui::installFontStandIns();
        createGlobal(F_PesquisaGlobal2);
        dataModule = std::make_unique<TDataModule_Library>();
        DataModule_Library = dataModule.get();
    }
    ~LoadSequence() { destroyGlobals(); }

    void destroyGlobals() {
        destroyGlobal(F_PesquisaGlobal2);
        DataModule_Library = nullptr;
        dataModule.reset();
    }

    std::unique_ptr<TDataModule_Library> dataModule;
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

bool RelogioServidorAceitavel(platform::db::DateTime servidor, platform::db::DateTime local) {
    // Whole seconds, as the server's clock counts them: a workstation a fraction of a second into
    // the same second is not a second further away.
    auto segundos = [](platform::db::DateTime d) { return std::llround(d.days() * 86400000.0) / 1000; };
    constexpr long long kTresHoras = 3LL * 3600;
    return std::llabs(segundos(servidor) - segundos(local)) <= kTresHoras;
}

extern "C" {

void KRAVO_HOST_CALL DBSync(std::int32_t, void* databaseHandle, std::int32_t) {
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

void KRAVO_HOST_CALL Ex_F_ConsoleIntegracao(std::int32_t, std::uint8_t modal) {
    platform::ui::Application& app = platform::ui::Application::instance();
    TF_ConsoleIntegracao& console = app.createForm<TF_ConsoleIntegracao>();
    F_ConsoleIntegracao = &console;
    platform::db::DateTime servidor, local;
    try {
        servidor = DataHoraServidor();
        local = platform::db::DateTime::now();
    } catch (...) {
        app.destroyForm(&console);  // never shown
        throw;
    }
    if (!modal) {
        console.showModeless();
        return;
    }
    platform::ui::ReleaseOnExit release(console);
    if (!RelogioServidorAceitavel(servidor, local)) {
        platform::ui::showWarning("Data/hora do servidor é muito diferente do computador local.");
        return;
    }
    console.showModal();
}

void KRAVO_HOST_CALL LibExit() {
    loadSequence.destroyGlobals();
    platform::ui::Application::instance().setExceptionHook(nullptr);
}
}
