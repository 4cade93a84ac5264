/*
 * Shows and re-runs the integration log of one resource. The filter boxes become a LogFilter,
 * whose values are bound to five queries so that the list, sub-items, ties, total and new-entry
 * count all describe the same search. search() fills the list and remembers its filter and limit,
 * which lets repeatSearch() run it again and lets live events be counted against the newest listed
 * id. Marks are written to the rows held in memory, and b_ExecutarClick() runs the marked rows in
 * turn, reads back their outcomes and repeats the search. The main console must stand on a
 * resource beforehand, since its id is read from there.
 */
#include "console/U_ConsoleIntegracaoDetalheLog.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "catalogue/U_CatalogoIntegracao.h"
#include "console/DocumentSearch.h"
#include "console/ListExport.h"
#include "console/LogDateBox.h"
#include "console/LogFilter.h"
#include "console/ResendOutcomeWindow.h"
#include "console/ResendPreviewWindow.h"
#include "console/U_ConsoleIntegracao.h"
#include "console/U_ConsoleIntegracaoDetalheLogForm.h"
#include "console/U_ConsoleIntegracaoDetalheLogJson.h"
#include "console/U_ConsoleIntegracaoDetalheLogStatements.h"
#include "frame/U_Datamodule_Library.h"
#include "frame/U_Utilitarios.h"
#include "platform/scope/ScopeExit.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/values/Errors.h"

using namespace platform::ui;
using namespace log_viewer;
using platform::db::DataSetState;
using platform::db::DateTime;
using platform::db::Query;
using platform::db::Variant;

namespace {

// One second short of the next day: a date-only bound then covers its whole final day.
constexpr double kEndOfDay = 1.0 - 1.0 / 86400.0;

// Marks and cell edits stay in memory; these statements keep them there if ever applied.
void skipSaving(platform::db::UpdateSql& upd) {
    upd.insertSql().add("/* marcas apenas em memória */");
    upd.modifySql().add("/* marcas apenas em memória */");
    upd.deleteSql().add("/* marcas apenas em memória */");
}

// The array's length is deduced from the argument, so a statement table needs neither a count nor
// a terminator. Lines are added after those sql already holds.
template <std::size_t N>
void addLines(platform::db::SqlLines& sql, const char* const (&lines)[N]) {
    for (const char* line : lines)
        sql.add(line);
}

}  // namespace

TF_ConsoleIntegracaoDetalheLog::TF_ConsoleIntegracaoDetalheLog() {
    setObjectName("F_ConsoleIntegracaoDetalheLog");
    setWindowTitle("Console de Integração - LOG");
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);

    // search() assumes the period's statements are in place before the first search and assigns
    // others only when the kind changes, so this kind must match the one assumed there.
    assignStatements(SearchKind::Period);
    Q_Log.setCachedUpdates(true);
    Q_Log.setUpdateObject(&UPD_Log);
    skipSaving(UPD_Log);
    Q_Log_Item.setCachedUpdates(true);
    Q_Log_Item.setUpdateObject(&Upd_Log_Item);
    skipSaving(Upd_Log_Item);
    addLines(Q_Datas.sql(), kPresetDatesLines);
    addLines(Q_Empresa.sql(), kCompanyLines);
    addLines(Q_Vinculados.sql(), kLinkedEntriesLines);

    createForm();
}

TF_ConsoleIntegracaoDetalheLog::~TF_ConsoleIntegracaoDetalheLog() = default;

void TF_ConsoleIntegracaoDetalheLog::FormCreate() {
    TF_Single_Form5::FormCreate();
    // The client works on the data module's connection, so DataModule_Library must exist before
    // this window is created.
    quilloryAPI = std::make_unique<tQuilloryApi>(DataModule_Library->Database1);
    setMaximized();
}

void TF_ConsoleIntegracaoDetalheLog::FormDestroy() {
    TF_Single_Form5::FormDestroy();
    quilloryAPI.reset();
}

void TF_ConsoleIntegracaoDetalheLog::FormShow() {
    TF_Single_Form5::FormShow();
    toolStrip_.placeAt(kToolPlaces, *this);
    // Closing first makes the query run again each time the window is shown, so a window reopened
    // on another day gets that day's dates.
    Q_Datas.close();
    Q_Datas.open();
    writeDate(edtDataInicial, Q_Datas.fieldByName("HOJE").asDateTime());
    writeDate(edtDataFinal, Q_Datas.fieldByName("HOJE").asDateTime());
    edtHorarioInicial->setText(QString::fromStdString(Q_Datas.fieldByName("HORARIO_INICIAL").asString()));
    edtHorarioFinal->setText(QString::fromStdString(Q_Datas.fieldByName("HORARIO_FINAL").asString()));
    // The time boxes serve the Today and Yesterday periods, the date boxes the Custom one;
    // combo_periodosCloseUp() swaps the two panels.
    PNLData->hide();
    PNLHorario->show();

    // Only this API has entries told apart by company here, so the company column and the company
    // strip appear or vanish together.
    const bool quillory = F_ConsoleIntegracao->MainTable.fieldByName("NOME_API").asString() == "QUILLORY-API";
    view_log->columnByName("view_logCodigoEmpresa")->visible = quillory;
    view_log->columnByName("view_logVINCULOS")->caption = QString::fromStdString(localText("Vinculos"));
    view_log->applyColumns();
    pnlEmpresa->setVisible(quillory);
    b_PreVisualizar->setEnabled(F_ConsoleIntegracao->MainTable.fieldByName("FORMA_CONSUMO").asString() ==
                                "R");

    Q_Empresa.close();
    Q_Empresa.paramByName("id_integracao_recurso")
        .setInteger(F_ConsoleIntegracao->MainTable.fieldByName("ID_INTEGRACAO_RECURSO").asInteger());
    Q_Empresa.open();
    // A hidden strip means no company filter: the last row is the entry for all companies.
    if (quillory) {
        // The user's current company is preselected when the resource's list has it; otherwise the
        // first row is taken, so the combo is never left on a code outside the list.
        const Variant company = EmpresaAtual();
        if (company.isNull() || !Q_Empresa.locate("CODIGO_EMPRESA", {company}))
            Q_Empresa.first();
    } else {
        Q_Empresa.last();
    }
    ComboEmpresa->setEditValue(Q_Empresa.fieldByName("CODIGO_EMPRESA").value());
    // The window opens on the first filter a user sets, not on the close button.
    setActiveControl(quillory ? static_cast<QWidget*>(ComboEmpresa) : combo_periodos);
    // Subscribes once, however often the window is shown. If acquire() throws, liveUpdates_ stays
    // null and the next show tries again. The callback captures this window, and liveFollower_ is
    // declared after liveUpdates_, so it is destroyed before the object it follows.
    if (!liveUpdates_) {
        try {
            liveUpdates_ = LiveUpdates::acquire();
            liveFollower_ = liveUpdates_->follow(
                [this](const std::vector<ConsoleEvent>& events) { entriesWritten(events); });
        } catch (const platform::db::DatabaseError&) {
            // Without them the viewer works as it always did: F5 searches again.
        }
    }
}

void TF_ConsoleIntegracaoDetalheLog::combo_periodosCloseUp() {
    const int position = combo_periodos->currentIndex();
    if (position >= 0) {
        // The table is indexed by the combo's position, so its order must stay that of the combo's
        // items and of the Today, Yesterday and Custom values.
        const PeriodPreset& preset = kPeriodPresets[position];
        const auto value = [this](const char* field) { return Q_Datas.fieldByName(field).asDateTime(); };
        const DateTime today = value("HOJE");
        const DateTime final = value(preset.lastDay);
        writeDate(edtDataInicial, value(preset.firstDay));
        // A preset that ends today is cut at today only when its last day is still ahead: if today
        // is the 12th and the last day the 31st, the box gets the 12th; if the last day was the
        // 10th, it stays the 10th.
        writeDate(edtDataFinal, preset.endsToday && today < final ? today : final);
    }
    PNLData->setVisible(position == Custom);
    PNLHorario->setVisible(position == Today || position == Yesterday);
}

void TF_ConsoleIntegracaoDetalheLog::showWaiting(bool visible) {
    if (visible)
        pnlAguarde->showWhileWorking();
    else
        pnlAguarde->hide();
}

void TF_ConsoleIntegracaoDetalheLog::B_LocalizaClick() {
    clearResendOutcome();
    showWaiting(true);
    // Hides the panel on every way out, including the refusals below and an exception from the
    // search.
    const platform::ScopeExit hideWaiting{[this] { pnlAguarde->hide(); }};

    // Returns nothing, so a handler can show the message, focus the box at fault and leave in a
    // single return statement.
    const auto refuse = [](QLineEdit* box, const char* message) {
        showInformation(message);
        box->setFocus(Qt::OtherFocusReason);
    };
    // The date boxes are checked for every period, even Today and Yesterday, whose bounds
    // filterPeriod() takes from the clock and the time boxes.
    if (isBlank(edtDataInicial))
        return refuse(edtDataInicial, "É necessário informar a Data Inicial.");
    if (isBlank(edtDataFinal))
        return refuse(edtDataFinal, "É necessário informar a Data Final.");
    if (dateInBox(edtDataInicial) > dateInBox(edtDataFinal))
        return refuse(edtDataFinal, "A Data Final deve ser maior ou igual a Data Inicial.");

    // No company chosen is passed on as 0. The two situation flags work alike: with neither button
    // checked both are 0, and at most the checked one is 1.
    const Variant company = ComboEmpresa->editValue();
    search({SearchKind::Period,
            filterPeriod(),
            rbSituacaoErro->isChecked() ? 1 : 0,
            rbSituacaoOK->isChecked() ? 1 : 0,
            company.isNull() ? 0 : company.toDouble(),
            {},
            {}},
           kPageSize);
}

void TF_ConsoleIntegracaoDetalheLog::b_LocalizarChaveClick() {
    const std::string key = edtChave->text().trimmed().toStdString();
    // Refused before clearResendOutcome(), so a click with an empty box leaves the last re-send's
    // outcome on screen.
    if (key.empty()) {
        showInformation("É necessário informar a chave.");
        edtChave->setFocus(Qt::OtherFocusReason);
        return;
    }
    clearResendOutcome();
    showWaiting(true);
    const platform::ScopeExit hideWaiting{[this] { pnlAguarde->hide(); }};
    // A key search leaves period, situation and company at their empty values, whatever the boxes
    // say, because it covers the resource's whole log.
    search({SearchKind::Key, {}, 0, 0, 0, key, {}}, kPageSize);
}

void TF_ConsoleIntegracaoDetalheLog::b_LocalizarTextoClick() {
    const std::string text = edtTexto->text().trimmed().toStdString();
    // The length is taken from the QString, not from the UTF-8 text: "ção" counts as 3 characters
    // here but takes 5 bytes in the std::string.
    if (edtTexto->text().trimmed().size() < documentsearch::kLeastCharacters) {
        showInformation("É necessário informar ao menos 3 caracteres do texto.");
        edtTexto->setFocus(Qt::OtherFocusReason);
        return;
    }
    // These are the same conditions B_LocalizaClick() refuses, so the call ends in a message and
    // no search. A condition added here alone would make it run a period search in place of the
    // text search.
    if (isBlank(edtDataInicial) || isBlank(edtDataFinal) ||
        dateInBox(edtDataInicial) > dateInBox(edtDataFinal))
        return B_LocalizaClick();  // which says what the period lacks
    clearResendOutcome();
    showWaiting(true);
    const platform::ScopeExit hideWaiting{[this] { pnlAguarde->hide(); }};
    const Variant company = ComboEmpresa->editValue();
    search({SearchKind::Text,
            filterPeriod(),
            rbSituacaoErro->isChecked() ? 1 : 0,
            rbSituacaoOK->isChecked() ? 1 : 0,
            company.isNull() ? 0 : company.toDouble(),
            {},
            text},
           kPageSize);
}

void TF_ConsoleIntegracaoDetalheLog::entriesWritten(const std::vector<ConsoleEvent>& events) {
    // Without a finished search there is no newest listed id and no bound filter to count against,
    // so the events are dropped.
    if (!lastSearch_ || !Q_Log.active() || !F_ConsoleIntegracao)
        return;
    const long long resource =
        F_ConsoleIntegracao->MainTable.fieldByName("ID_INTEGRACAO_RECURSO").asInteger();
    // An event only says that something was written, not whether it matches the filter, so it
    // merely triggers the count. With 500 as the newest listed id, an event for entry 500 is
    // ignored and one for 501 counts.
    const bool written = std::any_of(events.begin(), events.end(), [&](const ConsoleEvent& e) {
        return e.kind == ConsoleEvent::Kind::LogEntry && e.resource == resource && e.entry > newestListed_;
    });
    if (written)
        countNewEntries();
}

void TF_ConsoleIntegracaoDetalheLog::countNewEntries() {
    // A standby shows the entries once it has replayed them.
    DataModule_Library->awaitReadConnection();
    Q_Novas.close();
    // Only this parameter changes between counts; search() has already bound the filter itself to
    // Q_Novas.
    Q_Novas.paramByName("id_listado").setFloat(newestListed_);
    Q_Novas.open();
    newEntries_ = Q_Novas.fieldByName("TOTAL").asLargeInt();
    Q_Novas.close();
    lblNovas->setText(newEntries_ == 1
                          ? QString::fromStdString(localText("NovaEntrada"))
                          : QString::fromStdString(localText("NovasEntradas")).arg(countText(newEntries_)));
    // The count can be 0 although an entry was written, when that entry does not match the filter;
    // the bar then stays hidden.
    pnlNovas->setVisible(newEntries_ > 0);
}

// Keeps the limit of the last search, so a list the user extended beyond the first page does not
// shrink back when it is repeated.
void TF_ConsoleIntegracaoDetalheLog::repeatSearch() {
    if (!lastSearch_)
        return B_LocalizaClick();
    showWaiting(true);
    const platform::ScopeExit hideWaiting{[this] { pnlAguarde->hide(); }};
    search(*lastSearch_, listLimit_);
}

// The five statements are taken from one call so that they filter alike. Assigning replaces the
// text, so the parameters have to be bound afterwards, as search() does.
void TF_ConsoleIntegracaoDetalheLog::assignStatements(SearchKind kind) {
    const LogSearchStatements statements = logSearchStatements(kind, kExactCountLimit);
    Q_Log.sql().assign(statements.entries);
    Q_Log_Item.sql().assign(statements.subItems);
    Q_Vinculos.sql().assign(statements.links);
    Q_Total.sql().assign(statements.total);
    Q_Novas.sql().assign(statements.newEntries);
}

void TF_ConsoleIntegracaoDetalheLog::search(const SearchFilter& filter, int limit) {
    // The sub-items close with the entries: the grid lays the new entries out as they open, and
    // would otherwise match each of them against the previous search's sub-items.
    const bool subItemsWereOpen = Q_Log_Item.active();
    // Both queries must be closed before their text or parameters change.
    Q_Log.close();
    Q_Log_Item.close();
    // The statements are those of the last search's kind, the period's before the first.
    if ((lastSearch_ ? lastSearch_->kind : SearchKind::Period) != filter.kind)
        assignStatements(filter.kind);
    // Read afresh for each search, so the list follows the resource the console stands on now.
    const double resourceId = F_ConsoleIntegracao->MainTable.fieldByName("ID_INTEGRACAO_RECURSO").asFloat();
    for (Query* q : {&Q_Log, &Q_Log_Item, &Q_Vinculos, &Q_Total, &Q_Novas})
        bindFilter(*q, filter, resourceId);
    Q_Log.paramByName("limite").setInteger(limit);
    // Stored only after the kind was compared above, or a change of kind would go unnoticed.
    // repeatSearch() passes *lastSearch_ itself, so filter may be this very object: lastSearch_
    // must not be reset while the search runs.
    lastSearch_ = filter;
    listLimit_ = limit;
    // Lets the waiting panel paint before open() blocks the window.
    Application::instance().processMessages();
    Q_Log.open();
    grid_log->setFocus(Qt::OtherFocusReason);

    // A full page may hide older entries: the count says how many. The sub-items and ties are those
    // of the listed ids' range.
    foundCount_ = Q_Log.recordCount();
    // With a limit of 2000, 1999 rows mean that everything was listed and the row count is the
    // answer; 2000 rows may be a cut list, and only then is the counting query worth running.
    if (Q_Log.recordCount() >= limit) {
        Q_Total.close();
        Q_Total.open();
        foundCount_ = Q_Total.fieldByName("TOTAL").asLargeInt();
        Q_Total.close();
    }
    // Relies on the entries coming newest first: the first row gives the upper id and the last row
    // the lower. A list from 900 down to 410 binds 410 and 900; an empty list binds 0 and 0.
    const int idIndex = Q_Log.fieldByName("ID_INTEGRACAO_LOG").index();
    const double newestListed = Q_Log.isEmpty() ? 0 : Q_Log.rowValue(0, idIndex).toDouble();
    const double oldestListed =
        Q_Log.isEmpty() ? 0 : Q_Log.rowValue(Q_Log.recordCount() - 1, idIndex).toDouble();
    for (Query* q : {&Q_Log_Item, &Q_Vinculos}) {
        q->paramByName("id_menor").setFloat(oldestListed);
        q->paramByName("id_maior").setFloat(newestListed);
    }
    // Entries written from now on are counted against the newest listed, or against the log's
    // newest when none is listed.
    newestListed_ = newestListed;
    if (Q_Log.isEmpty()) {
        Query newest(kReadDatabaseAlias);
        // The maximum ignores the filter on purpose of the baseline: entries already in the log
        // must not count as new. nvl turns an empty log into 0, so the first entry written there
        // is counted.
        newest.sql().add("select nvl(max(id_integracao_log), 0) id from kravo_mat.integracao_log");
        newest.sql().add(" where id_integracao_recurso = :id_integracao_recurso");
        newest.paramByName("id_integracao_recurso").setFloat(resourceId);
        newest.open();
        newestListed_ = newest.fieldByName("ID").asFloat();
    }
    // The list has just been read again, so the earlier count no longer applies.
    newEntries_ = 0;
    pnlNovas->hide();

    if (!Q_Log.isEmpty() && Q_Log.fieldByName("GRAVAR_LOG_SUBITEM").asFloat() == 1) {
        // When the resource logs sub-items, the marks live on them, so the entries' own mark
        // column and the two mark-all buttons are taken away.
        Q_Log_Item.open();
        grid_log->setDetailLevelVisible(true);
        view_log->columnByName("view_logSELECIONADO")->visible = false;
        view_log->applyColumns();
        b_SelecionarTodos->hide();
        b_DesmarcarTodos->hide();
    } else if (subItemsWereOpen) {
        // The detail query was open before this search and was closed with the entries, so it is
        // opened again even though this list does not ask for sub-items.
        Q_Log_Item.open();
    }
    if (grid_log->detailLevelVisible()) {
        // Ties are read only while the detail level is hidden; clearing drops those left by an
        // earlier search.
        links_.clear();
        openFailedSubItems();
    } else {
        readLinks();
    }
    showListLimit();
}

TF_ConsoleIntegracaoDetalheLog::Period TF_ConsoleIntegracaoDetalheLog::filterPeriod() const {
    const int position = combo_periodos->currentIndex();
    Period period;
    if (position == Today || position == Yesterday) {
        // The day comes from the clock, not from the date boxes, so a window left open past
        // midnight still searches the right day. It is turned into text to be joined with the time
        // box and parsed as one moment.
        const std::string day = (DateTime::now().date() - (position == Yesterday ? 1 : 0)).shortDate();
        period.start = DateTime::parse(day + " " + edtHorarioInicial->text().toStdString());
        period.end = DateTime::parse(day + " " + edtHorarioFinal->text().toStdString());
    } else {
        period.start = dateInBox(edtDataInicial);
        // A Custom end is used exactly as typed. A preset's end at midnight gains 86399/86400 of a
        // day, so the 12th at 00:00:00 becomes the 12th at 23:59:59.
        period.end = dateInBox(edtDataFinal);
        // A date-only preset means whole days, today's entries included.
        if (position != Custom && period.end.date() == period.end)
            period.end = period.end + kEndOfDay;
    }
    return period;
}

std::string TF_ConsoleIntegracaoDetalheLog::localText(const char* id) const {
    return siLang_F_ConsoleIntegracaoDetalheLog.string(id);
}

void TF_ConsoleIntegracaoDetalheLog::openFailedSubItems() {
    const int messageColumn = Q_Log_Item.fieldByName("MENSAGEM_RETORNO").index();
    // A message is read in place: most are long and most say "Success".
    const auto failed = [&](int row) {
        // rowText() may give nothing for a row; the value is then converted to text instead, so
        // both paths compare the same message.
        const auto message = Q_Log_Item.rowText(row, messageColumn);
        return message ? *message != "Success"
                       : Q_Log_Item.rowValue(row, messageColumn).toString() != "Success";
    };
    // Walks the rows as the grid shows them, since setRowExpanded() takes grid positions, while
    // detailRows() yields the Q_Log_Item rows that failed() reads. An entry opens at its first
    // failed sub-item.
    const platform::ui::MasterDetailModel& entries = grid_log->gridModel();
    for (int row = 0; row < entries.shownCount(); ++row)
        if (std::ranges::any_of(entries.detailRows(row), failed))
            grid_log->setRowExpanded(row, true);
}

bool TF_ConsoleIntegracaoDetalheLog::showsSubItems() const {
    // An empty or closed list answers false, which makes markedQuery() fall back to the entries.
    // Otherwise the current entry's flag decides for the whole list, with null taken as no.
    if (!Q_Log.active() || Q_Log.isEmpty())
        return false;
    const auto& field = Q_Log.fieldByName("GRAVAR_LOG_SUBITEM");
    return !field.isNull() && field.asFloat() != 0;
}

void TF_ConsoleIntegracaoDetalheLog::b_SelecionarTodosClick() {
    MarcarRegistros(1);
}

void TF_ConsoleIntegracaoDetalheLog::b_DesmarcarTodosClick() {
    MarcarRegistros(0);
}

void TF_ConsoleIntegracaoDetalheLog::MarcarRegistros(int Valor) {
    // Runs first because it rebuilds the rows: earlier marks go with the old ones, and the choice
    // between entries and sub-items must be made on the new list.
    repeatSearch();
    const bool subItems = showsSubItems();
    Query& q = markedQuery();
    if (!q.active())
        return;
    q.first();
    grid_log->expandAllRows();
    GridLevel& view = subItems ? *view_log_item : *view_log;
    // The ids come from the grid rather than the query, so only rows it reports as shown receive
    // the mark.
    const auto ids = grid_log->shownValues(
        view,
        view.columnIndex(subItems ? "view_log_itemID_INTEGRACAO_LOG_ITEM" : "view_logID_INTEGRACAO_LOG"));
    const int idColumn = q.fieldByName(subItems ? "ID_INTEGRACAO_LOG_ITEM" : "ID_INTEGRACAO_LOG").index();
    // Maps each id to its row once, so marking many rows does not search the query again for every
    // id. Should an id repeat, emplace keeps its first row.
    std::unordered_map<std::string, int> rowOfId;
    for (int row = 0; row < q.recordCount(); ++row)
        rowOfId.emplace(q.rowValue(row, idColumn).toString(), row);
    // Keeps the grid from redrawing at each post.
    q.disableControls();
    for (const Variant& id : ids) {
        const auto found = rowOfId.find(id.toString());
        if (found == rowOfId.end())
            continue;
        // Record numbers start at 1 and row indexes at 0, so row 0 is record 1.
        q.setRecNo(found->second + 1);
        q.edit();
        q.fieldByName("SELECIONADO").setValue(Valor);
        q.post();
    }
    q.first();
    q.enableControls();
}

int TF_ConsoleIntegracaoDetalheLog::QtdeSelecionados() {
    Query& q = markedQuery();
    if (!q.active())
        return 0;
    // The count walks the cursor through the whole query, so the user's current row is saved and
    // restored before the controls wake up and follow it.
    const auto current = q.bookmark();
    q.disableControls();
    int count = 0;
    for (q.first(); !q.eof(); q.next())
        if (q.fieldByName("SELECIONADO").asInteger() == 1)
            ++count;
    q.gotoBookmark(current);
    q.enableControls();
    return count;
}

void TF_ConsoleIntegracaoDetalheLog::b_ExecutarClick() {
    if (QtdeSelecionados() == 0) {
        showWarning("É necessário selecionar ao menos um registro para execução.");
        return;
    }
    const bool subItems = showsSubItems();
    Query& q = markedQuery();
    const char* idField = subItems ? "ID_INTEGRACAO_LOG_ITEM" : "ID_INTEGRACAO_LOG";
    clearResendOutcome();
    // Every entry the viewer lists is of one resource.
    const std::string resource =
        Q_Log.isEmpty() ? std::string() : Q_Log.fieldByName("NOME_RECURSO").asString();
    // A marked row without a key is neither run nor counted in the total, although it satisfies
    // the check for at least one marked record above.
    const auto runnable = [&q] {
        return q.fieldByName("SELECIONADO").asInteger() == 1 && !q.fieldByName("CHAVE").asString().empty();
    };
    // Held locally until the outcomes have been read back; lastResend_ receives it only then, so
    // the window never shows half-finished results.
    auto resend = std::make_unique<BulkResend>(*quilloryAPI, resource, subItems);
    {
        // While it runs, the user may only cancel: the commands and filters wait.
        const std::initializer_list<QWidget*> commands{toolStrip_.ToolBar1, Panel1, Panel4};
        for (QWidget* w : commands)
            w->setEnabled(false);
        q.disableControls();
        // Restores the grid, the progress panel and the commands even if a run throws. The
        // enclosing block ends before the closing message, so the window is usable again by then.
        const platform::ScopeExit reenable{[&] {
            q.enableControls();
            pnlProgresso->finish();
            for (QWidget* w : commands)
                w->setEnabled(true);
        }};
        // A separate pass gives the progress text its total before the first row runs.
        int total = 0;
        for (q.first(); !q.eof(); q.next())
            total += runnable() ? 1 : 0;
        int done = 0;
        for (q.first(); !q.eof(); q.next()) {
            if (!runnable())
                continue;
            // "Cancelar" stops before the next entry; the one that ran has ended.
            pnlProgresso->report(QString::fromStdString(localText("Executando")).arg(done + 1).arg(total),
                                 done, total);
            // Tested after report() and before the run: if the user cancels during the second of
            // five rows, the third is announced but never started.
            if (pnlProgresso->cancelled())
                break;
            const std::int64_t id = q.fieldByName(idField).asLargeInt();
            const std::string procedure = q.fieldByName("STORED_PROCEDURE").asString();
            // The REST client reads back a log entry: for a sub-item that is the entry it belongs to.
            const std::int64_t idLog = subItems ? q.fieldByName("ID_INTEGRACAO_LOG").asLargeInt() : id;
            // Each step's failure is kept as the row's outcome; the others still run.
            resend->run({id, idLog, procedure, q.fieldByName("RESOLVE_INTEGRACAO").asInteger() == 1});
            // Counts finished runs only: while the third row runs, the text says 3 and the bar
            // stands at 2.
            ++done;
        }
    }
    showInformation("Execução das integrações concluida.");
    // What each run did, read from the module's connection, which wrote it.
    resend->readBack();
    lastResend_ = std::move(resend);
    try {
        DataModule_Library->awaitReadConnection();  // the search shows what the runs wrote
    } catch (const platform::db::DatabaseError&) {
        // Without the primary the search shows what the standby has.
    }
    // Unlike the search buttons, this does not clear the re-send's outcome, so the result stored
    // above survives. It comes before showResendOutcome(), which scrolls within the new list.
    repeatSearch();
    showResendOutcome();
}

// Both levels change together, because the rows that were run may be entries or sub-items.
void TF_ConsoleIntegracaoDetalheLog::showResendOutcomeColumns(bool visible) {
    view_log->columnByName("view_logRESULTADO_REENVIO")->visible = visible;
    view_log_item->columnByName("view_log_itemRESULTADO_REENVIO")->visible = visible;
    view_log->applyColumns();
    view_log_item->applyColumns();
}

void TF_ConsoleIntegracaoDetalheLog::showResendOutcome() {
    if (!lastResend_) {
        pnlReenvio->hide();
        return;
    }
    const auto count = [this](const char* id, int n) { return QString::fromStdString(localText(id)).arg(n); };
    lblReenvio->setText(count("ReenvioAceitos", lastResend_->accepted()) + "  ·  " +
                        count("ReenvioFalhas", lastResend_->failed()) + "  ·  " +
                        count("ReenvioResolvidos", lastResend_->settledOthers()));
    pnlReenvio->show();
    showResendOutcomeColumns(true);
    // The outcomes follow the specified columns: the grid shows them.
    if (!Q_Log.isEmpty())
        grid_log->scrollTo(grid_log->masterIndex(0, view_log->columnIndex("view_logRESULTADO_REENVIO")));
}

// Called when the user starts a search of his own or a new run; a repeated search leaves the
// outcome in place. With no outcome held, the columns and the bar are already hidden.
void TF_ConsoleIntegracaoDetalheLog::clearResendOutcome() {
    if (!lastResend_)
        return;
    lastResend_.reset();
    pnlReenvio->hide();
    showResendOutcomeColumns(false);
}

// Finds the outcome by the row's id, not its position, because the search after a run may have
// moved the rows. Gives an empty text when nothing was run or the query lacks the id field.
QString TF_ConsoleIntegracaoDetalheLog::resendOutcomeText(const Query& q, const char* idField,
                                                          int row) const {
    if (!lastResend_ || !q.active())
        return {};
    const platform::db::Field* id = q.findField(idField);
    if (!id)
        return {};
    return QString::fromStdString(
        lastResend_->outcomeText(siLang_F_ConsoleIntegracaoDetalheLog,
                                 static_cast<std::int64_t>(q.rowValue(row, id->index()).toDouble())));
}

void TF_ConsoleIntegracaoDetalheLog::b_VerReenvioClick() {
    if (!lastResend_)
        return;
    auto& outcome = Application::instance().createForm<ResendOutcomeWindow>();
    // Releases the window when this function returns, which is after showModal() has ended.
    ReleaseOnExit release(outcome);
    outcome.showOutcome(*lastResend_);
    outcome.showModal();
}

void TF_ConsoleIntegracaoDetalheLog::b_CopiarReenvioClick() {
    if (lastResend_)
        setClipboardText(lastResend_->summary(siLang_F_ConsoleIntegracaoDetalheLog));
}

void TF_ConsoleIntegracaoDetalheLog::view_logCustomDrawCell(const GridColumn&, int row, CellStyle& style) {
    // Reads the row being drawn without moving the query's current record. A field the statement
    // does not return reads as null.
    const auto value = [&](const char* field) {
        const platform::db::Field* f = Q_Log.findField(field);
        return f ? Q_Log.rowValue(row, f->index()) : Variant();
    };
    const Variant resolve = value("RESOLVE_INTEGRACAO");
    const Variant idResolve = value("ID_RESOLVE_INTEGRACAO");
    const std::string resolveText = resolve.isNull() ? "" : resolve.toString();
    // Flag 1 with no resolving entry is an open error; flag 0 with one is an error settled since.
    // Other pairs, such as flag 1 with a resolving id, keep the grid's own colours.
    if (resolveText == "1" && idResolve.isNull()) {
        style.background = kIntegrationError;
        style.text = Qt::black;
    } else if (resolveText == "0" && !idResolve.isNull()) {
        style.background = kIntegrationSettled;
        style.text = Qt::black;
    }
}

void TF_ConsoleIntegracaoDetalheLog::view_log_itemCustomDrawCell(const GridColumn&, int row,
                                                                 CellStyle& style) {
    const platform::db::Field* f = Q_Log_Item.findField("RESOLVE_INTEGRACAO");
    if (!f)
        return;
    const Variant resolve = Q_Log_Item.rowValue(row, f->index());
    // A sub-item is judged by its flag alone; it has no settled colour.
    if (!resolve.isNull() && resolve.toDouble() == 1) {
        style.background = kIntegrationError;
        style.text = Qt::black;
    }
}

void TF_ConsoleIntegracaoDetalheLog::view_logJSON_ENVIOPropertiesInitPopup() {
    showDocument(&TF_ConsoleIntegracaoDetalheLogJson::carregar_json);
    // The whole document was shown: the cell's own pop-up, with its first 200 characters, stays shut.
    abortSilently();
}

void TF_ConsoleIntegracaoDetalheLog::view_logJSON_RETORNOAbrir() {
    showDocument(&TF_ConsoleIntegracaoDetalheLogJson::loadReturnedJson);
}

void TF_ConsoleIntegracaoDetalheLog::showDocument(
    void (TF_ConsoleIntegracaoDetalheLogJson::*load)(int idLog)) {
    auto& json = Application::instance().createForm<TF_ConsoleIntegracaoDetalheLogJson>();
    ReleaseOnExit release(json);
    // Covers a load that throws. On the normal path the panel is hidden further down, before
    // showModal(), which returns only once the user closes the window.
    const platform::ScopeExit hideWaiting{[this] { pnlAguarde->hide(); }};
    showWaiting(true);
    (json.*load)(Q_Log.fieldByName("ID_INTEGRACAO_LOG").asInteger());
    // Opened from a search in the documents: the text found, marked.
    if (lastSearch_ && lastSearch_->kind == SearchKind::Text) {
        json.Memo1->findBar()->textBox()->setText(QString::fromStdString(lastSearch_->text));
        json.Memo1->openFind();
    }
    pnlAguarde->hide();
    json.showModal();
}

void TF_ConsoleIntegracaoDetalheLog::b_PreVisualizarClick() {
    if (!Q_Log.active() || Q_Log.isEmpty()) {
        showWarning("É necessário localizar e escolher um registro para pré-visualizar.");
        return;
    }
    auto& previewWindow = Application::instance().createForm<ResendPreviewWindow>();
    ReleaseOnExit release(previewWindow);
    {
        // The inner block ends the busy cursor before the modal window opens, so the user does not
        // read the preview under it.
        BusyCursor busy;
        previewWindow.preview(*quilloryAPI, Q_Log.fieldByName("ID_INTEGRACAO_LOG").asFloat());
    }
    previewWindow.showModal();
}

void TF_ConsoleIntegracaoDetalheLog::b_ExportarCsvClick() {
    exportLog(*this);
}
