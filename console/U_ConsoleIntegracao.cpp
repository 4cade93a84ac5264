/*
 * Runs the list of integration resources and keeps the database jobs tied to them in step.
 * MainTable's events carry most of the work: opening applies the API filter, scrolling sets the
 * buttons, posting checks the fields and rebuilds the job, and deleting removes it. Adding,
 * changing and deleting pass through the detail window, whose global pointer the post handler also
 * reads. Live events refresh the list, or leave listStale_ set for a later post to retry. The
 * functions that describe a job read a row by its index, not the current record.
 */
#include "console/U_ConsoleIntegracao.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "catalogue/U_CatalogoIntegracao.h"
#include "console/AlertsWindow.h"
#include "console/FailuresWindow.h"
#include "console/JobHistoryWindow.h"
#include "console/ListExport.h"
#include "console/U_ConsoleIntegracaoDetalhe.h"
#include "console/U_ConsoleIntegracaoDetalheLog.h"
#include "console/U_ConsoleIntegracaoForm.h"
#include "console/U_ConsoleIntegracaoStatements.h"
#include "frame/U_Datamodule_Library.h"
#include "frame/U_Utilitarios.h"
#include "platform/ui/Application.h"
#include "platform/values/Errors.h"

using namespace platform::ui;
using namespace resource_list;
using platform::db::DataSetState;
using platform::db::Query;
using platform::db::Variant;

TF_ConsoleIntegracao* F_ConsoleIntegracao = nullptr;

namespace {

const char* const kApiAdministratorsOnly = "Operação permitida somente a usuários administradores de API.";

QString dateTimeText(const Variant& value) {
    const platform::db::DateTime::Parts p = value.toDateTime().parts();
    return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second))
        .toString("dd/MM/yyyy hh:mm:ss");
}

// Breaks a text into lines of at most that many characters at its spaces, so that a long error
// makes a tooltip taller rather than as wide as the screen.
QString wrapLines(const QString& text, int width) {
    QStringList lines;
    // The text's own line breaks are kept: each paragraph is wrapped by itself, and an empty one
    // stays an empty line.
    for (const QString& paragraph : text.split('\n')) {
        QString line;
        for (const QString& word : paragraph.split(' ')) {
            // The 1 is the space that would join the word to the line. At a width of 10, "abcde
            // fghij" needs 5 + 1 + 5 = 11 and is split. A single word longer than the width is
            // left whole on its line.
            if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
                lines << line;
                line.clear();
            }
            line += (line.isEmpty() ? "" : " ") + word;
        }
        lines << line;
    }
    return lines.join('\n');
}

}  // namespace

// Gives the expression for a job's next run, with the frequency in minutes. A decimal comma would
// break the SQL, so "1,5" becomes "(sysdate + (1/24/60) *1.5)"; the expression has no other comma
// to lose.
std::string jobInterval(const std::string& frequency) {
    return SubstituiTudo("(sysdate + (1/24/60) *" + frequency + ")", ",", ".");
}

// Wraps the procedure in an anonymous PL/SQL block that commits after it, so an error in the
// procedure skips the commit.
std::string jobBlock(const std::string& storedProcedure) {
    return " begin     " + storedProcedure + "; " + "    COMMIT;       " + " end;             ";
}

std::string resourceLogsQuery(const std::string& resourceIdText) {
    // One row is enough to refuse the delete: a resource's log may hold millions.
    return "  SELECT 1               from kravo_mat.integracao_log    where Id_Integracao_recurso = " +
           resourceIdText + " fetch first 1 rows only";
}

TF_ConsoleIntegracao::TF_ConsoleIntegracao() {
    setObjectName("F_ConsoleIntegracao");
    setWindowTitle("Console de Integração");

    MainTable.setDatabaseName("data_base");
    for (const char* line : kMainTableLines)
        MainTable.sql().add(line);
    // One pass builds the three lists, so columns and parameters stay in the same order. For
    // columns A and B they are "A, B", ":A, :B" and "A = :A, B = :B". A column added to
    // kWrittenColumns reaches both the insert and the update.
    std::string columnList, valueList, assignments;
    for (const char* columnName : kWrittenColumns) {
        const std::string separator = columnList.empty() ? "" : ", ";
        columnList += separator + columnName;
        valueList += separator + ":" + columnName;
        assignments += separator + columnName + " = :" + columnName;
    }
    UPD_MainTable.insertSql().add("insert into kravo_mat.integracao_recurso");
    UPD_MainTable.insertSql().add("  (" + columnList + ")");
    UPD_MainTable.insertSql().add("values");
    UPD_MainTable.insertSql().add("  (" + valueList + ")");
    UPD_MainTable.modifySql().add("update kravo_mat.integracao_recurso");
    UPD_MainTable.modifySql().add("set");
    UPD_MainTable.modifySql().add("  " + assignments);
    UPD_MainTable.modifySql().add("where");
    UPD_MainTable.modifySql().add("  ID_INTEGRACAO_RECURSO = :OLD_ID_INTEGRACAO_RECURSO");
    // Members may not delete from the table itself, which would let them lock it for everyone: the
    // catalogue's package deletes for an administrator of the resource's API.
    UPD_MainTable.deleteSql().add("BEGIN");
    UPD_MainTable.deleteSql().add(
        "  KRAVO_MAT.PKG_INTEGRACAO_RECURSO.EXCLUIR_RECURSO(:OLD_ID_INTEGRACAO_RECURSO);");
    UPD_MainTable.deleteSql().add("END;");

    MainTable.beforeOpen = [this](Query&) { MainTableBeforeOpen(); };
    MainTable.onNewRecord = [this](Query&) { MainTableNewRecord(); };
    MainTable.beforePost = [this](Query&) { MainTableBeforePost(); };
    MainTable.beforeDelete = [this](Query&) { MainTableBeforeDelete(); };
    MainTable.afterScroll = [this](Query&) { MainTableAfterScroll(); };
    DS_MainTable.onStateChange = [this] { DS_MainTableStateChange(); };

    for (const char* line : kApiFilterLines)
        Q_Filtro.sql().add(line);

    createForm();
    cxGridBandTV = view_Recurso;
}

// The global is cleared only when it points at this window, so destroying one instance does not
// lose another that has taken its place.
TF_ConsoleIntegracao::~TF_ConsoleIntegracao() {
    if (F_ConsoleIntegracao == this)
        F_ConsoleIntegracao = nullptr;
}

// Asks the database on each call and keeps no result, so a right granted or withdrawn counts from
// the next click.
bool TF_ConsoleIntegracao::VerificaUsuarioAdmin() {
    Query q;
    for (const char* line : kAdministratorLines)
        q.sql().add(line);
    q.open();
    return q.fieldByName("API").asFloat() > 0;
}

void TF_ConsoleIntegracao::FormShow() {
    TF_EntryGrid5::FormShow();
    setMaximized();
    MainTable.close();
    MainTable.open();
    view_Recurso->setFocus(Qt::OtherFocusReason);
    AtualizaBotoes();
    cxApi->setEditValue(0);
    Q_Filtro.close();
    Q_Filtro.open();
    followLiveUpdates();
}

// FormShow can run more than once, so an existing connection is kept. After a database error
// liveUpdates_ is still empty, and the next showing tries again.
void TF_ConsoleIntegracao::followLiveUpdates() {
    if (liveUpdates_)
        return;
    try {
        liveUpdates_ = LiveUpdates::acquire();
    } catch (const platform::db::DatabaseError&) {
        // Without them the list works as it always did: F5 reads it again.
        return;
    }
    liveFollower_ =
        liveUpdates_->follow([this](const std::vector<ConsoleEvent>& events) { jobsChanged(events); });
}

void TF_ConsoleIntegracao::jobsChanged(const std::vector<ConsoleEvent>& events) {
    // Events for jobs that no listed row carries cost no reading of the list.
    if (!listShowsJobOf(MainTable, "ID_JOB", events))
        return;
    // A refresh that could not be done is remembered, and MainTableAfterPost takes it up again.
    listStale_ = !refreshKeepingCurrentRow(MainTable, "ID_INTEGRACAO_RECURSO");
}

void TF_ConsoleIntegracao::MainTableBeforeOpen() {
    // The filter block is switched off first and back on only for an API above 0, so a choice of 0
    // or none lists every API. The parameter is set after the block that uses it is on.
    AlternaBlocoSQL(MainTable, {"API"}, false);
    const Variant api = cxApi->editValue();
    if (!api.isNull() && api.toDouble() > 0) {
        AlternaBlocoSQL(MainTable, {"API"}, true);
        MainTable.paramByName("ID_INTEGRACAO_API").setFloat(api.toDouble());
    }
}

// Matches the buttons to the current row. Running on demand needs method "D" with consumption "P";
// starting a job and seeing its history need a job number above 0. Without a row the fields cannot
// be read, so this returns early with the buttons off.
void TF_ConsoleIntegracao::AtualizaBotoes() {
    if (!MainTable.active() || MainTable.isEmpty()) {
        B_Executar->setEnabled(false);
        B_IniciarJob->setEnabled(false);
        B_Historico->setEnabled(false);
        B_CargaInicial->setVisible(false);
        return;
    }
    B_Executar->setEnabled(field("METODO").asString() == "D" && field("FORMA_CONSUMO").asString() == "P");
    B_IniciarJob->setEnabled((field("ID_JOB").isNull() ? 0 : field("ID_JOB").asInteger()) > 0);
    B_Historico->setEnabled(B_IniciarJob->isEnabled());
    B_CargaInicial->setVisible(!field("CARGA_INICIAL").isNull() && field("CARGA_INICIAL").asFloat() == 1);
}

void TF_ConsoleIntegracao::MainTableAfterScroll() {
    AtualizaBotoes();
}

void TF_ConsoleIntegracao::MainTableAfterPost() {
    TF_EntryGrid5::MainTableAfterPost();
    AtualizaBotoes();
    // Retries the refresh that a live event could not make. The flag stays set if it fails again,
    // so a later post has another chance.
    if (listStale_)
        listStale_ = !refreshKeepingCurrentRow(MainTable, "ID_INTEGRACAO_RECURSO");
}

void TF_ConsoleIntegracao::DS_MainTableStateChange() {
    // The log opens only from a list at rest: not during an edit or insert, and not without rows.
    B_Detalhe->setEnabled(MainTable.state() == DataSetState::Browse && !MainTable.isEmpty());
}

void TF_ConsoleIntegracao::cxApiClick() {
    MainTable.close();
    MainTable.open();
}

// Defaults for a new resource. Method "T" is the one for which maintainJob creates a job, so a
// resource posted with these values gets one.
void TF_ConsoleIntegracao::MainTableNewRecord() {
    field("SELECIONADO").setValue(0);
    field("RESOLVE_AUTOMATICO").setValue(1);
    field("FORMA_CONSUMO").setValue("P");
    field("METODO").setValue("T");
    field("FREQUENCIA").setValue(0);
    field("CARGA_INICIAL").setValue(0);
}

void TF_ConsoleIntegracao::B_NovoClick() {
    if (!VerificaUsuarioAdmin()) {
        // The warning alone stops nothing; abortSilently is what keeps the steps below from
        // running.
        showWarning(kApiAdministratorsOnly);
        abortSilently();
    }
    acao = "incluir";
    F_ConsoleIntegracaoDetalhe = &Application::instance().createForm<TF_ConsoleIntegracaoDetalhe>();
    {
        // The inner block ends the detail window's use before the list is read again.
        ReleaseOnExit release(*F_ConsoleIntegracaoDetalhe);
        F_ConsoleIntegracaoDetalhe->NovoRegistro(MainTable);
    }
    MainTable.close();
    MainTable.open();
}

void TF_ConsoleIntegracao::B_AlteraClick() {
    TF_EntryGrid5::B_AlteraClick();
    acao = "alterar";
    F_ConsoleIntegracaoDetalhe = &Application::instance().createForm<TF_ConsoleIntegracaoDetalhe>();
    {
        ReleaseOnExit release(*F_ConsoleIntegracaoDetalhe);
        F_ConsoleIntegracaoDetalhe->AlteraRegistro(MainTable);
    }
    // Goes through the search button, which reads the list again and returns to the row that was
    // being changed.
    B_Localiza->runClickHandler();
}

void TF_ConsoleIntegracao::view_RecursoDblClick() {
    B_Altera->runClickHandler();
}

// The required fields come first: a missing one warns and aborts before maintainJob touches any
// job. The first empty field in the table's order is the one reported.
void TF_ConsoleIntegracao::MainTableBeforePost() {
    const std::pair<const char*, const char*> required[] = {
        {"ID_INTEGRACAO_API", "A API de integração deve ser informada!"},
        {"NOME_RECURSO", "O nome do recurso deve ser informado!"},
        {"FORMA_CONSUMO", "A Forma de Consumo deve ser informada!"},
        {"METODO", "O Método deve ser informado!"},
        {"STORED_PROCEDURE", "O Alvo deve ser informado!"},
    };
    for (const auto& [fieldName, warning] : required) {
        if (field(fieldName).isNull()) {
            showWarning(warning);
            abortSilently();
        }
    }
    maintainJob();
    // The two check boxes are read from the detail window by hand, so a post made without that
    // window leaves both fields as they are.
    if (F_ConsoleIntegracaoDetalhe) {
        field("CARGA_INICIAL").setValue(F_ConsoleIntegracaoDetalhe->cbCargaInicial->isChecked() ? 1 : 0);
        field("GRAVAR_LOG_SUBITEM")
            .setValue(F_ConsoleIntegracaoDetalhe->cxGravarLogSubItem->isChecked() ? 1 : 0);
    }
}

void TF_ConsoleIntegracao::maintainJob() {
    // A new record always gets the job step. An edited one gets it when one of kJobFields differs,
    // as text, from its old value; other edits leave the job and its schedule alone.
    bool rebuild = MainTable.state() == DataSetState::Insert;
    for (const char* fieldName : kJobFields)
        rebuild = rebuild || field(fieldName).value().toString() != field(fieldName).oldValue().toString();
    if (!rebuild)
        return;

    platform::db::Field& jobField = field("ID_JOB");
    // The old job goes before the method is looked at, so a resource that leaves method "T" ends
    // without a job and with ID_JOB empty.
    if (!jobField.isNull() &&
        catalogue::jobExists(jobField.asInteger(), catalogue::JobLookup::WithCountAlias))
        catalogue::removeJob(jobField.asInteger());
    if (field("METODO").asString() != "T") {
        jobField.clear();
        return;
    }
    // A rebuilt job keeps its number: job 41 is removed and created again as 41, so ID_JOB does
    // not change. A new number is taken only when the field is empty.
    const int job = jobField.isNull() ? catalogue::nextJobNumber() : jobField.asInteger();
    const double frequency = field("FREQUENCIA").asFloat();
    // The first run is one interval after the server's time. Dates count in days and a day has
    // 1440 minutes, so a frequency of 30 adds 30/1440 of a day, half an hour.
    catalogue::createJob(job, DataHoraServidor() + frequency / 1440,
                         jobInterval(field("FREQUENCIA").asString()),
                         jobBlock(field("STORED_PROCEDURE").asString()));
    jobField.setValue(job);
}

// Three refusals come before anything is deleted: the user administers no API, does not administer
// this resource's API, or the resource already has log entries. Each ends the click with its own
// warning.
void TF_ConsoleIntegracao::B_ExcluiClick() {
    if (!VerificaUsuarioAdmin()) {
        showWarning(kApiAdministratorsOnly);
        abortSilently();
    }
    if ((field("ADMIN").isNull() ? 0 : field("ADMIN").asFloat()) == 0) {
        showWarning("Operação permitida somente a usuários administradores dessa API.");
        abortSilently();
    }
    Query logs;
    logs.sql().add(resourceLogsQuery(field("ID_INTEGRACAO_RECURSO").asString()));
    logs.open();
    if (!logs.isEmpty()) {
        showWarning("Exclusão não permitida! Existem registros de log dessa integração.");
        abortSilently();
    }
    TF_EntryGrid5::B_ExcluiClick();
    F_ConsoleIntegracaoDetalhe = &Application::instance().createForm<TF_ConsoleIntegracaoDetalhe>();
    ReleaseOnExit release(*F_ConsoleIntegracaoDetalhe);
    F_ConsoleIntegracaoDetalhe->ExcluiRegistro(MainTable, true, 0);
}

// Removes the job along with its resource; left behind, it would go on calling the procedure.
// jobExists is asked first, since the stored number may belong to a job that is already gone.
void TF_ConsoleIntegracao::MainTableBeforeDelete() {
    platform::db::Field& jobField = field("ID_JOB");
    if (!jobField.isNull() && catalogue::jobExists(jobField.asInteger(), catalogue::JobLookup::Plain))
        catalogue::removeJob(jobField.asInteger());
    AtualizaBotoes();
}

void TF_ConsoleIntegracao::B_LocalizaClick() {
    TF_EntryGrid5::B_LocalizaClick();
    // The id is taken before the close, while the row can still be read, and is left null for a
    // closed or empty list. After the reopening, locate returns to that row.
    const Variant current =
        MainTable.active() && !MainTable.isEmpty() ? field("ID_INTEGRACAO_RECURSO").value() : Variant();
    MainTable.close();
    MainTable.open();
    if (!current.isNull())
        MainTable.locate("ID_INTEGRACAO_RECURSO", {current});
}

void TF_ConsoleIntegracao::runIntegration(const std::function<void()>& call) {
    try {
        // The panel's scope ends inside the try, so it is gone before either message appears, also
        // when the call throws. Callers are not told of a failure: those that refresh the list
        // afterwards do so in both cases.
        const WaitingPanel::During waiting(*pnlAguarde);
        call();
    } catch (const std::exception& e) {
        showInformation(std::string("Integrações falharam. ") + "Erro: " + e.what());
        return;
    }
    showInformation("Execução das integrações concluida.");
}

void TF_ConsoleIntegracao::B_ExecutarClick() {
    const std::string resource = field("NOME_RECURSO").asString();
    const std::string target = field("STORED_PROCEDURE").asString();
    runIntegration([&] { catalogue::runOnDemand(resource, target); });
}

void TF_ConsoleIntegracao::B_IniciarJobClick() {
    const int job = field("ID_JOB").asInteger();
    runIntegration([&] { catalogue::runJob(job); });
    B_LocalizaClick();
}

void TF_ConsoleIntegracao::B_CargaInicialClick() {
    const std::string target = field("STORED_PROCEDURE").asString();
    const platform::db::Field& pointer = field("PONTEIRO_INTEGRACAO");
    // The question is asked only when the pointer shows an earlier integration; a first load
    // starts at once. Any answer but Yes leaves without running.
    if (!pointer.isNull() &&
        confirm("Os dados já foram integrados pela última vez em " + pointer.asString() +
                ". Deseja realmente enviar todos os dados novamente?") != ModalResult::Yes)
        return;
    const std::string resourceName = field("NOME_RECURSO").asString();
    const double resourceId = field("ID_INTEGRACAO_RECURSO").asFloat();
    runIntegration([&] { catalogue::runInitialLoad(resourceName, target, resourceId); });
    B_LocalizaClick();
}

void TF_ConsoleIntegracao::view_RecursoCustomDrawCell(const GridColumn&, int row, CellStyle& style) {
    // Looks for the column by name and draws the row as usual if the query has none. The value is
    // taken by row index, as drawing must not depend on the current record.
    const platform::db::Field* broken = MainTable.findField("BROKEN");
    if (!broken || MainTable.rowValue(row, broken->index()).toString() != "Y")
        return;
    style.background = kBrokenJob;
    style.text = Qt::black;
}

void TF_ConsoleIntegracao::B_DetalheClick() {
    auto& log = Application::instance().createForm<TF_ConsoleIntegracaoDetalheLog>();
    ReleaseOnExit release(log);
    log.showModal();
}

void TF_ConsoleIntegracao::B_FalhasClick() {
    auto& failures = Application::instance().createForm<FailuresWindow>();
    ReleaseOnExit release(failures);
    failures.showModal();
    // Read again after the window closes, so that the list shows what changed while it was open.
    B_LocalizaClick();
}

void TF_ConsoleIntegracao::B_HistoricoClick() {
    auto& history = Application::instance().createForm<JobHistoryWindow>();
    ReleaseOnExit release(history);
    // Set up from the current row before showModal, which does not return until the window is
    // closed. Control over the job is offered as administrator only when ADMIN is 1.
    history.showRuns(field("ID_JOB").asInteger(), field("NOME_RECURSO").asString());
    history.jobControl->showJob(field("ID_JOB").asInteger(), field("ADMIN").asInteger() == 1);
    // The list's broken colour follows a reactivation.
    history.jobControl->onReactivated = [this] { B_LocalizaClick(); };
    history.showModal();
}

void TF_ConsoleIntegracao::B_AlertasClick() {
    auto& alerts = Application::instance().createForm<AlertsWindow>();
    ReleaseOnExit release(alerts);
    alerts.refresh();
    alerts.showModal();
}

// A column the query lacks gives the same null as an empty value, so the functions below need one
// check for both.
Variant TF_ConsoleIntegracao::rowValue(int row, const char* fieldName) const {
    const platform::db::Field* found = MainTable.findField(fieldName);
    return found ? MainTable.rowValue(row, found->index()) : Variant();
}

// An empty text means the job is not running, and both callers test for that.
QString TF_ConsoleIntegracao::runningSince(int row) const {
    const Variant since = rowValue(row, "EXECUTANDO_DESDE");
    if (since.isNull())
        return {};
    return QString::fromStdString(siLang_F_EntryGrid5.string("ExecutandoDesde")).arg(dateTimeText(since));
}

// A running job comes first, then a failure not yet made good, and otherwise the text is empty.
// With an error date but FAILURES 0 and BROKEN "N" nothing is shown; with FAILURES 2 the date and
// the error's first line are.
QString TF_ConsoleIntegracao::jobState(int row) const {
    const QString running = runningSince(row);
    if (!running.isEmpty())
        return running;
    // A failure the job's later runs made good is history, not its state: the queue counts the
    // failures since the last success.
    const Variant failedAt = rowValue(row, "DATA_ULTIMO_ERRO");
    const Variant failures = rowValue(row, "FAILURES");
    const bool failing =
        (!failures.isNull() && failures.toDouble() > 0) || rowValue(row, "BROKEN").toString() == "Y";
    if (failedAt.isNull() || !failing)
        return {};
    return dateTimeText(failedAt) + "  " +
           QString::fromStdString(rowValue(row, "ULTIMO_ERRO").toString()).section('\n', 0, 0);
}

// Unlike jobState, this gives the last failure even when later runs succeeded, and adds it to the
// running time instead of choosing between them.
QString TF_ConsoleIntegracao::jobTooltip(int row) const {
    QStringList tip;
    if (const QString running = runningSince(row); !running.isEmpty())
        tip << running;
    if (const Variant failedAt = rowValue(row, "DATA_ULTIMO_ERRO"); !failedAt.isNull()) {
        const QString when = dateTimeText(failedAt);
        const QString error = QString::fromStdString(rowValue(row, "ULTIMO_ERRO").toString());
        // Date and error are filled in by one call, so a "%1" inside the error text is not
        // replaced. Wrapping comes after, on the finished sentence, at 100 characters.
        tip << wrapLines(QString::fromStdString(siLang_F_EntryGrid5.string("UltimaFalha")).arg(when, error),
                         100);
    }
    // A count of zero is left out, as is a null.
    if (const Variant pending = rowValue(row, "PENDENCIAS"); !pending.isNull() && pending.toDouble() > 0)
        tip << QString::fromStdString(siLang_F_EntryGrid5.string("Pendencias"))
                   .arg(pending.toString().c_str());
    // Plain text: Qt looks for markup in the first line only, which is never the error's.
    return tip.join('\n');
}

void TF_ConsoleIntegracao::B_ExportarCsvClick() {
    exportResources(*this);
}
