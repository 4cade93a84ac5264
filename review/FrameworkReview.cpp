/*
 * Opens framework windows one after another and has the snapshot walk record them. The pattern
 * throughout is to hand walk_.expect a handler first and then make the call that brings the window
 * up; the handler records the window, works its buttons and closes it. Message boxes get no
 * handler of their own and are told apart by the message context set before them. The search
 * windows are reached through global pointers, which must be set before run is called.
 */
#include "review/FrameworkReview.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <stdexcept>
#include <string_view>
#include <tuple>

#include "framework/C_EntryGrid5.h"
#include "framework/C_FiltroGlobal2.h"
#include "framework/C_PesquisaGlobal.h"
#include "framework/C_PesquisaGlobal5.h"
#include "framework/C_PesquisaGlobal5Report.h"
#include "host/SnapshotWalk.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "reports/U_ProcessarContabilizacaoInconsistencia.h"

namespace {

// Finds the button by object name at any depth. A name that matches nothing is passed over
// silently, so a renamed button shows only in what fails to happen next.
void click(QWidget& window, const char* button) {
    if (auto* b = window.findChild<QAbstractButton*>(button))
        b->click();
}

// Every entry of the demo's log, enough for a listing of several pages.
class LogBrowseWindow : public TF_EntryGrid5 {
  public:
    LogBrowseWindow() {
        setObjectName("F_LogIntegracao");
        setWindowTitle("Log de Integração");
        // The inner select is wrapped as l, so that conditions placed at the WHERE marker can use
        // its column names. The query is only prepared here; browseWindow opens it.
        MainTable.sql().setText(
            "select * from (select id_integracao_log, identificador, situacao, data_criacao_log, "
            "chave_caracter "
            "from kravo_mat.integracao_log) l\n/* Clausula WHERE */\n/* Clausula ORDER BY */\n"
            "ORDER BY \"ID_INTEGRACAO_LOG\"");
        Grid = new platform::ui::DataGrid(clientArea(), "DBGrid1");
        const std::tuple<const char*, const char*, int> columns[] = {
            {"ID_INTEGRACAO_LOG", "Id", 60},
            {"IDENTIFICADOR", "Identificador", 280},
            {"SITUACAO", "Situação", 90},
            {"DATA_CRIACAO_LOG", "Data/Hora do envio", 150},
            {"CHAVE_CARACTER", "Chave", 110}};
        for (const auto& [field, caption, width] : columns)
            Grid->addColumn({field, field, QString::fromUtf8(caption), width});
        Grid->setDataSource(&DS_MainTable);
        auto* layout = new QVBoxLayout(clientArea());
        layout->addWidget(Grid);
    }
};

// One criterion of the filter builder, as its row would be typed.
void setCriterion(TF_FiltroGlobal2& builder, const char* field, const char* op, const char* value) {
    // Rows already in the builder are removed first, so the filter consists of this one criterion
    // alone.
    while (!builder.Q_Criterio.isEmpty())
        builder.Q_Criterio.deleteRecord();
    builder.Q_Criterio.append();
    const std::pair<const char*, const char*> fields[] = {
        {"CONECTOR", "E"}, {"CAMPO", field}, {"OPERADOR", op}, {"VALOR1", value}, {"VALOR2", ""}};
    for (const auto& [name, text] : fields)
        builder.Q_Criterio.fieldByName(name).setValue(text);
    // Posting ends the insert, so that the row is stored before OK is run.
    builder.Q_Criterio.post();
}

}  // namespace

void FrameworkReview::run() {
    searchDialogs();
    browseWindow();
    errorDialog();
    inconsistencyReport();
    messageBoxes();
}

void FrameworkReview::searchDialogs() {
    // Serves dialogs that need no action before their picture. The state is captured as a pointer,
    // so callers must pass text that outlives the dialog, such as a literal.
    const auto recordAndCancel = [this](const char* state) {
        walk_.expect([this, state](QWidget& dialog) {
            walk_.record(dialog, state);
            dialog.close();
        });
    };
    F_PesquisaGlobal->Query.sql().setText(
        "select id_integracao_api \"Código\", nome from kravo_mat.integracao_api\n"
        "where upper(nome) like :WordSearch");
    F_PesquisaGlobal->ResultField = 2;
    F_PesquisaGlobal->WordSearch = true;
    // This dialog lists nothing until a search: an empty word finds every row.
    walk_.expect([this](QWidget& dialog) {
        click(dialog, "B_Pesquisa");
        walk_.record(dialog, "search");
        dialog.close();
    });
    F_PesquisaGlobal->Open();

    recordAndCancel("search");
    F_PesquisaGlobal5->Open(
        "select r.id_integracao_recurso \"Código\", r.nome_recurso \"Recurso\", "
        "a.nome \"API\" from kravo_mat.integracao_recurso r "
        "join kravo_mat.integracao_api a on a.id_integracao_api = r.id_integracao_api",
        1, 2, 3, pgWordSearch, "Recurso");

    TParametrosPesquisa& searchParams = F_PesquisaGlobal5Report->parametrosPesquisa;
    // Ordering is by position: the constant sel column is 1, so 2 sorts by the id.
    searchParams.Sql =
        "select 0 sel, id_integracao_api \"Código\", nome \"API\" from kravo_mat.integracao_api "
        "order by 2";
    searchParams.utilizaMultiplasSelecao = true;
    recordAndCancel("multiple-selection");
    F_PesquisaGlobal5Report->Open();
}

void FrameworkReview::browseWindow() {
    LogBrowseWindow window;
    // Showing the browse window also counts as a window to expect; the empty handler takes it
    // without a picture and leaves it open for the steps below.
    walk_.expect([](QWidget&) {});
    window.showModeless();
    window.MainTable.open();
    QApplication::processEvents();

    // The builder checks its criteria once it has closed with OK: each error box follows a filter.
    const std::tuple<const char*, const char*, const char*, const char*> refused[] = {
        {"filter-date", "DATA_CRIACAO_LOG", "INICIADO", "01/01/2026"},
        {"filter-criterion", "ID_INTEGRACAO_LOG", "IGUAL", "1 or 1=1"},
    };
    for (const auto& [context, field, op, value] : refused) {
        // The copies by name are needed because C++17 does not let a lambda capture structured
        // bindings directly.
        walk_.expect([this, context = context, field = field, op = op, value = value](QWidget& dialog) {
            // The cast is to a reference, so a window of another type throws std::bad_cast instead
            // of being filled in wrongly.
            auto& builder = dynamic_cast<TF_FiltroGlobal2&>(dialog);
            setCriterion(builder, field, op, value);
            // Both passes open the same builder, so only the first takes its picture. The
            // string_view compares the text, not the pointers.
            if (std::string_view(context) == "filter-date")
                walk_.record(builder, "filter-builder");
            builder.B_OK->runClickHandler();
        });
        // Must be set before the filter button runs, since the error box appears during that call:
        // the first box comes under filter-date, the second under filter-criterion.
        walk_.setMessageContext(context);
        window.B_Filtro->runClickHandler();
    }
    walk_.setMessageContext({});

    // One handler takes two pictures of the same preview, so the log must fill more than one page
    // for them to differ.
    walk_.expect([this](QWidget& preview) {
        walk_.record(preview, "listing-page-1");
        click(preview, "B_Ultima");
        walk_.record(preview, "listing-last-page");
        click(preview, "B_Fechar");
    });
    window.B_Print->runClickHandler();
    window.close();
}

void FrameworkReview::errorDialog() {
    walk_.expect([this](QWidget& dialog) {
        walk_.record(dialog, "error");
        auto* memo = dialog.findChild<QPlainTextEdit*>("Memo1");
        auto* menu = dialog.findChild<QMenu*>("PopupMenu1");
        if (memo && menu) {
            // Emitting the signal stands in for a right click at that point of the memo. The menu
            // has to open without blocking, because its picture is taken after the signal returns
            // and pending events have run.
            emit memo->customContextMenuRequested(QPoint(40, 30));
            QApplication::processEvents();
            walk_.record(dialog, "error-technical-text-menu", menu);
            menu->close();
        }
        click(dialog, "SpeedButton1");
    });
    // The exception is thrown inside dispatch, so it takes the path of an error raised by a
    // window's own handler.
    platform::ui::Application::instance().dispatch([] {
        throw std::runtime_error(
            "ORA-01400: não é possível inserir NULL em "
            "(\"KRAVO_MAT\".\"INTEGRACAO_RECURSO\".\"NOME_RECURSO\")");
    });
}

void FrameworkReview::inconsistencyReport() {
    walk_.expect([this](QWidget& window) {
        walk_.record(window, "accounting");
        // What the report prints, which the window does not show: the company at its head.
        if (auto* report = dynamic_cast<TF_ProcessarContabilizacaoInconsistencia*>(&window))
            report->Relatorio.saveToPdf(walk_.fileFor(window.objectName(), "accounting-report", "pdf"));
        window.close();
    });
    // The exception type is the same as in errorDialog, so only the message text can lead to a
    // different window here.
    platform::ui::Application::instance().dispatch(
        [] { throw std::runtime_error("ORA-20500: CTB_ONLINE - Contabilização online recusada"); });
}

void FrameworkReview::messageBoxes() {
    // All four boxes share this context, which is cleared afterwards so that it does not carry
    // over to later ones. The answer to the confirmation is not used, and nothing is deleted.
    walk_.setMessageContext("module");
    platform::ui::showInformation("Execução das integrações concluida.");
    platform::ui::showWarning("Operação permitida somente a usuários administradores de API.");
    platform::ui::showError("Erro no filtro!");
    platform::ui::confirm("Deseja excluir registro?");
    walk_.setMessageContext({});
}
