/*
 * Takes the user from the current log entry to one tied to it. Event filters on the grid lead to
 * followLink, which reads the ties and tries them in a fixed order: the entry that settled this
 * one, those it settled, its attempts. goTo then makes the target current; if the list does not
 * show it, the user's filter is kept in savedFilter_, widened, and the search run again.
 * b_RestaurarFiltroClick puts that filter back and empties savedFilter_. Rows have two numbers,
 * one in the query and one in the grid, and masterRow and shownRow translate between them.
 */
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>

#include <algorithm>
#include <functional>

#include "console/LogDateBox.h"
#include "console/LogLinksWindow.h"
#include "console/U_ConsoleIntegracao.h"
#include "console/U_ConsoleIntegracaoDetalheLogForm.h"
#include "platform/scope/ScopeExit.h"
#include "platform/ui/Application.h"

// Following a tie from the current entry: to the entry that settled it, the entries it settled or
// its attempts, widening the filter when it hides them, and back to the user's filter.

using namespace platform::ui;
using namespace log_viewer;
using platform::db::Variant;

namespace {

// The values of the ties' TIPO column, which followLink compares with each entry's kind.
enum LinkKind { SettledBy = 1, Settled = 2, Attempt = 3 };

// Hands a widget's events to the window before the widget sees them.
class LogEventFilter : public QObject {
  public:
    // The widget is also the parent, so the filter is destroyed with it and the bare new at the
    // callers needs no delete.
    LogEventFilter(QObject* target, std::function<bool(QEvent*)> filter)
        : QObject(target), filter_(std::move(filter)) {
        target->installEventFilter(this);
    }

  protected:
    // True ends the event here; false lets the widget handle it as usual.
    bool eventFilter(QObject*, QEvent* event) override { return filter_(event); }

  private:
    std::function<bool(QEvent*)> filter_;
};

}  // namespace

void TF_ConsoleIntegracaoDetalheLog::installLinkFollowing() {
    // The tie of an entry is followed by Ctrl+Enter, or a double click on its "Id Resolve" or "Vínculos".
    new LogEventFilter(grid_log, [this](QEvent* event) {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        // Qt tells the main Enter key (Key_Return) from the keypad's (Key_Enter); both count.
        if ((keyEvent->key() != Qt::Key_Return && keyEvent->key() != Qt::Key_Enter) ||
            !(keyEvent->modifiers() & Qt::ControlModifier))
            return false;
        Application::instance().dispatch([this] { followLink(); });
        return true;
    });
    new LogEventFilter(grid_log->viewport(), [this](QEvent* event) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            const auto* mouseEvent = static_cast<QMouseEvent*>(event);
            const QModelIndex index = grid_log->indexAt(mouseEvent->position().toPoint());
            // The grid's columns run one ahead of the view's: grid column 3 is the view's column
            // 2.
            const int clickedColumn = index.column() - 1;
            // An index with a parent is a row nested under an entry, not an entry of the log list,
            // and has no tie to follow.
            if (mouseEvent->button() != Qt::LeftButton || !index.isValid() || index.parent().isValid() ||
                (clickedColumn != view_log->columnIndex("view_logID_RESOLVE_INTEGRACAO") &&
                 clickedColumn != view_log->columnIndex("view_logVINCULOS")))
                return false;
            // Only the row number goes into the dispatched call, since a QModelIndex is not meant
            // to be kept for later use.
            Application::instance().dispatch([this, rowIndex = index.row()] {
                grid_log->setCurrentIndex(
                    grid_log->masterIndex(rowIndex, view_log->columnIndex("view_logID_RESOLVE_INTEGRACAO")));
                // followLink reads the query's current row, so the query is moved to the clicked
                // entry first. masterRow counts from 0 and setRecNo from 1, hence the + 1.
                Q_Log.setRecNo(grid_log->gridModel().masterRow(rowIndex) + 1);
                followLink();
            });
            return true;
        }
        if (event->type() != QEvent::ToolTip)
            return false;
        const auto* helpEvent = static_cast<QHelpEvent*>(event);
        const QModelIndex index = grid_log->indexAt(helpEvent->pos());
        // The id is read by row number, so the tooltip tells of the row under the mouse while the
        // current row stays where it is.
        const platform::db::Field* f = Q_Log.active() ? Q_Log.findField("ID_INTEGRACAO_LOG") : nullptr;
        if (!index.isValid() || index.parent().isValid() || !f)
            return false;
        const int rowIndex = grid_log->gridModel().masterRow(index.row());
        const QString tip = linkTooltip(Q_Log.rowValue(rowIndex, f->index()).toInt64());
        if (tip.isEmpty())
            return false;
        QToolTip::showText(helpEvent->globalPos(), tip, grid_log->viewport());
        return true;
    });
}

std::vector<TF_ConsoleIntegracaoDetalheLog::LinkedEntry> TF_ConsoleIntegracaoDetalheLog::readLinkedEntries(
    long long id, const Variant& idResolve) {
    Q_Vinculados.close();
    Q_Vinculados.paramByName("id_integracao_recurso")
        .setFloat(F_ConsoleIntegracao->MainTable.fieldByName("ID_INTEGRACAO_RECURSO").asFloat());
    Q_Vinculados.paramByName("id_integracao_log").setFloat(static_cast<double>(id));
    // No entry has the id 0: an entry nobody settled reads no settling entry.
    Q_Vinculados.paramByName("id_resolve_integracao").setFloat(idResolve.isNull() ? 0 : idResolve.toDouble());
    Q_Vinculados.open();
    // Closes the query on every way out, an exception while reading a field included. The entries
    // hold their own values, so the result outlives the query.
    const platform::ScopeExit closeQuery{[this] { Q_Vinculados.close(); }};
    std::vector<LinkedEntry> linked;
    for (Q_Vinculados.first(); !Q_Vinculados.eof(); Q_Vinculados.next()) {
        const auto field = [this](const char* fieldName) -> const platform::db::Field& {
            return Q_Vinculados.fieldByName(fieldName);
        };
        linked.push_back(LinkedEntry{
            field("TIPO").asInteger(), field("ID_INTEGRACAO_LOG").asLargeInt(),
            field("DATA_CRIACAO_LOG").asDateTime(), QString::fromStdString(field("SITUACAO").asString()),
            QString::fromStdString(field("MENSAGEM_RETORNO").asString()), field("CODIGO_EMPRESA").value()});
    }
    return linked;
}

// The target is looked for in three steps, and the first kind of tie found decides: an entry with
// a settling id never gets to the entries it settled or to its attempts.
void TF_ConsoleIntegracaoDetalheLog::followLink() {
    if (!Q_Log.active() || Q_Log.isEmpty())
        return;
    const long long id = Q_Log.fieldByName("ID_INTEGRACAO_LOG").asLargeInt();
    const Variant idResolve = Q_Log.fieldByName("ID_RESOLVE_INTEGRACAO").value();
    const std::vector<LinkedEntry> linked = readLinkedEntries(id, idResolve);
    // Keeps the order in which the query gave the entries, which the attempts' numbering below
    // relies on.
    const auto ofKind = [&](int kind) {
        std::vector<LinkedEntry> matching;
        for (const LinkedEntry& v : linked)
            if (v.kind == kind)
                matching.push_back(v);
        return matching;
    };
    const QString idText = QString::number(id);
    if (!idResolve.isNull()) {
        const auto settlers = ofKind(SettledBy);
        // The entry names a settling one that the query did not find: the user is told both ids
        // and the list stays as it is.
        if (settlers.empty())
            return showLinkMessage(QString::fromStdString(localText("ResolvedorAusente"))
                                       .arg(QString::fromStdString(idResolve.toString()), idText));
        return goTo(settlers.front(), QString::fromStdString(localText("ResolvidoPor"))
                                          .arg(QString::number(settlers.front().id), idText));
    }
    // A single settled entry is gone to directly; with several the user chooses, and choosing none
    // leaves everything as it was.
    if (const auto settledCount = ofKind(Settled); !settledCount.empty()) {
        const LinkedEntry* target = settledCount.size() == 1
                                        ? &settledCount.front()
                                        : chooseLinkedEntry(settledCount, "TituloResolvidos", id);
        if (target)
            goTo(*target, QString::fromStdString(localText("ResolvidoPeloAtual"))
                              .arg(QString::number(target->id), idText));
        return;
    }
    const auto attempts = ofKind(Attempt);
    // A lone attempt leads nowhere else, so it falls through to the message that there is no tie.
    if (attempts.size() > 1) {
        // The first attempt read counts as the root, whose id goes into the window's title and the
        // message.
        const long long root = attempts.front().id;
        if (const LinkedEntry* target = chooseLinkedEntry(attempts, "TituloTentativas", root)) {
            // The place among the attempts, counted from 1: the second of four is shown as 2 of 4.
            const auto position =
                std::find_if(attempts.begin(), attempts.end(),
                             [target](const LinkedEntry& v) { return v.id == target->id; }) -
                attempts.begin() + 1;
            goTo(*target, QString::fromStdString(localText("TentativaDe"))
                              .arg(QString::number(target->id))
                              .arg(position)
                              .arg(attempts.size())
                              .arg(QString::number(root)));
        }
        return;
    }
    showLinkMessage(QString::fromStdString(localText("SemVinculo")).arg(idText));
}

// The pointer returned points into the caller's vector, which must outlive it; it is null when the
// chosen id matches none of the entries.
const TF_ConsoleIntegracaoDetalheLog::LinkedEntry* TF_ConsoleIntegracaoDetalheLog::chooseLinkedEntry(
    const std::vector<LinkedEntry>& linked, const char* title, long long id) {
    const auto t = [this](const char* key) { return QString::fromStdString(localText(key)); };
    LogLinksWindow::Texts texts{t(title).arg(id),
                                t("EscolhaRegistro"),
                                t("Ok"),
                                t("Cancelar"),
                                {t("ColunaId"), t("ColunaData"), t("ColunaSituacao"), t("ColunaMensagem")}};
    std::vector<LogLinksWindow::Row> rows;
    // The last value of a row marks the entries in ERRO or OFFLINE, whatever the letter case of
    // their status.
    for (const LinkedEntry& v : linked)
        rows.push_back(
            {v.id,
             {QString::number(v.id), QString::fromStdString(v.createdAt.text()), v.status, v.message},
             v.status.toUpper() == "ERRO" || v.status.toUpper() == "OFFLINE"});
    auto& list = Application::instance().createForm<LogLinksWindow>(texts, rows);
    ReleaseOnExit release(list);
    list.showModal();
    // Read while the window still exists, as it is released on leaving this function.
    const long long chosenId = list.chosenId();
    for (const LinkedEntry& v : linked)
        if (v.id == chosenId)
            return &v;
    return nullptr;
}

void TF_ConsoleIntegracaoDetalheLog::showLinkMessage(const QString& message) {
    lblVinculo->setText(message);
    // The button to restore the filter is offered only while there is a saved one.
    b_RestaurarFiltro->setVisible(savedFilter_.has_value());
    pnlVinculo->show();
}

// Moves both the query and the grid to the entry. It is false when the entry was not read, and
// also when it was read but the grid does not show its row; in both cases goTo widens the filter.
bool TF_ConsoleIntegracaoDetalheLog::makeCurrent(long long id) {
    if (!Q_Log.active())
        return false;
    const int idIndex = Q_Log.fieldByName("ID_INTEGRACAO_LOG").index();
    for (int row = 0; row < Q_Log.recordCount(); ++row) {
        if (Q_Log.rowValue(row, idIndex).toInt64() != id)
            continue;
        const int shownRow = grid_log->gridModel().shownRow(row);
        if (shownRow < 0)
            return false;
        // The query goes by the row's own number, the grid by the place where it is shown; sorting
        // or filtering in the grid can make them differ.
        Q_Log.setRecNo(row + 1);
        const QModelIndex index =
            grid_log->masterIndex(shownRow, view_log->columnIndex("view_logID_INTEGRACAO_LOG"));
        grid_log->setCurrentIndex(index);
        // The row from its start, its mark beside its id, however far right the grid was scrolled.
        grid_log->scrollTo(grid_log->masterIndex(shownRow, view_log->columnIndex("view_logSELECIONADO")));
        grid_log->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

void TF_ConsoleIntegracaoDetalheLog::goTo(const LinkedEntry& target, const QString& reason) {
    if (makeCurrent(target.id))
        return showLinkMessage(reason);
    // Saved at the first widening only: following more ties from there keeps the filter the user
    // set, not one already widened, and the entry from which the user left it.
    if (!savedFilter_) {
        SavedFilter saved{combo_periodos->currentIndex(),
                          edtHorarioInicial->text(),
                          edtHorarioFinal->text(),
                          edtDataInicial->text(),
                          edtDataFinal->text(),
                          rbSituacaoErro->isChecked() ? 0
                          : rbSituacaoOK->isChecked() ? 1
                                                      : 2,
                          ComboEmpresa->editValue(),
                          grid_log->filterRowVisible(),
                          {},
                          Q_Log.fieldByName("ID_INTEGRACAO_LOG").asLargeInt()};
        // A column without a filter box gets an empty text, so that a position in filterTexts is
        // still the column's number.
        for (int c = 0; c < static_cast<int>(view_log->columns().size()); ++c)
            saved.filterTexts.push_back(grid_log->filterBox(c) ? grid_log->filterBox(c)->text() : QString());
        savedFilter_ = std::move(saved);
    }
    // Overwrites the controls that were saved above, so it must come after the saving and before
    // the search that reads them.
    widenFilterFor(target);
    B_LocalizaClick();
    // makeCurrent does the move here, after the new search; its result also picks the message that
    // says whether the entry is now shown.
    showLinkMessage(
        reason + " " +
        QString::fromStdString(localText(makeCurrent(target.id) ? "FiltroAmpliado" : "FiltroNaoMostra")));
}

// Loosens only the conditions that would hide the target and leaves the others as the user set
// them. The grid's own filter row is the exception: it is switched off whenever it is on.
void TF_ConsoleIntegracaoDetalheLog::widenFilterFor(const LinkedEntry& target) {
    if (view_logNavigator->filterButton()->isChecked())
        view_logNavigator->filterButton()->setChecked(false);
    const QString status = target.status.toUpper();
    // An entry that is neither ERRO nor OK, such as an OFFLINE one, is hidden by both choices and
    // needs all situations.
    if ((rbSituacaoErro->isChecked() && status != "ERRO") || (rbSituacaoOK->isChecked() && status != "OK"))
        RbSituacaoTodos->setChecked(true);
    const Variant company = ComboEmpresa->editValue();
    const double filteredCompany = company.isNull() ? 0 : company.toDouble();
    // No company chosen, or 0, filters nothing. An entry without a company counts as 0, so a
    // filter on any company hides it.
    if (filteredCompany != 0 &&
        (target.company.isNull() ? 0 : target.company.toDouble()) != filteredCompany) {
        // Relies on the last row of Q_Empresa being the choice that does not leave the target out.
        Q_Empresa.last();
        ComboEmpresa->setEditValue(Q_Empresa.fieldByName("CODIGO_EMPRESA").value());
    }
    Period period{startOfMinute(target.createdAt), endOfMinute(target.createdAt)};
    try {
        const Period current = filterPeriod();
        // Already inside the period: the controls stay untouched, and a preset stays chosen.
        if (target.createdAt >= current.start && target.createdAt <= current.end)
            return;
        // Stretches the user's period just far enough: 08:00 to 09:00 with a target at 10:15:20
        // becomes 08:00 to 10:16.
        period = {std::min(current.start, period.start), std::max(current.end, period.end)};
    } catch (const std::exception&) {
        // Boxes the user left empty or half typed: the period is the entry's own minute.
    }
    // The stretched limits are explicit dates, so the choice of period becomes Custom and the date
    // boxes take the place of the time boxes.
    combo_periodos->setCurrentIndex(Custom);
    PNLData->show();
    PNLHorario->hide();
    writeDate(edtDataInicial, period.start);
    writeDate(edtDataFinal, period.end);
}

void TF_ConsoleIntegracaoDetalheLog::b_RestaurarFiltroClick() {
    if (!savedFilter_)
        return;
    // Copied and emptied first, so that showLinkMessage at the end finds no saved filter and hides
    // the button.
    const SavedFilter saved = *savedFilter_;
    savedFilter_.reset();
    combo_periodos->setCurrentIndex(saved.period);
    PNLData->setVisible(saved.period == Custom);
    PNLHorario->setVisible(saved.period == Today || saved.period == Yesterday);
    edtHorarioInicial->setText(saved.startTime);
    edtHorarioFinal->setText(saved.endTime);
    edtDataInicial->setText(saved.startDate);
    edtDataFinal->setText(saved.endDate);
    // The order must match the numbers goTo saves: 0 for error, 1 for OK, 2 for all.
    QRadioButton* statusButtons[] = {rbSituacaoErro, rbSituacaoOK, RbSituacaoTodos};
    statusButtons[saved.status]->setChecked(true);
    ComboEmpresa->setEditValue(saved.company);
    B_LocalizaClick();
    // The filter row is switched on before its boxes are asked for, and only the texts that were
    // not empty are typed again.
    if (saved.filterRow) {
        view_logNavigator->filterButton()->setChecked(true);
        for (int c = 0; c < static_cast<int>(saved.filterTexts.size()); ++c)
            if (QLineEdit* box = grid_log->filterBox(c); box && !saved.filterTexts[c].isEmpty())
                box->setText(saved.filterTexts[c]);
    }
    // Goes back to the entry the user left. The result is not looked at: if the entry is no longer
    // listed, the message is the same.
    makeCurrent(saved.origin);
    showLinkMessage(QString::fromStdString(localText("FiltroRestaurado")));
}
