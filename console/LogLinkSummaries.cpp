/*
 * Keeps a summary of the ties of each listed entry and turns it into text for the grid. readLinks
 * fills links_, a map from the entry's id to its counts and last attempt, with a single query; the
 * column and the tooltips then look there through linkSummaryOf and read nothing more from the
 * database. It has to run again after each search, or the map would describe the list before.
 */
#include <QStringList>

#include "console/U_ConsoleIntegracaoDetalheLog.h"
#include "platform/scope/ScopeExit.h"

// The ties of the listed entries, as the search reads them: the "Vínculos" column and the rows'
// tooltips.

using platform::db::DateTime;
using platform::db::Variant;

namespace {

// A moment with its day, as a tooltip about older entries needs it.
QString dateTimeText(DateTime value) {
    const DateTime::Parts p = value.parts();
    return QString::fromStdString(value.shortDate()) + QString(" %1:%2:%3")
                                                           .arg(p.hour, 2, 10, QChar('0'))
                                                           .arg(p.minute, 2, 10, QChar('0'))
                                                           .arg(p.second, 2, 10, QChar('0'));
}

}  // namespace

// With the sub-item level shown, the search already reads its two statements: the ties are then
// read only when the user follows one.
void TF_ConsoleIntegracaoDetalheLog::readLinks() {
    // Cleared before the test for an empty list, so that a search that finds nothing keeps no
    // summaries of the one before.
    links_.clear();
    Q_Vinculos.close();
    if (Q_Log.isEmpty())
        return;
    Q_Vinculos.open();
    const platform::ScopeExit closeLinks{[this] { Q_Vinculos.close(); }};
    const int id = Q_Vinculos.fieldByName("ID_INTEGRACAO_LOG").index();
    const int settledCount = Q_Vinculos.fieldByName("RESOLVIDOS").index();
    const int attempts = Q_Vinculos.fieldByName("TENTATIVAS").index();
    const int lastAttemptIndex = Q_Vinculos.fieldByName("ULTIMA_TENTATIVA").index();
    for (int row = 0; row < Q_Vinculos.recordCount(); ++row) {
        // Without a last attempt the summary holds a default DateTime, which linkTooltip uses only
        // when there is more than one attempt.
        const Variant when = Q_Vinculos.rowValue(row, lastAttemptIndex);
        links_[Q_Vinculos.rowValue(row, id).toInt64()] = LinkSummary{
            Q_Vinculos.rowValue(row, settledCount).toInt(), Q_Vinculos.rowValue(row, attempts).toInt(),
            when.isNull() ? DateTime() : when.toDateTime()};
    }
    // The rows may already be painted without their ties, so the grid is asked to paint again.
    grid_log->viewport()->update();
}

// Null for an entry without a summary. The pointer goes into links_ and is good only until
// readLinks next clears the map.
const TF_ConsoleIntegracaoDetalheLog::LinkSummary* TF_ConsoleIntegracaoDetalheLog::linkSummaryOf(
    long long logId) const {
    const auto v = links_.find(logId);
    return v == links_.end() ? nullptr : &v->second;
}

QString TF_ConsoleIntegracaoDetalheLog::linkTooltip(long long logId) const {
    const LinkSummary* v = linkSummaryOf(logId);
    if (!v)
        return {};
    QStringList lines;
    // One attempt is no repetition and gets no line: with nothing settled either, the text is
    // empty and the grid's event filter shows no tooltip.
    if (v->attempts > 1)
        lines << QString::fromStdString(localText("DicaTentativas"))
                     .arg(v->attempts)
                     .arg(dateTimeText(v->lastAttempt));
    if (v->settledCount > 0)
        lines << QString::fromStdString(localText("DicaResolveu")).arg(v->settledCount);
    return lines.join("\n");
}

// The row is the query's, not the grid's. An entry that settled 2 others and has 3 attempts gets
// both texts, joined by "; "; one without a summary gets an empty cell.
QString TF_ConsoleIntegracaoDetalheLog::linkColumnText(int row) const {
    const platform::db::Field* f = Q_Log.findField("ID_INTEGRACAO_LOG");
    const LinkSummary* v = f ? linkSummaryOf(Q_Log.rowValue(row, f->index()).toInt64()) : nullptr;
    if (!v)
        return QString();
    QStringList parts;
    if (v->settledCount > 0)
        parts << QString::fromStdString(localText("Resolveu")).arg(v->settledCount);
    if (v->attempts > 1)
        parts << QString::fromStdString(localText("Tentativas")).arg(v->attempts);
    return parts.join("; ");
}
