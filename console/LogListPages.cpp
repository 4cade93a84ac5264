/*
 * Repeats the last search with a larger or equal limit and puts the user's marks back on the rows
 * that return. Both the next page and the refresh go through searchKeepingMarks, which relies on
 * lastSearch_ being set; its callers check that first. showListLimit then turns foundCount_, the
 * rows listed and listLimit_ into the bar's text and the state of its button.
 */
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <string>
#include <unordered_set>

#include "console/U_ConsoleIntegracaoDetalheLog.h"
#include "platform/scope/ScopeExit.h"

// The window lists the newest entries of a search a page at a time: the bar under the grid says how
// many it found, and "Carregar mais" lists the next page, the marks kept; F5 lists the same pages
// again, the marks kept too.

using platform::db::Query;

void TF_ConsoleIntegracaoDetalheLog::b_CarregarMaisClick() {
    if (!lastSearch_ || listLimit_ >= kMaxEntries)
        return;
    showWaiting(true);
    // Hides the panel on each way out, an exception from the search included.
    const platform::ScopeExit hideWaiting{[this] { pnlAguarde->hide(); }};
    // The limit covers the whole list, not the new page alone: the earlier rows are read again
    // with it. The minimum keeps the last step from passing kMaxEntries.
    searchKeepingMarks(std::min(listLimit_ + kPageSize, kMaxEntries));
}

void TF_ConsoleIntegracaoDetalheLog::refreshKeepingMarks() {
    // Without an earlier search there is nothing to repeat, so this acts as an ordinary search.
    if (!lastSearch_)
        return B_LocalizaClick();
    showWaiting(true);
    const platform::ScopeExit hideWaiting{[this] { pnlAguarde->hide(); }};
    DataModule_Library->awaitReadConnection();
    searchKeepingMarks(listLimit_);
}

void TF_ConsoleIntegracaoDetalheLog::searchKeepingMarks(int limit) {
    // The marks of the rows listed stay on them: the search again only adds or drops rows.
    const bool subItems = showsSubItems();
    // Marks are remembered by id, because new entries can shift the row numbers between the two
    // searches.
    std::unordered_set<std::string> marked;
    if (Query& q = markedQuery(); q.active()) {
        const int mark = q.fieldByName("SELECIONADO").index();
        const int id = q.fieldByName(subItems ? "ID_INTEGRACAO_LOG_ITEM" : "ID_INTEGRACAO_LOG").index();
        for (int row = 0; row < q.recordCount(); ++row)
            if (q.rowValue(row, mark).toDouble() == 1)
                marked.insert(q.rowValue(row, id).toString());
    }
    search(*lastSearch_, limit);
    Query& q = markedQuery();
    if (marked.empty() || !q.active())
        return;
    const int id = q.fieldByName(subItems ? "ID_INTEGRACAO_LOG_ITEM" : "ID_INTEGRACAO_LOG").index();
    // Setting a mark moves the current record, so the controls are held still until the walk is
    // over and the first row is current again.
    q.disableControls();
    for (int row = 0; row < q.recordCount(); ++row) {
        if (!marked.contains(q.rowValue(row, id).toString()))
            continue;
        // rowValue counts rows from 0 and setRecNo from 1: row 0 is record 1.
        q.setRecNo(row + 1);
        q.edit();
        q.fieldByName("SELECIONADO").setValue(1);
        q.post();
    }
    q.first();
    q.enableControls();
}

QString TF_ConsoleIntegracaoDetalheLog::countText(long long count) const {
    static const QLocale locales[] = {QLocale(QLocale::Portuguese, QLocale::Brazil),
                                      QLocale(QLocale::Spanish, QLocale::Spain),
                                      QLocale(QLocale::English, QLocale::UnitedStates)};
    // Languages run from 1 to 3 and the array from 0 to 2. A language of 0 is taken as 1,
    // Portuguese, and one of 4 as 3, English.
    const int language = std::clamp(siLang_F_ConsoleIntegracaoDetalheLog.language(), 1, 3);
    return locales[language - 1].toString(count);
}

void TF_ConsoleIntegracaoDetalheLog::showListLimit() {
    const int listed = Q_Log.recordCount();
    const bool keySearch = lastSearch_ && lastSearch_->kind == SearchKind::Key;
    QStringList parts;
    if (keySearch)
        parts
            << QString::fromStdString(localText("BuscaChave")).arg(QString::fromStdString(lastSearch_->key));
    if (lastSearch_ && lastSearch_->kind == SearchKind::Text)
        parts
            << QString::fromStdString(localText("BuscaTexto")).arg(QString::fromStdString(lastSearch_->text));
    if (foundCount_ > listed) {
        // Above kExactCountLimit the count is given as "more than" that limit instead of as a
        // figure.
        const QString all = foundCount_ > kExactCountLimit
                                ? QString::fromStdString(localText("MaisDe")).arg(countText(kExactCountLimit))
                                : countText(foundCount_);
        parts << QString::fromStdString(localText(listLimit_ >= kMaxEntries ? "LimiteMaximo" : "Limite"))
                     .arg(countText(listed), all);
    }
    // At kMaxEntries with more found, the button stays in sight but disabled, beside the text for
    // the maximum.
    b_CarregarMais->setVisible(foundCount_ > listed);
    b_CarregarMais->setEnabled(listLimit_ < kMaxEntries);
    lblLimite->setText(parts.join(" "));
    pnlLimite->setVisible(!parts.isEmpty());
}
