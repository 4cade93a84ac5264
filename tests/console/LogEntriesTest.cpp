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

// Takes log entries through a round trip: insertLog writes them, and the fixture reads them back
// through the viewer's query, the resolution's query and plain SQL run as owner. The tests cover
// the stored fields, the situation each outcome word turns into, the settling of a pending
// failure, and the ties between an entry and its later tries. Both query helpers return a query
// that belongs to the form or the data module, so a second call of the same helper replaces the
// rows the first one returned.
class LogEntries : public ConsoleWindowTest {
  protected:
    // The form was made through the Application and the fixture holds just a reference, so it is
    // given back here. Pointers from listedEntries must not be used after this.
    ~LogEntries() override { platform::ui::Application::instance().destroyForm(&viewer); }

    // The viewer's entries of resource 2 since the test began, filtered by situation.
    Query* listedEntries(const std::string& error, const std::string& ok) {
        Query& q = viewer.Q_Log;
        q.close();
        q.paramByName("id_integracao_recurso").setFloat(2);
        q.paramByName("data_ini").setDateTime(testStart);
        // The start comes from the server's clock and the end from this machine's, plus one minute
        // (1/1440 of a day), so an entry just written is still inside the period if the server
        // runs slightly ahead.
        q.paramByName("data_fim").setDateTime(DateTime::now() + 1.0 / 1440);
        // Text other than "1" counts as 0. With both flags at 0 the situation is not filtered,
        // which the resend test needs to see a failure and its success in one list.
        q.paramByName("erro").setInteger(error == "1");
        q.paramByName("ok").setInteger(ok == "1");
        q.paramByName("codigo_empresa").setFloat(0);
        q.paramByName("limite").setInteger(TF_ConsoleIntegracaoDetalheLog::kPageSize);
        q.open();
        return &q;
    }

    // Uses another query object than listedEntries, so the viewer's rows stay open while a test
    // compares the two.
    Query* resolutionRow(double id) {
        Query& q = DMQuilloryAPI->q_log_integracao;  // the data module of the viewer's API client
        q.close();
        q.paramByName("id_integracao_log").setFloat(id);
        q.open();
        return &q;
    }

    // Resource 2 must match the one listedEntries asks for, or the entry would not be listed. The
    // CR LF pairs in jsonEnvio are there to show that line breaks come back unchanged.
    LogRecord logRecord(const std::string& situation) {
        return {.resourceId = 2,
                .identifierText = "enviarEscalaAbate (Data Abate)",
                .keyText = "25/03/2024",
                .status = situation,
                .jsonEnvio = "{\r\n  \"lote_abate\":[]\r\n}",
                .jsonRetorno = R"({"result":1,"status":"OK"})",
                .mensagemRetorno = "OK",
                .contingencyId = platform::db::Variant(3.0)};
    }

    // Both members are ready before a test body writes its first entry, which makes testStart a
    // lower bound for the time of the entries the test writes.
    TF_ConsoleIntegracaoDetalheLog& viewer =
        platform::ui::Application::instance().createForm<TF_ConsoleIntegracaoDetalheLog>();
    // The server clock has whole seconds; the entry is stamped at the call.
    DateTime testStart =
        DateTime::parseIso(asOwner("SELECT to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS')"));
};

}  // namespace

TEST_F(LogEntries, EntryWrittenIsReadBackByTheViewerAndTheResolution) {
    insertLog(logRecord("Executada"));
    auto q = listedEntries("0", "1");
    ASSERT_EQ(q->recordCount(), 1);
    EXPECT_EQ(q->fieldByName("chave").asString(), "25/03/2024");
    EXPECT_EQ(q->fieldByName("situacao").asString(), "OK");
    EXPECT_EQ(q->fieldByName("json_envio").asString(), "{\r\n  \"lote_abate\":[]\r\n}");
    EXPECT_EQ(q->fieldByName("json_retorno").asString(), "{\"result\":1,\"status\":\"OK\"}");
    EXPECT_EQ(q->fieldByName("mensagem_retorno").asString(), "OK");
    EXPECT_EQ(q->fieldByName("identificador").asString(), "enviarEscalaAbate (Data Abate)");
    EXPECT_GE(q->fieldByName("data_criacao_log").asDateTime(), testStart);

    // The id found through the viewer is the key for the resolution's query, so both reads are of
    // the same entry.
    auto r = resolutionRow(q->fieldByName("id_integracao_log").asFloat());
    EXPECT_EQ(r->fieldByName("identificador").asString(), "enviarEscalaAbate (Data Abate)");
    EXPECT_EQ(r->fieldByName("nomeapi").asString(), "QUILLORYAPI");
    EXPECT_EQ(r->fieldByName("chave").asString(), "25/03/2024");
    EXPECT_EQ(r->fieldByName("id_quilloryapi_contingencia").asFloat(), 3);
}

TEST_F(LogEntries, OutcomeWordsBecomeSituationsAndFailuresStayPending) {
    // The word, then the entry's situation, whether it is pending and its contingency id.
    struct Case {
        const char* word;
        const char* logged;
    };
    for (const Case& c : {Case{"Executada", "OK 0 0"}, Case{"Resolvido", "OK 0 0"},
                          Case{"Falha na Execução", "ERRO 1 0"}, Case{"Offline", "OFFLINE 1 0"}}) {
        SCOPED_TRACE(c.word);
        LogRecord r = logRecord(c.word);
        // Each word gets its own key, so the four entries do not share one as the failure and its
        // resend do in the next test.
        r.keyText = std::string("chave ") + c.word;
        r.contingencyId = platform::db::Variant(0);
        insertLog(r);
        // The highest id is the entry just written. The three columns are joined by spaces, so
        // "ERRO 1 0" reads as situation ERRO, still pending, contingency 0; a null in one of them
        // would make the whole text null.
        EXPECT_EQ(
            asOwner("SELECT situacao || ' ' || resolve_integracao || ' ' || id_quilloryapi_contingencia "
                    "FROM kravo_mat.integracao_log ORDER BY id_integracao_log DESC LIMIT 1"),
            c.logged);
    }
    // Offline is pending too, but its situation is OFFLINE, so the error filter finds one entry
    // out of the four.
    EXPECT_EQ(listedEntries("1", "0")->recordCount(), 1) << "the failure is listed under Erro";
}

TEST_F(LogEntries, ASuccessfulResendSettlesThePendingFailure) {
    insertLog(logRecord("Falha na Execução"));
    // The id is copied out now because the next listedEntries call reopens this same query.
    const double failure = listedEntries("1", "0")->fieldByName("id_integracao_log").asFloat();
    insertLog(logRecord("Resolvido"));
    auto q = listedEntries("0", "0");
    ASSERT_EQ(q->recordCount(), 2);
    // The list runs from the newest entry down, so the first row is the resend and the second the
    // failure.
    const double settling = q->fieldByName("id_integracao_log").asFloat();
    q->next();
    EXPECT_EQ(q->fieldByName("id_integracao_log").asFloat(), failure);
    // The failure was written with this flag at 1; the resend clears it and leaves its own id on
    // the failure's row.
    EXPECT_EQ(q->fieldByName("resolve_integracao").asInteger(), 0);
    EXPECT_EQ(q->fieldByName("id_resolve_integracao").asFloat(), settling);
}

TEST_F(LogEntries, EntriesWrittenDuringAResolutionAreTiedToTheEarlierEntryOfTheSameResourceItWasFor) {
    insertLog(logRecord("Falha na Execução"));
    const std::string failure = asOwner("SELECT max(id_integracao_log) FROM kravo_mat.integracao_log");
    const std::string otherResourceEntry =
        logEntry({.resource = 1, .identifier = "outro", .key = std::nullopt});
    // Writes one more failure for resource 2 and tells whether that newest entry was recorded as a
    // try of the given one: the answer is the given id, or "nenhuma" when there is no such tie.
    // The max inside coalesce makes the query return one row even when nothing matches.
    const auto attemptOf = [this](const std::string& settled) -> std::string {
        insertLog(logRecord("Falha na Execução"));
        return asOwner(
            "SELECT coalesce(max(t.id_integracao_log)::text, 'nenhuma') FROM "
            "kravo_mat.integracao_log_tentativa t "
            "WHERE t.id_integracao_log_tentativa = (SELECT max(id_integracao_log) FROM "
            "kravo_mat.integracao_log) "
            "AND t.id_integracao_log = " +
            settled);
    };
    {
        // The resolution counts as running for as long as this object lives, so the braces set
        // which entries are written during it.
        ResolutionInProgress running(std::stoll(failure));
        EXPECT_EQ(attemptOf(failure), failure);
        // An attempt run again is one more try of the first entry.
        const std::string second = asOwner("SELECT max(id_integracao_log) FROM kravo_mat.integracao_log");
        // The inner resolution is for the first attempt, yet the new entry must be tied to the
        // original failure and not to that attempt, so ties never form a chain here.
        ResolutionInProgress again(std::stoll(second));
        EXPECT_EQ(attemptOf(failure), failure);
    }
    EXPECT_EQ(attemptOf(failure), "nenhuma") << "no resolution runs";
    {
        ResolutionInProgress running(std::stoll(otherResourceEntry));
        // attemptOf writes for resource 2 while the running resolution is for an entry of resource
        // 1, so no tie may appear.
        EXPECT_EQ(attemptOf(otherResourceEntry), "nenhuma") << "an entry of another resource";
    }
    // The two ties are those made inside the first block; the two attempts after it added none.
    EXPECT_EQ(asOwner("SELECT count(*) FROM kravo_mat.integracao_log_tentativa"), "2");

    // Only the log's owner writes the ties: a user's own statement is refused.
    Query q("Data_Base");
    q.sql().add("insert into kravo_mat.integracao_log_tentativa values (" + otherResourceEntry + ", " +
                failure + ")");
    // This query goes through the program's own connection and not through asOwner. The count that
    // follows shows that the refused insert left no row.
    EXPECT_THROW(q.execSql(), std::exception);
    EXPECT_EQ(asOwner("SELECT count(*) FROM kravo_mat.integracao_log_tentativa"), "2");
}
