/*
 * Reads a period's failures with two queries over the same bounds and joins them in memory. The
 * first gives one group per row, kept in the order the server returns; the second gives single
 * entries, each appended to its resource's group. The groups must be complete first, because an
 * entry is placed only if its resource is already known.
 */
#include "console/FailureList.h"

#include <map>

#include "platform/db/Query.h"

std::vector<FailureGroup> readFailures(platform::db::DateTime from, platform::db::DateTime to,
                                       const std::string& alias) {
    // Gives both queries the same period. The parameters are set before the open, so the SQL text
    // must already be in place when this is called.
    const auto bounded = [&](platform::db::Query& q) {
        q.paramByName("data_ini").setDateTime(from);
        q.paramByName("data_fim").setDateTime(to);
        q.open();
    };
    std::vector<FailureGroup> groups;
    // Holds positions in groups rather than pointers, which would dangle when the vector grows and
    // moves its elements.
    std::map<std::int64_t, std::size_t> byResource;
    platform::db::Query summary(alias);
    summary.sql().add("select * from kravo_mat.falhas_do_periodo(:data_ini, :data_fim)");
    bounded(summary);
    for (summary.first(); !summary.eof(); summary.next()) {
        FailureGroup g;
        g.apiId = summary.fieldByName("ID_INTEGRACAO_API").asLargeInt();
        g.api = summary.fieldByName("NOME_API").asString();
        g.resourceId = summary.fieldByName("ID_INTEGRACAO_RECURSO").asLargeInt();
        g.resource = summary.fieldByName("NOME_RECURSO").asString();
        g.failures = summary.fieldByName("FALHAS").asLargeInt();
        g.pending = summary.fieldByName("PENDENTES").asLargeInt();
        g.newest = summary.fieldByName("DATA_ULTIMA_FALHA").asDateTime();
        g.newestError = summary.fieldByName("ULTIMO_ERRO").asString();
        // Taken before the push_back, so the size is the index the new group is about to get: the
        // third row is stored as 2.
        byResource[g.resourceId] = groups.size();
        groups.push_back(std::move(g));
    }
    summary.close();

    platform::db::Query entries(alias);
    // The limit goes into the text as a number because it is a constant of the program; only the
    // dates are parameters.
    entries.sql().add("select * from kravo_mat.falhas_do_periodo_entradas(:data_ini, :data_fim, " +
                      std::to_string(kFailuresListedPerResource) + ")");
    bounded(entries);
    for (entries.first(); !entries.eof(); entries.next()) {
        const auto group = byResource.find(entries.fieldByName("ID_INTEGRACAO_RECURSO").asLargeInt());
        // A failure logged between the two statements belongs to no listed group yet.
        if (group == byResource.end())
            continue;
        // The values fill FailureEntry by position, so their order must follow its fields:
        // identifier, key and situation are all strings, and a swap would still compile. An entry
        // is pending only when RESOLVE_INTEGRACAO is exactly 1.
        groups[group->second].entries.push_back({entries.fieldByName("ID_INTEGRACAO_LOG").asLargeInt(),
                                                 entries.fieldByName("DATA_CRIACAO_LOG").asDateTime(),
                                                 entries.fieldByName("IDENTIFICADOR").asString(),
                                                 entries.fieldByName("CHAVE").asString(),
                                                 entries.fieldByName("SITUACAO").asString(),
                                                 entries.fieldByName("RESOLVE_INTEGRACAO").asInteger() == 1,
                                                 entries.fieldByName("MENSAGEM_RETORNO").asString()});
    }
    return groups;
}
