/*
 * Sends the integration job queue, resource procedure and log calls to the server as small PL/SQL
 * blocks or selects, each on a short-lived query. Jobs go through createJob, runJob, reactivateJob
 * and removeJob, while jobExists and readJobState read DBA_JOBS. Procedure names that come from
 * the catalogue pass requireSingleCall before they are joined into a block, so that order must be
 * kept in new callers. ResolutionInProgress brackets a re-run with a start and an end call in the
 * session.
 */
#include "catalogue/U_CatalogoIntegracao.h"

#include <initializer_list>

#include "platform/db/Query.h"

namespace catalogue {
namespace {

using platform::db::Query;

// Appends the lines in the order given; the query is expected to be empty, since nothing already
// in it is cleared.
void withLines(Query& q, std::initializer_list<std::string> lines) {
    for (const std::string& line : lines)
        q.sql().add(line);
}

// The answer depends only on whether a row came back, so the selected value does not matter.
bool hasRow(const std::string& sql) {
    Query q("Data_Base");
    q.sql().add(sql);
    q.open();
    return !q.isEmpty();
}

// Takes blocks without bound parameters: values must already be written into the lines, as the
// callers do with numbers.
void runBlockLines(std::initializer_list<std::string> lines) {
    Query q("Data_Base");
    withLines(q, lines);
    q.execSql();
}

}  // namespace

// Both texts give the same answer and differ only in the column alias QTDE.
bool jobExists(int job, JobLookup lookup) {
    const std::string number = std::to_string(job);
    if (lookup == JobLookup::WithCountAlias)
        return hasRow("  SELECT 1 QTDE          FROM DBA_JOBS       WHERE JOB = " + number);
    return hasRow("  SELECT 1               FROM DBA_JOBS       WHERE JOB = " + number);
}

int nextJobNumber() {
    Query q("Data_Base");
    q.sql().add("  SELECT max(JOB) maior_job         FROM DBA_JOBS    ");
    q.open();
    // max() over no rows still returns one row, holding NULL. That is read as 0, so an empty queue
    // gives 1, and a highest job of 41 gives 42.
    const platform::db::Field& highest = q.fieldByName("MAIOR_JOB");
    return (highest.isNull() ? 0 : highest.asInteger()) + 1;
}

void createJob(int job, platform::db::DateTime nextRun, const std::string& interval,
               const std::string& block) {
    Query q("Data_Base");
    withLines(q, {"  BEGIN",
                  "     KRAVO_MAT.PKG_INTEGRACAO_RECURSO.CRIAR_JOB_INTEGRACAO_RECURSO(:job , :p_nextDate, "
                  ":p_interval , "
                  ":p_what); ",
                  "  END;"});
    // The values are bound, not joined into the text, so quotes inside the block or the interval
    // need no escaping.
    q.paramByName("job").setFloat(job);
    q.paramByName("p_nextDate").setDateTime(nextRun);
    q.paramByName("p_interval").setString(interval);
    q.paramByName("p_what").setString(block);
    q.execSql();
}

void removeJob(int job) {
    runBlockLines(
        {"BEGIN",
         "  KRAVO_MAT.PKG_INTEGRACAO_RECURSO.DROP_JOB_INTEGRACAO_RECURSO(" + std::to_string(job) + "); ",
         "END;"});
}

void runJob(int job) {
    runBlockLines(
        {"BEGIN", "  KRAVO_MAT.PKG_INTEGRACAO_RECURSO.EXECUTA_JOB(" + std::to_string(job) + "); ", "END;"});
}

// Unlike the other calls here, the connection is chosen by the caller through alias.
JobState readJobState(int job, const std::string& alias) {
    Query q(alias);
    q.sql().add("select j.broken, j.failures, j.next_date, j.interval from dba_jobs j where j.job = " +
                std::to_string(job));
    q.open();
    JobState state;
    // Without a row the default state goes back, with exists still false; the other fields then
    // carry no information.
    if (q.isEmpty())
        return state;
    state.exists = true;
    state.broken = q.fieldByName("BROKEN").asString() == "Y";
    state.failures = q.fieldByName("FAILURES").asInteger();
    // Kept as a Variant, not converted to a date here, so the caller has to look at what it holds
    // before using it as one.
    state.nextRun = q.fieldByName("NEXT_DATE").value();
    state.interval = q.fieldByName("INTERVAL").asString();
    return state;
}

void reactivateJob(int job, platform::db::DateTime nextRun) {
    Query q("Data_Base");
    withLines(q, {"BEGIN", "  KRAVO_MAT.PKG_INTEGRACAO_RECURSO.REATIVAR_JOB(:job, :p_next_date); ", "END;"});
    q.paramByName("job").setFloat(job);
    q.paramByName("p_next_date").setDateTime(nextRun);
    q.execSql();
}

// The reason is set in the middle of the sentence and followed by a full stop, so the server's
// text reads best without one of its own.
TargetRefused::TargetRefused(const std::string& resource, const std::string& target,
                             const std::string& reason)
    : std::runtime_error("O alvo do recurso \"" + resource + "\" não foi executado: " + reason +
                         ". Um alvo é uma única chamada de procedimento com argumentos literais (" + target +
                         ").") {}

// The server function returns NULL for an accepted target and the reason for a refused one.
// Returning normally therefore means accepted; the refusal is reported only by the exception.
void requireSingleCall(const std::string& resource, const std::string& target) {
    Query q("Data_Base");
    q.sql().add("SELECT KRAVO_MAT.ALVO_RECUSADO(:ALVO) MOTIVO FROM DUAL");
    q.paramByName("ALVO").setString(target);
    q.open();
    const platform::db::Field& reason = q.fieldByName("MOTIVO");
    if (!reason.isNull())
        throw TargetRefused(resource, target, reason.asString());
}

void runOnDemand(const std::string& resource, const std::string& storedProcedure) {
    // Must come first: the target is joined into the block as text, arguments included, and cannot
    // be bound.
    requireSingleCall(resource, storedProcedure);
    runBlockLines({"BEGIN", "  " + storedProcedure + "; ", "END;"});
}

void runInitialLoad(const std::string& resource, const std::string& storedProcedure, double resourceId) {
    // Cuts the catalogued arguments off, because this call supplies its own. "PKG.LOAD(1, 'N')"
    // has its "(" at position 8 and leaves "PKG.LOAD"; without "(" find gives npos and substr
    // keeps the whole text.
    const std::string procedure = storedProcedure.substr(0, storedProcedure.find('('));
    requireSingleCall(resource, procedure);
    Query q("Data_Base");
    withLines(q, {"BEGIN", "  " + procedure + "(:ID, :INICIAL);", "END;"});
    q.paramByName("ID").setFloat(resourceId);
    q.paramByName("INICIAL").setString("S");
    q.execSql();
}

// Only the name is checked, since the id is appended as digits: "X_RESOLVE" with 15 runs
// "X_RESOLVE(15);".
void runResolution(const std::string& resource, const std::string& resolveProcedure, long long id) {
    requireSingleCall(resource, resolveProcedure);
    runBlockLines({"BEGIN", "  " + resolveProcedure + "(" + std::to_string(id) + "); ", "END;"});
}

// If this call throws, the object was never constructed and the destructor does not run, so no end
// call follows a failed start.
ResolutionInProgress::ResolutionInProgress(long long logId) {
    runBlockLines({"BEGIN",
                   "  KRAVO_MAT.PKG_INTEGRACAO_LOG.INICIAR_RESOLUCAO(" + std::to_string(logId) + "); ",
                   "END;"});
}

// An exception leaving a destructor would end the program, hence the catch around the end call.
ResolutionInProgress::~ResolutionInProgress() {
    try {
        runBlockLines({"BEGIN", "  KRAVO_MAT.PKG_INTEGRACAO_LOG.ENCERRAR_RESOLUCAO; ", "END;"});
    } catch (const std::exception&) {
        // A connection that is gone takes its session setting with it.
    }
}

const std::vector<std::string>& insertLogLines() {
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid.
    static const std::vector<std::string> lines = [] {
        const std::string call = "  kravo_mat.pkg_integracao_log.inserir_log(";
        // Lines the later parameters up under the first: the call text is 43 characters long, so
        // they start after 43 spaces.
        const std::string indent(call.size(), ' ');
        return std::vector<std::string>{"begin",
                                        call + ":p_id_integracao_recurso,",
                                        indent + ":p_identificador,",
                                        indent + ":p_chave,",
                                        indent + ":p_situacao,",
                                        indent + ":p_jsonenvio,",
                                        indent + ":p_jsonretorno,",
                                        indent + ":p_mensagemretorno,",
                                        indent + ":p_resolve_pendencia,",
                                        indent + ":p_id_quilloryapi_contingencia);",
                                        "end;"};
    }();
    return lines;
}

// The query must already hold the text of insertLogLines, as the parameters are looked up by name.
// A parameter added to that block needs its binding here too.
void bindLogRecord(Query& q, const LogRecord& record) {
    q.paramByName("p_id_integracao_recurso").setFloat(record.resourceId);
    q.paramByName("p_identificador").setString(record.identifierText);
    q.paramByName("p_chave").setString(record.keyText);
    q.paramByName("p_situacao").setString(record.status);
    q.paramByName("p_jsonenvio").setString(record.jsonEnvio);
    q.paramByName("p_jsonretorno").setString(record.jsonRetorno);
    q.paramByName("p_mensagemretorno").setString(record.mensagemRetorno);
    // Fixed at 0 for every record; LogRecord has no field for it.
    q.paramByName("p_resolve_pendencia").setInteger(0);
    q.paramByName("p_id_quilloryapi_contingencia").setValue(record.contingencyId);
}

void insertLog(const LogRecord& record) {
    Query q("Data_Base");
    q.sql().assign(insertLogLines());
    bindLogRecord(q, record);
    q.execSql();
}

}  // namespace catalogue
