/*
 * Puts together the SQL of a log search from blocks of lines and binds a filter's values to it.
 * logSearchStatements gives each statement the same filter condition, so that the page, the
 * sub-items, the ties and the counts speak of the same entries. bindFilter then sets the
 * parameters that belong to the filter's kind, which must be the kind the statements were built
 * for.
 */
#include "console/LogFilter.h"

#include <iterator>

#include "console/DocumentSearch.h"
#include "console/U_ConsoleIntegracaoDetalheLogStatements.h"

using namespace log_viewer;

namespace {

template <class Lines>
void append(std::vector<std::string>& to, const Lines& lines) {
    to.insert(to.end(), std::begin(lines), std::end(lines));
}

// The typed key as the beginning of a LIKE pattern: its own % and _ are plain characters.
std::string keyPattern(const std::string& key) {
    // The backslash is escaped too, being the escape character itself: the key A_1% becomes
    // A\_1\%. No closing wildcard is added here.
    std::string pattern;
    for (const char c : key) {
        if (c == '\\' || c == '%' || c == '_')
            pattern += '\\';
        pattern += c;
    }
    return pattern;
}

}  // namespace

LogSearchStatements logSearchStatements(LogFilter::Kind kind, long long exactCountLimit) {
    // A text search is a period search with one more condition, so every kind but Key takes the
    // period's lines.
    const bool period = kind != LogFilter::Kind::Key;
    const auto withFilter = [period, kind](std::vector<std::string> lines) {
        if (period)
            append(lines, kPeriodFilterLines);
        else
            append(lines, kKeyFilterLines);
        if (kind == LogFilter::Kind::Text)
            append(lines, documentsearch::conditionLines());
        return lines;
    };
    LogSearchStatements statements;
    std::vector<std::string> entries(std::begin(kLogHeadLines), std::end(kLogHeadLines));
    // The page's rows and their ties are read from the months of the period only (the log is kept
    // in months).
    if (period)
        entries.push_back(kPeriodFilterLines[0]);
    append(entries, kPageHeadLines);
    statements.entries = withFilter(std::move(entries));
    append(statements.entries, kLogTailLines);
    statements.subItems = withFilter({std::begin(kLogItemHeadLines), std::end(kLogItemHeadLines)});
    std::vector<std::string> links(std::begin(kLinksHeadLines), std::end(kLinksHeadLines));
    if (period)
        links.push_back(kLinksPeriodLine);
    append(links, kLinksEntriesLines);
    // The filter's conditions belong between the entries' lines and the tail, so the tail is added
    // only after withFilter has run.
    statements.links = withFilter(std::move(links));
    statements.links.push_back(kLinksTailLine);
    statements.total = withFilter({std::begin(kTotalHeadLines), std::end(kTotalHeadLines)});
    // One row above the limit is enough to know that there are more: with a limit of 1000, a count
    // of 1001 means "over 1000" without counting the rest.
    statements.total.push_back("         fetch first " + std::to_string(exactCountLimit + 1) +
                               " rows only) c");
    statements.newEntries = statements.total;
    // The last line limits the rows and closes the subquery, so the extra condition goes just
    // before it, after the filter's own. bindFilter does not set :id_listado; the caller has to.
    statements.newEntries.insert(statements.newEntries.end() - 1,
                                 "           and i.id_integracao_log > :id_listado");
    return statements;
}

void bindFilter(platform::db::Query& statement, const LogFilter& filter, double resourceId) {
    statement.paramByName("id_integracao_recurso").setFloat(resourceId);
    // A key search is bound with the resource and the pattern alone; period, company and situation
    // are left unset for it.
    if (filter.kind == LogFilter::Kind::Key) {
        statement.paramByName("chave").setString(keyPattern(filter.key));
        return;
    }
    statement.paramByName("data_ini").setDateTime(filter.period.start);
    statement.paramByName("data_fim").setDateTime(filter.period.end);
    statement.paramByName("codigo_empresa").setFloat(filter.company);
    statement.paramByName("erro").setInteger(filter.error);
    statement.paramByName("ok").setInteger(filter.ok);
    if (filter.kind == LogFilter::Kind::Text)
        statement.paramByName("texto").setString(filter.text);
}
