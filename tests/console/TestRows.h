#pragma once

#include <optional>
#include <string>
#include <utility>

// Rows of the catalogue, its log and the job queue's history for a test to arrange, each field named: a field
// left out takes the default written beside it, or the column's own default when there is none.
namespace rows {

// A text as an SQL literal (the server keeps backslashes as they are); NULL when there is none.
inline std::string literal(const std::optional<std::string>& text) {
    if (!text)
        return "NULL";
    std::string quoted = "'";
    for (const char c : *text)
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
}
inline std::string literal(const std::optional<int>& number) {
    return number ? std::to_string(*number) : "NULL";
}

// The columns and values of one row, in the order they were named.
class Columns {
  public:
    Columns& add(const char* column, std::string value) {
        names_ += (names_.empty() ? "" : ", ") + std::string(column);
        values_ += (values_.empty() ? "" : ", ") + std::move(value);
        return *this;
    }
    std::string insert(const std::string& table, const std::string& returning) const {
        return "INSERT INTO " + table + " (" + names_ + ") VALUES (" + values_ + ") RETURNING " + returning;
    }

  private:
    std::string names_, values_;
};

// A resource of an API; by default one of API 3 run through the log viewer tests' procedure
// (LogViewerTest.h), which settles its failed entries.
struct Resource {
    int api = 3;
    std::string name = "Teste do log";
    std::string procedure = "KRAVO_MAT.PKG_TESTE_LOG.REENVIAR";
    std::string consumption = "P";  // P: a database procedure, R: a REST call
    int autoResolve = 1;
    int logSubItems = 0;
};

inline std::string insertStatement(const Resource& r) {
    return Columns()
        .add("id_integracao_api", std::to_string(r.api))
        .add("nome_recurso", literal(r.name))
        .add("stored_procedure", literal(r.procedure))
        .add("forma_consumo", literal(r.consumption))
        .add("metodo", "'D'")
        .add("frequencia", "0")
        .add("resolve_automatico", std::to_string(r.autoResolve))
        .add("carga_inicial", "0")
        .add("gravar_log_subitem", std::to_string(r.logSubItems))
        .insert("kravo_mat.integracao_recurso", "id_integracao_recurso");
}

// An entry of the log; by default a failure of key 1 logged now.
struct LogEntry {
    int resource = 0;
    std::string created{};  // an SQL expression of the server's clock; the column's default (now) if empty
    std::optional<std::string> identifier = "teste";
    std::optional<std::string> key = "1";
    std::optional<int> numericKey{};
    std::optional<std::string> situation = "ERRO";
    std::optional<std::string> document{};     // JSON_ENVIO
    std::optional<std::string> answer{};       // JSON_RETORNO
    std::optional<std::string> message{};      // MENSAGEM_RETORNO
    std::optional<std::string> information{};  // INFORMACOES
    std::optional<int> company{};
    int pending = 0;                         // RESOLVE_INTEGRACAO: 1 while the failure waits to be settled
    std::optional<std::string> settledBy{};  // the id of the entry whose run settled this one
};

inline std::string insertStatement(const LogEntry& e) {
    Columns columns;
    columns.add("id_integracao_recurso", std::to_string(e.resource));
    if (!e.created.empty())
        columns.add("data_criacao_log", e.created);
    return columns.add("identificador", literal(e.identifier))
        .add("chave", literal(e.numericKey))
        .add("chave_caracter", literal(e.key))
        .add("situacao", literal(e.situation))
        .add("json_envio", literal(e.document))
        .add("json_retorno", literal(e.answer))
        .add("mensagem_retorno", literal(e.message))
        .add("informacoes", literal(e.information))
        .add("codigo_empresa", literal(e.company))
        .add("resolve_integracao", std::to_string(e.pending))
        .add("id_resolve_integracao", e.settledBy ? *e.settledBy : "NULL")
        .insert("kravo_mat.integracao_log", "id_integracao_log");
}

// A sub-item of an entry; by default a failure waiting to be settled.
struct LogItem {
    std::string entry{};
    std::optional<std::string> id{};  // the sequence's next one when not given
    std::optional<std::string> key{};
    std::optional<std::string> situation = "ERRO";
    std::optional<std::string> message{};
    std::optional<std::string> document{};  // ARQUIVO_ENVIO
    int pending = 1;
};

inline std::string insertStatement(const LogItem& i) {
    Columns columns;
    if (i.id)
        columns.add("id_integracao_log_item", *i.id);
    return columns.add("id_integracao_log", i.entry)
        .add("chave", literal(i.key))
        .add("situacao", literal(i.situation))
        .add("mensagem_retorno", literal(i.message))
        .add("arquivo_envio", literal(i.document))
        .add("resolve_integracao", std::to_string(i.pending))
        .insert("kravo_mat.integracao_log_item", "id_integracao_log_item");
}

// A finished run of a queued job, as its history keeps it.
struct JobRun {
    int job = 1;
    std::string started;  // SQL expressions of the server's clock
    std::string ended;
    std::string outcome = "S";  // S: success, F: failure, T: timed out, B: skipped, the job being broken
    std::optional<std::string> error{};
    bool onDemand = false;  // started by the user's "Iniciar Job", not by the queue
};

inline std::string insertStatement(const JobRun& r) {
    return Columns()
        .add("job", std::to_string(r.job))
        .add("inicio", r.started)
        .add("fim", r.ended)
        .add("resultado", literal(r.outcome))
        .add("erro", literal(r.error))
        .add("sob_demanda", r.onDemand ? "true" : "false")
        .insert("dbms_job.execucao", "id");
}

}  // namespace rows
