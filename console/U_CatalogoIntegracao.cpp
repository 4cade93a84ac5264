/*
 * Carries the console's database work: it looks up and numbers the entries of DBA_JOBS, has a
 * package create, drop and run them, calls the resources' own procedures and inserts log rows.
 * Calls go out as anonymous PL/SQL blocks, with values either bound as parameters or written into
 * the text. Apart from VinculaRegistroLog, which fills a query given to it, the functions open
 * their own query and share no state. None of them catches exceptions, so a failure reaches the
 * caller.
 */
#include "console/U_CatalogoIntegracao.h"

#include <initializer_list>

#include "platform/db/Query.h"

namespace console {
namespace {

using platform::db::Query;

void comLinhas(Query& q, std::initializer_list<std::string> linhas) {
    for (const std::string& linha : linhas)
        q.sql().add(linha);
}

// Just the presence of a row counts; the selected value is never read.
bool temLinha(const std::string& sql) {
    Query q("Data_Base");
    q.sql().add(sql);
    q.open();
    return !q.isEmpty();
}

void executarBloco(std::initializer_list<std::string> linhas) {
    Query q("Data_Base");
    comLinhas(q, linhas);
    q.execSql();
}

}  // namespace

// Both forms ask the same question and give the same answer; they differ in the column alias and
// spacing of the SQL sent.
bool ExisteJob(int job, FormaConsultaJob forma) {
    const std::string numero = std::to_string(job);
    if (forma == FormaConsultaJob::ComQtde)
        return temLinha("  SELECT 1 QTDE          FROM DBA_JOBS       WHERE JOB = " + numero);
    return temLinha("  SELECT 1               FROM DBA_JOBS       WHERE JOB = " + numero);
}

// max() over an empty table still returns one row, with a null, so the first number is 1; with 41
// as the highest, the result is 42.
int ProximoNumeroJob() {
    Query q("Data_Base");
    q.sql().add("  SELECT max(JOB) maior_job         FROM DBA_JOBS    ");
    q.open();
    const platform::db::Field& maior = q.fieldByName("MAIOR_JOB");
    return (maior.isNull() ? 0 : maior.asInteger()) + 1;
}

// Interval and block are bound rather than written into the SQL, so they may hold quotes and
// semicolons of their own, and the date needs no text format.
void CriarJob(int job, platform::db::DateTime proximaExecucao, const std::string& intervalo,
              const std::string& blocoExecutado) {
    Query q("Data_Base");
    comLinhas(q, {"  BEGIN",
                  "     KRAVO_MAT.PKG_INTEGRACAO_RECURSO.CRIAR_JOB_INTEGRACAO_RECURSO(:job , :p_nextDate, "
                  ":p_interval , "
                  ":p_what); ",
                  "  END;"});
    q.paramByName("job").setFloat(job);
    q.paramByName("p_nextDate").setDateTime(proximaExecucao);
    q.paramByName("p_interval").setString(intervalo);
    q.paramByName("p_what").setString(blocoExecutado);
    q.execSql();
}

void RemoverJob(int job) {
    executarBloco(
        {"BEGIN",
         "  KRAVO_MAT.PKG_INTEGRACAO_RECURSO.DROP_JOB_INTEGRACAO_RECURSO(" + std::to_string(job) + "); ",
         "END;"});
}

void ExecutarJob(int job) {
    executarBloco(
        {"BEGIN", "  KRAVO_MAT.PKG_INTEGRACAO_RECURSO.EXECUTA_JOB(" + std::to_string(job) + "); ", "END;"});
}

// The text goes into the block as it stands and must be a whole call: "pkg.send(1)" runs as
// "pkg.send(1);".
void ExecutarSobDemanda(const std::string& storedProcedure) {
    executarBloco({"BEGIN", "  " + storedProcedure + "; ", "END;"});
}

// Drops the configured arguments and passes its own: "pkg.send(5)" becomes "pkg.send(:ID,
// :INICIAL)". Without a parenthesis find() returns npos and substr keeps the whole name.
void ExecutarCargaInicial(const std::string& storedProcedure, double idIntegracaoRecurso) {
    const std::string procedimento = storedProcedure.substr(0, storedProcedure.find('('));
    Query q("Data_Base");
    comLinhas(q, {"BEGIN", "  " + procedimento + "(:ID, :INICIAL);", "END;"});
    q.paramByName("ID").setFloat(idIntegracaoRecurso);
    q.paramByName("INICIAL").setString("S");
    q.execSql();
}

// Takes a bare procedure name, unlike ExecutarSobDemanda, because the argument list is added here.
void ExecutarResolucao(const std::string& procedimentoResolve, long long id) {
    executarBloco({"BEGIN", "  " + procedimentoResolve + "(" + std::to_string(id) + "); ", "END;"});
}

// Built on the first call and kept, so the returned reference stays valid. The padding has the
// length of the opening call, which lines the parameters up under the first one.
const std::vector<std::string>& LinhasInserirLog() {
    static const std::vector<std::string> linhas = [] {
        const std::string chamada = "  kravo_mat.pkg_integracao_log.inserir_log(";
        const std::string recuo(chamada.size(), ' ');
        return std::vector<std::string>{"begin",
                                        chamada + ":p_id_integracao_recurso,",
                                        recuo + ":p_identificador,",
                                        recuo + ":p_chave,",
                                        recuo + ":p_situacao,",
                                        recuo + ":p_jsonenvio,",
                                        recuo + ":p_jsonretorno,",
                                        recuo + ":p_mensagemretorno,",
                                        recuo + ":p_resolve_pendencia,",
                                        recuo + ":p_id_quilloryapi_contingencia);",
                                        "end;"};
    }();
    return linhas;
}

// The names must match the placeholders of LinhasInserirLog(), so the query needs that SQL before
// this is called. p_resolve_pendencia is always bound as 0.
void VinculaRegistroLog(Query& q, const RegistroLog& registro) {
    q.paramByName("p_id_integracao_recurso").setFloat(registro.idIntegracaoRecurso);
    q.paramByName("p_identificador").setString(registro.identificador);
    q.paramByName("p_chave").setString(registro.chave);
    q.paramByName("p_situacao").setString(registro.situacao);
    q.paramByName("p_jsonenvio").setString(registro.jsonEnvio);
    q.paramByName("p_jsonretorno").setString(registro.jsonRetorno);
    q.paramByName("p_mensagemretorno").setString(registro.mensagemRetorno);
    q.paramByName("p_resolve_pendencia").setInteger(0);
    q.paramByName("p_id_quilloryapi_contingencia").setValue(registro.idQuilloryApiContingencia);
}

void InserirLog(const RegistroLog& registro) {
    Query q("Data_Base");
    q.sql().assign(LinhasInserirLog());
    VinculaRegistroLog(q, registro);
    q.execSql();
}

}  // namespace console
