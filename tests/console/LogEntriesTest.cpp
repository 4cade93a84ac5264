// A log entry written through the catalogue's log procedure and read back by the log viewer's own
// query and by the resolution's, as the module builds them.
#include <string>

#include "apiclient/U_DataModuleQuilloryAPI.h"
#include "catalogue/U_CatalogoIntegracao.h"
#include "console/U_ConsoleIntegracaoDetalheLog.h"
#include "tests/console/ConsoleWindowTest.h"

using namespace catalogue;
using platform::db::DateTime;
using platform::db::Query;

namespace {

class LogEntries : public ConsoleWindowTest {
  protected:
    ~LogEntries() override { platform::ui::Application::instance().destroyForm(&viewer); }

    // The viewer's entries of resource 2 since the test began, filtered by situation.
    Query* visor(const std::string& erro, const std::string& ok) {
        Query& q = viewer.Q_Log;
        q.close();
        q.paramByName("id_integracao_recurso").setFloat(2);
        q.paramByName("data_ini").setDateTime(antes);
        q.paramByName("data_fim").setDateTime(DateTime::now() + 1.0 / 1440);
        q.paramByName("erro").setInteger(erro == "1");
        q.paramByName("ok").setInteger(ok == "1");
        q.paramByName("codigo_empresa").setFloat(0);
        q.open();
        return &q;
    }

    Query* resolucao(double id) {
        Query& q = DMQuilloryAPI->q_log_integracao;  // the data module of the viewer's API client
        q.close();
        q.paramByName("id_integracao_log").setFloat(id);
        q.open();
        return &q;
    }

    LogRecord registro(const std::string& situacao) {
        return {2,        "enviarEscalaAbate (Data Abate)", "25/03/2024",
                situacao, "{\r\n  \"lote_abate\":[]\r\n}",  "{\"result\":1,\"status\":\"OK\"}",
                "OK",     platform::db::Variant(3.0)};
    }

    TF_ConsoleIntegracaoDetalheLog& viewer =
        platform::ui::Application::instance().createForm<TF_ConsoleIntegracaoDetalheLog>();
    // The server clock has whole seconds; the entry is stamped at the call.
    DateTime antes = DateTime::parseIso(asOwner("SELECT to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS')"));
};

}  // namespace

TEST_F(LogEntries, EntryWrittenIsReadBackByTheViewerAndTheResolution) {
    insertLog(registro("Executada"));
    auto q = visor("0", "1");
    ASSERT_EQ(q->recordCount(), 1);
    EXPECT_EQ(q->fieldByName("chave").asString(), "25/03/2024");
    EXPECT_EQ(q->fieldByName("situacao").asString(), "OK");
    EXPECT_EQ(q->fieldByName("json_envio").asString(), "{\r\n  \"lote_abate\":[]\r\n}");
    EXPECT_EQ(q->fieldByName("json_retorno").asString(), "{\"result\":1,\"status\":\"OK\"}");
    EXPECT_EQ(q->fieldByName("mensagem_retorno").asString(), "OK");
    EXPECT_EQ(q->fieldByName("identificador").asString(), "enviarEscalaAbate (Data Abate)");
    EXPECT_GE(q->fieldByName("data_criacao_log").asDateTime(), antes);

    auto r = resolucao(q->fieldByName("id_integracao_log").asFloat());
    EXPECT_EQ(r->fieldByName("identificador").asString(), "enviarEscalaAbate (Data Abate)");
    EXPECT_EQ(r->fieldByName("nomeapi").asString(), "QUILLORYAPI");
    EXPECT_EQ(r->fieldByName("chave").asString(), "25/03/2024");
    EXPECT_EQ(r->fieldByName("id_quilloryapi_contingencia").asFloat(), 3);
}

TEST_F(LogEntries, OutcomeWordsBecomeSituationsAndFailuresStayPending) {
    struct Caso {
        const char* palavra;
        const char* situacao;
        int pendente;
    };
    for (const Caso& c : {Caso{"Executada", "OK", 0}, Caso{"Resolvido", "OK", 0},
                          Caso{"Falha na Execução", "ERRO", 1}, Caso{"Offline", "OFFLINE", 1}}) {
        SCOPED_TRACE(c.palavra);
        LogRecord r = registro(c.palavra);
        r.chave = std::string("chave ") + c.palavra;
        r.idQuilloryApiContingencia = platform::db::Variant(0);
        insertLog(r);
        EXPECT_EQ(
            asOwner("SELECT situacao || ' ' || resolve_integracao || ' ' || id_quilloryapi_contingencia "
                    "FROM kravo_mat.integracao_log ORDER BY id_integracao_log DESC LIMIT 1"),
            std::string(c.situacao) + " " + std::to_string(c.pendente) + " 0");
    }
    EXPECT_EQ(visor("1", "0")->recordCount(), 1) << "the failure is listed under Erro";
}

TEST_F(LogEntries, ASuccessfulResendSettlesThePendingFailure) {
    insertLog(registro("Falha na Execução"));
    const double falha = visor("1", "0")->fieldByName("id_integracao_log").asFloat();
    insertLog(registro("Resolvido"));
    auto q = visor("0", "0");
    ASSERT_EQ(q->recordCount(), 2);
    const double resolvido = q->fieldByName("id_integracao_log").asFloat();
    q->next();
    EXPECT_EQ(q->fieldByName("id_integracao_log").asFloat(), falha);
    EXPECT_EQ(q->fieldByName("resolve_integracao").asInteger(), 0);
    EXPECT_EQ(q->fieldByName("id_resolve_integracao").asFloat(), resolvido);
}

TEST_F(LogEntries, EntriesWrittenDuringAResolutionAreTiedToTheEarlierEntryOfTheSameResourceItWasFor) {
    insertLog(registro("Falha na Execução"));
    const std::string falha = asOwner("SELECT max(id_integracao_log) FROM kravo_mat.integracao_log");
    const std::string deOutroRecurso = asOwner(
        "INSERT INTO kravo_mat.integracao_log (id_integracao_recurso, identificador, situacao) "
        "VALUES (1, 'outro', 'ERRO') RETURNING id_integracao_log");
    const auto tentativaDe = [this](const std::string& resolvida) -> std::string {
        insertLog(registro("Falha na Execução"));
        return asOwner(
            "SELECT coalesce(max(t.id_integracao_log)::text, 'nenhuma') FROM "
            "kravo_mat.integracao_log_tentativa t "
            "WHERE t.id_integracao_log_tentativa = (SELECT max(id_integracao_log) FROM "
            "kravo_mat.integracao_log) "
            "AND t.id_integracao_log = " +
            resolvida);
    };
    {
        ResolutionInProgress emCurso(std::stoll(falha));
        EXPECT_EQ(tentativaDe(falha), falha);
        // An attempt run again is one more try of the first entry.
        const std::string segunda = asOwner("SELECT max(id_integracao_log) FROM kravo_mat.integracao_log");
        ResolutionInProgress deNovo(std::stoll(segunda));
        EXPECT_EQ(tentativaDe(falha), falha);
    }
    EXPECT_EQ(tentativaDe(falha), "nenhuma") << "no resolution runs";
    {
        ResolutionInProgress emCurso(std::stoll(deOutroRecurso));
        EXPECT_EQ(tentativaDe(deOutroRecurso), "nenhuma") << "an entry of another resource";
    }
    EXPECT_EQ(asOwner("SELECT count(*) FROM kravo_mat.integracao_log_tentativa"), "2");

    // Only the log's owner writes the ties: a user's own statement is refused.
    Query q("Data_Base");
    q.sql().add("insert into kravo_mat.integracao_log_tentativa values (" + deOutroRecurso + ", " + falha +
                ")");
    EXPECT_THROW(q.execSql(), std::exception);
    EXPECT_EQ(asOwner("SELECT count(*) FROM kravo_mat.integracao_log_tentativa"), "2");
}
