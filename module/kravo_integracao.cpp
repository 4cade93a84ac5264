// The library's entry points and its load and exit sequences. This unit is linked last, so that its
// load sequence runs after every other unit of the module has initialised.
#include "module/kravo_integracao.h"

#include <libpq-fe.h>

#include <QCoreApplication>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <utility>

#include "console/U_ConsoleIntegracao.h"
#include "frame/U_Datamodule_Library.h"
#include "frame/U_Utilitarios.h"
#include "framework/C_PesquisaGlobal.h"
#include "framework/C_PesquisaGlobal2.h"
#include "framework/C_PesquisaGlobal5.h"
#include "framework/C_PesquisaGlobal5Report.h"
#include "module/Exports.h"
#include "module/U_Erro.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/Fonts.h"
#include "platform/values/Errors.h"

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

// The global windows, owned by the application object, in the order of their creation.
void createGlobalWindows() {
    createGlobal(F_PesquisaGlobal);
    createGlobal(F_PesquisaGlobal2);
    createGlobal(F_PesquisaGlobal5);
    createGlobal(F_PesquisaGlobal5Report);
    createGlobal(F_Erro);
}

void destroyGlobalWindows() {
    destroyGlobal(F_PesquisaGlobal);
    destroyGlobal(F_PesquisaGlobal2);
    destroyGlobal(F_PesquisaGlobal5);
    destroyGlobal(F_PesquisaGlobal5Report);
    destroyGlobal(F_Erro);
}

// Owns the globals it creates; being constructed after the registries they use, it is destroyed
// before them when the library unloads without LibExit. The windows need the host's QApplication: a
// program that links the module in creates it after this sequence has run, so the windows then
// follow its creation; they always go before the QApplication does. An initialiser must not throw
// (the host would die in terminate): a failure is kept, and the exports raise it to the host.
struct LoadSequence {
    LoadSequence() {
        try {
            platform::ui::installFontStandIns();
            if (QCoreApplication::instance())
                createGlobalWindows();
            else
                qAddPreRoutine(createGlobalWindows);
            qAddPostRoutine(destroyGlobalWindows);
            dataModule = std::make_unique<TDataModule_Library>();
            DataModule_Library = dataModule.get();
        } catch (const std::exception& e) {
            error = std::string("The module did not load: ") + e.what();
        }
    }
    ~LoadSequence() {
        qRemovePostRoutine(destroyGlobalWindows);
        if (QCoreApplication::instance())
            destroyGlobalWindows();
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

void checkLoad() {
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

bool serverClockAcceptable(platform::db::DateTime serverTime, platform::db::DateTime local) {
    // Whole seconds, as the server's clock counts them: a workstation a fraction of a second into
    // the same second is not a second further away.
    auto seconds = [](platform::db::DateTime d) { return std::llround(d.days() * 86400000.0) / 1000; };
    constexpr long long kThreeHours = 3LL * 3600;
    return std::llabs(seconds(serverTime) - seconds(local)) <= kThreeHours;
}

extern "C" {

void KRAVO_HOST_CALL DBSync(std::int32_t, void* databaseHandle, std::int32_t) {
    checkLoad();
    auto* host = static_cast<PGconn*>(databaseHandle);
    platform::db::Database& db = DataModule_Library->Database1;
    platform::ui::Application::instance().ensureMainWindow();
    platform::ui::Application::instance().setExceptionHook(
        [](const std::exception& e) { F_Erro->Translate(e); });
    db.close();
    DataModule_Library->closeReadConnection();  // its next login follows the new connection
    db.attach(host);
    try {
        db.checkSessionKept();
    } catch (...) {
        db.detach();
        throw;
    }
    const std::string params = ParametrosSessaoBDE();
    db.detach();
    db.setParams(params);
    db.attach(host);
    // The global windows were made before the module's languages existed.
    for (platform::ui::TranslationComponent* texts :
         {&F_PesquisaGlobal->siLang_F_Pesquisa, &F_PesquisaGlobal2->siLang_F_Pesquisa,
          &F_PesquisaGlobal5->siLang_F_Pesquisa, &F_PesquisaGlobal5Report->siLang_F_Pesquisa,
          &F_Erro->siLang_F_Erro})
        texts->bind(DataModule_Library->siLangDispatcher_Main);
    DataModule_Library->siLangDispatcher_Main.setActiveLanguage(languageNumber(db.paramValue("LANGUAGE")));
}

void KRAVO_HOST_CALL Ex_F_ConsoleIntegracao(std::int32_t, std::uint8_t modal) {
    checkLoad();
    platform::ui::Application& app = platform::ui::Application::instance();
    TF_ConsoleIntegracao& console = app.createForm<TF_ConsoleIntegracao>();
    F_ConsoleIntegracao = &console;
    platform::db::DateTime serverTime, local;
    try {
        serverTime = DataHoraServidor();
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
    if (!serverClockAcceptable(serverTime, local)) {
        platform::ui::showWarning("Data/hora do servidor é muito diferente do computador local.");
        return;
    }
    console.showModal();
}

void KRAVO_HOST_CALL LibExit() {
    destroyGlobalWindows();
    DataModule_Library = nullptr;
    loadSequence.dataModule.reset();
    platform::ui::Application::instance().setExceptionHook(nullptr);
}
}
