/*
 * Holds small helpers for the module's windows and API client: single-value lookups, a test for
 * unsaved changes, text replacement and the switching of marked blocks inside a query's SQL. The
 * lookups open a query and return a copy of the value. The block switch builds on the text
 * replacement and changes only the statement text, so the caller decides when the query runs.
 */
#include "frame/U_Utilitarios.h"

#include <algorithm>
#include <cctype>

using platform::db::DataSetState;
using platform::db::DateTime;
using platform::db::Query;
using platform::db::Variant;

DateTime DataHoraServidor() {
    Query q;
    q.sql().add("SELECT SYSDATE \"Data\" FROM DUAL");
    q.open();
    return q.fieldByName("Data").asDateTime();
}

// Reads the company from the server session, so it follows what SET_EMPRESA last set there.
Variant EmpresaAtual() {
    Query q;
    q.sql().add("select KRAVO.PKG_KRAVO.Get_Empresa EMPRESA from dual");
    q.open();
    return q.fieldByName("EMPRESA").asInteger();
}

// Table, columns and condition become part of the statement text, while the key value is bound, as
// text. The result is the first column of the first row, or an empty Variant when no row matches.
Variant BuscaCampo(const std::string& table, const std::string& column, const std::string& keyColumn,
                   const std::string& condition, const Variant& keyValue) {
    Query q;
    q.sql().add("SELECT " + column + " FROM " + table + " WHERE " + keyColumn + " = :1");
    if (!condition.empty())
        q.sql().add("AND (" + condition + ")");
    q.paramByName("1").setString(keyValue.toString());
    q.open();
    if (q.isEmpty())
        return Variant();
    return q.field(0).value();
}

// Blobs are judged by their modified flag in every state. Other fields count only while the record
// is open: in Edit when the old and new texts differ, in Insert as soon as one field is not null,
// so a preset default also counts as a change.
bool RegistroAlterado(const Query* query) {
    if (!query || !query->active() || query->isEmpty())
        return false;
    for (int i = 0; i < query->fieldCount(); ++i) {
        const platform::db::Field& field = query->field(i);
        if (field.isBlob()) {
            if (field.blobModified())
                return true;
        } else if (query->state() == DataSetState::Edit) {
            if (field.newValue().toString() != field.oldValue().toString())
                return true;
        } else if (query->state() == DataSetState::Insert) {
            if (!field.isNull())
                return true;
        }
    }
    return false;
}

std::string SubstituiTudo(const std::string& source, const std::string& sought,
                          const std::string& replacement) {
    // An empty sought text would match at every position without moving forward, and the loop
    // would not end.
    if (sought.empty())
        return source;
    std::string result;
    size_t from = 0;
    for (size_t at = source.find(sought); at != std::string::npos; at = source.find(sought, from)) {
        result.append(source, from, at - from);
        result += replacement;
        // The search goes on after the match in the source, so a replacement that contains the
        // sought text is not replaced again: ":" to "::" turns "a:b" into "a::b" and stops.
        from = at + sought.size();
    }
    result.append(source, from, std::string::npos);
    return result;
}

void AlternaBlocoSQL(Query& query, const std::vector<std::string>& blockNames, bool activate) {
    std::string source = query.sql().text();
    for (const std::string& name : blockNames) {
        const std::string activeStart = "/*" + name + "(I)*/", activeEnd = "/*" + name + "(F)*/";
        const std::string removedStart = "/*" + name + "(R)", removedEnd = name + "(R)*/";
        const std::string& soughtStart = activate ? removedStart : activeStart;
        const std::string& soughtEnd = activate ? removedEnd : activeEnd;
        const std::string& newStart = activate ? activeStart : removedStart;
        const std::string& newEnd = activate ? activeEnd : removedEnd;
        // Each pass rewrites one block's markers, so they no longer match and the next pass finds
        // the next block of that name. The loop ends when either marker is missing.
        while (true) {
            const size_t start = source.find(soughtStart);
            const size_t end = source.find(soughtEnd);
            if (start == std::string::npos || end == std::string::npos)
                break;
            const size_t blockEnd = end + soughtEnd.size();
            if (blockEnd <= start)
                break;  // the end marker stands before the start: no block to switch
            std::string block = source.substr(start, blockEnd - start);
            block = SubstituiTudo(block, soughtStart, newStart);
            block = SubstituiTudo(block, soughtEnd, newEnd);
            block = activate ? SubstituiTudo(block, "::", ":") : SubstituiTudo(block, ":", "::");
            source = source.substr(0, start) + block + source.substr(blockEnd);
        }
    }
    query.sql().setText(source);
}

bool UtilizaIntegApiQuillory(const Query& configuration) {
    return configuration.fieldByName("utiliza_integ_api_quillory").asInteger() == 1;
}

int ModoOperacaoIntegracao(const Query& configuration) {
    return configuration.fieldByName("modo_operacao_integracao").asInteger();
}

// Both values are evaluated before the call, unlike with the ?: operator, so neither may depend on
// the condition to be valid.
Variant IIf(const Variant& condition, const Variant& ifTrue, const Variant& ifFalse) {
    return condition.toBool() ? ifTrue : ifFalse;
}
