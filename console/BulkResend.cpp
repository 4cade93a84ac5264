/*
 * Sends marked rows again one at a time and then judges each by what the database says, not by the
 * calls alone. The order is run for each row, then readBack, then the counts and texts, which are
 * empty or zero until readBack has filled outcomes_. addTexts has to load the strings before
 * summary or outcomeText uses them. ran_ is never emptied, so one object serves one batch.
 */
#include "console/BulkResend.h"

#include <optional>
#include <set>

#include "apiclient/U_QuilloryAPI.h"
#include "catalogue/U_CatalogoIntegracao.h"
#include "platform/db/Query.h"

namespace {

// The set drops duplicates and sorts: 7, 3, 7 gives "3, 7". An empty set gives an empty text,
// which would make "in ()" invalid SQL, so readBack returns before using one.
std::string idList(const std::set<std::int64_t>& ids) {
    std::string list;
    for (const std::int64_t id : ids)
        list += (list.empty() ? "" : ", ") + std::to_string(id);
    return list;
}

// Replaces only the first occurrence, and returns the text unchanged when the marker is absent.
std::string replaced(std::string text, const std::string& marker, const std::string& value) {
    if (const std::size_t at = text.find(marker); at != std::string::npos)
        text.replace(at, marker.size(), value);
    return text;
}

}  // namespace

// The client is kept by reference and has to outlive this object.
BulkResend::BulkResend(tQuilloryApi& client, std::string resource, bool subItems)
    : client_(client), resource_(std::move(resource)), subItems_(subItems) {}

// The procedure and the client's call each have their own try, so an error in the first does not
// prevent the second, and both errors can be kept for the same row.
void BulkResend::run(const Row& row) {
    Ran ran{row, {}, {}, false};
    // Declared outside the try so that, once made, it lives until run returns and covers both
    // calls below.
    std::optional<catalogue::ResolutionInProgress> resolution;
    try {
        resolution.emplace(row.logId);
    } catch (const std::exception&) {
        // Without it the entries this run writes are only not tied to the entry it was for.
    }
    try {
        // The procedure gets the row's own id, which may be a sub-item's, while the client below
        // gets the id of the log entry.
        catalogue::runResolution(resource_, row.resolveProcedure, row.id);
    } catch (const std::exception& e) {
        ran.procedureError = e.what();
    }
    try {
        // A double holds whole numbers exactly up to 2 to the power 53, so ids below that pass
        // unchanged.
        ran.clientSent = client_.resolverIntegracao(static_cast<double>(row.logId)).result;
    } catch (const std::exception& e) {
        ran.clientError = e.what();
    }
    ran_.push_back(std::move(ran));
}

// Starts from empty results, so calling it again after more runs rebuilds the outcomes of every
// row run so far.
void BulkResend::readBack() {
    outcomes_.clear();
    settledOthers_ = 0;
    std::set<std::int64_t> ids;
    for (const Ran& ran : ran_)
        ids.insert(ran.row.id);
    if (ids.empty())
        return;
    // What is pending now, and which entry settled each settled entry.
    std::map<std::int64_t, std::pair<bool, std::optional<std::int64_t>>> state;
    platform::db::Query q("Data_Base");
    // Both queries return the same three column names, so one loop reads either. Sub-items get a
    // null settling entry, which leaves settledOthers_ at 0 for them.
    if (subItems_)
        q.sql().add(
            "select i.id_integracao_log_item id, i.resolve_integracao, null id_resolve_integracao"
            "  from kravo_mat.integracao_log_item i where i.id_integracao_log_item in (" +
            idList(ids) + ")");
    else
        q.sql().add(
            "select l.id_integracao_log id, l.resolve_integracao, l.id_resolve_integracao"
            "  from kravo_mat.integracao_log l where l.id_integracao_log in (" +
            idList(ids) + ")");
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const platform::db::Field& settledBy = q.fieldByName("ID_RESOLVE_INTEGRACAO");
        state[q.fieldByName("ID").asLargeInt()] = {
            q.fieldByName("RESOLVE_INTEGRACAO").asInteger() == 1,
            settledBy.isNull() ? std::nullopt : std::optional<std::int64_t>(settledBy.asLargeInt())};
    }
    q.close();

    std::set<std::int64_t> resolutions;
    for (const Ran& ran : ran_) {
        Outcome outcome;
        const auto now = state.find(ran.row.id);
        // A row that is no longer found counts as pending, and so as not accepted. That is also
        // why now can be dereferenced below once accepted is true.
        const bool pendingNow = now == state.end() || now->second.first;
        // A pending row is judged by the log alone, even if a call failed. For the others the
        // calls decide: with no client error, clientSent false and a clean procedure is accepted,
        // but clientSent false with a procedure error is not.
        if (ran.row.pending) {
            outcome.accepted = !pendingNow;
            if (outcome.accepted && now->second.second)
                resolutions.insert(*now->second.second);
        } else {
            // An entry that was not pending: sent again, whoever ran it, without an error.
            outcome.accepted = ran.clientError.empty() && (ran.clientSent || ran.procedureError.empty());
        }
        // The client's error comes before the procedure's. The fixed text is for a pending row
        // whose calls raised no error and which is still pending.
        if (!outcome.accepted)
            outcome.error = !ran.clientError.empty()      ? ran.clientError
                            : !ran.procedureError.empty() ? ran.procedureError
                                                          : "A entrada continua pendente.";
        // Keyed by id, so a row run twice has one outcome, that of its last run.
        outcomes_[ran.row.id] = std::move(outcome);
    }
    if (resolutions.empty())
        return;
    // Leaves out the rows run. If rows 10 and 11 were settled by entry 50, which also settled 12,
    // the count is 1.
    platform::db::Query settled("Data_Base");
    settled.sql().add(
        "select count(*) outras from kravo_mat.integracao_log s where s.id_resolve_integracao in (" +
        idList(resolutions) + ") and s.id_integracao_log not in (" + idList(ids) + ")");
    settled.open();
    settledOthers_ = settled.fieldByName("OUTRAS").asInteger();
}

int BulkResend::accepted() const {
    int count = 0;
    for (const auto& [id, outcome] : outcomes_)
        count += outcome.accepted ? 1 : 0;
    return count;
}

int BulkResend::failed() const {
    // Together with accepted this adds up to the distinct ids, not the runs: five outcomes with
    // three accepted give 2.
    return static_cast<int>(outcomes_.size()) - accepted();
}

void BulkResend::addTexts(platform::ui::TranslationComponent& texts) {
    texts.setString("ReenvioAceitos", {"Reenviados e aceitos: %1", "Reenviados y aceptados: %1",
                                       "Sent again and accepted: %1"});
    texts.setString("ReenvioFalhas", {"Falharam: %1", "Fallaron: %1", "Failed: %1"});
    texts.setString("ReenvioResolvidos",
                    {"Outras pendências resolvidas por eles: %1", "Otras pendencias resueltas por ellos: %1",
                     "Other pending entries they settled: %1"});
    texts.setString("ReenvioFalha", {"Id %1: %2", "Id %1: %2", "Id %1: %2"});
    texts.setString("ReenvioAceito", {"Aceito", "Aceptado", "Accepted"});
    texts.setString("ReenvioFalhou", {"Falhou: %1", "Falló: %1", "Failed: %1"});
}

// Three lines of counts, then one line per failed row in ascending id order. The id is put in
// before the error, so a "%1" or "%2" inside the error text stays as it is.
std::string BulkResend::summary(const platform::ui::TranslationComponent& texts) const {
    std::string text = replaced(texts.string("ReenvioAceitos"), "%1", std::to_string(accepted())) + "\n" +
                       replaced(texts.string("ReenvioFalhas"), "%1", std::to_string(failed())) + "\n" +
                       replaced(texts.string("ReenvioResolvidos"), "%1", std::to_string(settledOthers_));
    for (const auto& [id, outcome] : outcomes_)
        if (!outcome.accepted)
            text += "\n" + replaced(replaced(texts.string("ReenvioFalha"), "%1", std::to_string(id)), "%2",
                                    outcome.error);
    return text;
}

// An id without an outcome, such as a row that was not run, gives an empty text.
std::string BulkResend::outcomeText(const platform::ui::TranslationComponent& texts, std::int64_t id) const {
    const auto found = outcomes_.find(id);
    if (found == outcomes_.end())
        return {};
    return found->second.accepted ? texts.string("ReenvioAceito")
                                  : replaced(texts.string("ReenvioFalhou"), "%1", found->second.error);
}
