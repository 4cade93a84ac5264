// The six exchanges: resource, verb, key and identifier, and the documents built from the plant's data.
#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>

#include <gmock/gmock.h>

#include "platform/json/Json.h"
#include "tests/apiclient/ApiClientTest.h"

using platform::json::Json;
using platform::json::parseJson;

namespace {

// Arrays compared without regard to the order of their rows, which the queries leave open; members
// keep their order.
Json withoutRowOrder(Json document) {
    // Each member must hold an array. Its rows are sorted by their serialised text, which need not
    // be numeric order; that is enough, because both sides of a comparison go through the same
    // sort. The document is taken by value, so the caller's copy keeps its order.
    for (auto& [name, rows] : document.items()) {
        std::sort(rows.begin(), rows.end(), [](const Json& a, const Json& b) { return a.dump() < b.dump(); });
    }
    return document;
}

}  // namespace

// One call on the client, with the request and the log row it has to leave behind. The call
// receives the client as an argument, so the table can be written before any client exists.
struct ExchangeCase {
    std::string name;
    std::function<TResultado(tQuilloryApi&)> call;
    std::string verb;
    std::string path;
    std::string identifier;
    std::string key;  // "{dia -7}" for the date of lot 4000
};

// Across the three resources, tInsere goes out as PUT under an identifier starting with "enviar"
// and tDelete as POST under one starting with "excluir". Identifier and key together are what a
// later re-send reads back from the log, so a changed text here would also break the re-sending of
// rows already logged.
TEST_F(ApiClientTest, EachExchangeUsesItsResourceVerbKeyAndIdentifier) {
    const auto lastWeek = day(-7) + 10.0 / 24;  // the date counts, not the time of day
    // The logged key for receptions is the plant's order number, 1001, in both directions,
    // although the withdrawal's body carries the integration number, 50001. The lambdas hold
    // lastWeek by reference, which is sound because the table does not outlive it.
    const ExchangeCase cases[] = {
        {"send reception",
         [](tQuilloryApi& c) { return c.integrarRecebimentoGado(1001, tOperacao::tInsere); }, "PUT",
         "/recebimento", "enviarRecebimento (Ordem Compra Gado)", "1001"},
        {"withdraw reception",
         [](tQuilloryApi& c) { return c.integrarRecebimentoGado(1001, tOperacao::tDelete); }, "POST",
         "/recebimento", "excluirRecebimento (Ordem Compra Gado)", "1001"},
        {"send schedule",
         [&](tQuilloryApi& c) { return c.integrarEscalaAbate(lastWeek, tOperacao::tInsere); }, "PUT",
         "/escalaabate", "enviarEscalaAbate (Data Abate)", lastWeek.shortDate()},
        {"withdraw schedule",
         [&](tQuilloryApi& c) { return c.integrarEscalaAbate(lastWeek, tOperacao::tDelete); }, "POST",
         "/escalaabate", "excluirEscalaAbate (Data Abate)", lastWeek.shortDate()},
        {"send weighings",
         [&](tQuilloryApi& c) { return c.integrarPesagensAbate(4000, lastWeek, tOperacao::tInsere); }, "PUT",
         "/pesagemabate", "enviarPesagensAbate (id_lote_abate)", "4000"},
        {"withdraw weighings",
         [&](tQuilloryApi& c) { return c.integrarPesagensAbate(4000, lastWeek, tOperacao::tDelete); }, "POST",
         "/pesagemabate", "excluirPesagensAbate (id_lote_abate)", "4000"},
    };
    for (const ExchangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TResultado result = c.call(client());

        EXPECT_TRUE(result.result);
        EXPECT_EQ(result.situacaoIntegracao, "Executada");
        // The simulator keeps the requests of earlier turns, so the last one belongs to this case.
        const auto requests = simulator.receivedRequests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back().method, c.verb);
        EXPECT_EQ(requests.back().target, "http://127.0.0.1" + c.path);
        // The same text has to appear in three places: the request body, the result given to the
        // caller and, further down, the log row. A re-send preview is later compared with that
        // logged text, so they must not differ even in layout.
        EXPECT_EQ(requests.back().body, result.jsonEnvio);
        const auto logs = newLogRows();
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_EQ(logs[0].identifier, c.identifier);
        EXPECT_EQ(logs[0].key, c.key);
        EXPECT_EQ(logs[0].sentJson, result.jsonEnvio);
        EXPECT_EQ(logs[0].answerJson, R"({"result":1,"status":"OK"})");
        lastDemoLog = logs[0].id;
    }
}

// The order's data is spread over seven arrays that refer to each other by id. Rows 3001 and 3002
// of recebimento_item point to reception 2001, the pens point to those items, and the invoice
// items point to invoice 8001.
TEST_F(ApiClientTest, ReceptionDocumentHoldsTheOrdersRowsWithoutNullsAndWithDatesAsText) {
    const TResultado result = client().integrarRecebimentoGado(1001, tOperacao::tInsere);

    // The innermost braces pair a name with its value, the next pair makes a row and the outer one
    // the array of rows. A null column is simply absent: only pen row 5002 has an observacao. The
    // figures agree with each other, which helps when changing them: 20 and 16 head make 36, 18950
    // less 14230 leaves 4720, and 55120 plus 40300 gives 95420.
    const Json expected = {
        {"cnpj", {{{"cnpj", "12345678000190"}}}},
        {"recebimento",
         {{{"id_recebimento_gado", 2001},
           {"data_emissao", dayText(-1)},
           {"conferente", "João Pereira"},
           {"id_propriedade_rural", 401},
           {"id_ordem_compra_gado", 1001},
           {"id_entidade_proprietario", 501},
           {"id_pesagem_gado", 7001},
           {"meio_transporte", "R"},
           {"pecuarista_principal", "S"},
           {"km_recebimento", 182},
           {"km_negociado", 180},
           {"data_embarque", dayText(-2, "22:00:00")},
           {"data_chegada", dayText(-1, "05:00:00")},
           {"placa_caminhao", "ABC1D23"},
           {"valor_frete", 2150},
           {"km_negociado_terra", 20},
           {"tempo_viagem", 7},
           {"cabecas_negociada", 36},
           {"uf_placa", "MS"},
           {"usuario_fechamento", "jpereira"},
           {"data_fechamento", dayText(-1, "07:00:00")},
           {"id_ordem_compra_integracao", 50001},
           {"data_abate", dayText(0)}}}},
        {"recebimento_item",
         {{{"id_item_recebimento_gado", 3001},
           {"id_especie_gado", 1},
           {"id_recebimento_gado", 2001},
           {"quantidade", 20},
           {"id_raca", 11}},
          {{"id_item_recebimento_gado", 3002},
           {"id_especie_gado", 2},
           {"id_recebimento_gado", 2001},
           {"quantidade", 16},
           {"id_raca", 12}}}},
        {"recebimento_curral",
         {{{"id_lote_abate_curral", 5001},
           {"id_lote_abate", 4001},
           {"quantidade", 20},
           {"numero_curral", "C01"},
           {"id_item_recebimento_gado", 3001},
           {"situacao", "A"},
           {"quantidade_morto", 0},
           {"quantidade_rejeitado", 0},
           {"rastreado", "S"},
           {"quantidade_emergencia", 0}},
          {{"id_lote_abate_curral", 5002},
           {"id_lote_abate", 4001},
           {"quantidade", 16},
           {"numero_curral", "C02"},
           {"observacao", "Lote de vacas"},
           {"id_item_recebimento_gado", 3002},
           {"situacao", "A"},
           {"quantidade_morto", 1},
           {"quantidade_rejeitado", 0},
           {"rastreado", "S"},
           {"quantidade_emergencia", 0}}}},
        {"recebimento_pesagens",
         {{{"id_pesagem_gado", 7001},
           {"data_pesagem", dayText(-1, "05:12:00")},
           {"placa_caminhao", "ABC1D23"},
           {"peso_bruto", 18950},
           {"peso_tara", 14230},
           {"peso_liquido", 4720},
           {"operador", "balanca01"}}}},
        {"recebimento_npr",
         {{{"id_nota_fiscal_produtor", 8001},
           {"id_ordem_compra_gado", 1001},
           {"numero_nota", 345},
           {"serie", "1"},
           {"data_emissao", dayText(-2)},
           {"cpf_cnpj_produtor", "12345678901"},
           {"nome_produtor", "Fazenda Santa Rita"},
           {"inscricao_estadual", "28.123.456-7"},
           {"valor_total", 95420}}}},
        {"recebimento_npr_item",
         {{{"id_item_nota_fiscal_produtor", 8101},
           {"id_nota_fiscal_produtor", 8001},
           {"id_especie_gado", 1},
           {"descricao", "Boi gordo"},
           {"quantidade", 20},
           {"peso", 10400},
           {"valor_unitario", 5.3},
           {"valor_total", 55120}},
          {{"id_item_nota_fiscal_produtor", 8102},
           {"id_nota_fiscal_produtor", 8001},
           {"id_especie_gado", 2},
           {"descricao", "Vaca gorda"},
           {"quantidade", 16},
           {"peso", 7600},
           {"valor_unitario", 5.3},
           {"valor_total", 40300}}}},
    };
    // Both sides are sorted the same way first, since the queries promise no row order.
    EXPECT_EQ(withoutRowOrder(parseJson(result.jsonEnvio)), withoutRowOrder(expected));
}

// The members are present even when they have no rows, so the receiver finds the same seven names
// for every order. Only cnpj is filled, as it does not depend on a reception.
TEST_F(ApiClientTest, OrderWithoutReceptionsSendsEmptyArrays) {
    // The order needs its integration number, 50005; without one the call would be refused before
    // a document was built.
    execAsOwner(
        "INSERT INTO kravo_pec.ordem_compra_gado VALUES (1005, 1, 1, 50005, current_date, NULL, 305, 0, 0)");

    const TResultado result = client().integrarRecebimentoGado(1005, tOperacao::tInsere);

    // Compared as text and not as parsed JSON, which also fixes the layout: CRLF line ends, two
    // blanks for each level, no blank after the colon, and an empty array kept on one line.
    EXPECT_EQ(
        result.jsonEnvio,
        "{\r\n  \"cnpj\":[\r\n    {\r\n      \"cnpj\":\"12345678000190\"\r\n    }\r\n  ],\r\n"
        "  \"recebimento\":[],\r\n  \"recebimento_item\":[],\r\n  \"recebimento_curral\":[],\r\n"
        "  \"recebimento_pesagens\":[],\r\n  \"recebimento_npr\":[],\r\n  \"recebimento_npr_item\":[]\r\n}");
}

// The whole text as sent, on a lot of 25 March 2024 closed at 14:30 whose texts need escapes.
TEST_F(ApiClientTest, ScheduleDocumentTextAsSent) {
    // The lot number holds a quotation mark and a slash. The pen number holds a tab, which
    // PostgreSQL makes from \t because of the E before the string. The null columns must be
    // missing from the document, while the zeros of the pen row must stay.
    execAsOwner(
        "INSERT INTO kravo_pec.ordem_compra_gado VALUES (1006, 1, 1, 50006, '2024-03-20', '2024-03-25', 306, "
        "10, 280);"
        "INSERT INTO kravo_pec.lote_abate VALUES (4006, '2024-03-25', 3, 'L\"06/B', 1006, 'S', 'A', NULL, "
        "'N', 1.25, "
        "NULL, '2024-03-25 14:30:00', 'op', NULL, NULL);"
        "INSERT INTO kravo_pec.lote_abate_curral VALUES (5006, 4006, 10, E'C\\t09', NULL, NULL, 'A', 0, 0, "
        "NULL, 0)");

    // The lot is stored under the bare date, so asking at ten in the morning finds it only if the
    // time of day is dropped first.
    const TResultado result = client().integrarEscalaAbate(
        platform::db::DateTime::fromDate(2024, 3, 25) + 10.0 / 24, tOperacao::tInsere);

    // Read through the C++ escapes, the lot number is sent as L\"06\/B: the slash is escaped too,
    // which JSON allows but does not require. A date without a time is still written with
    // 00:00:00, and the 1.25 keeps its point as decimal sign.
    const std::string expected =
        "{\r\n"
        "  \"lote_abate\":[\r\n"
        "    {\r\n"
        "      \"id_ordem_compra_integracao\":50006,\r\n"
        "      \"id_lote_abate\":4006,\r\n"
        "      \"data\":\"2024-03-25 00:00:00\",\r\n"
        "      \"sequencia\":3,\r\n"
        "      \"numero_lote\":\"L\\\"06\\/B\",\r\n"
        "      \"id_ordem_compra_gado\":1006,\r\n"
        "      \"integral\":\"S\",\r\n"
        "      \"situacao_lote\":\"A\",\r\n"
        "      \"habilitado_ue\":\"N\",\r\n"
        "      \"qtde_graxa_boi\":1.25,\r\n"
        "      \"data_fechamento\":\"2024-03-25 14:30:00\",\r\n"
        "      \"usuario_fechamento\":\"op\"\r\n"
        "    }\r\n"
        "  ],\r\n"
        "  \"lote_abate_curral\":[\r\n"
        "    {\r\n"
        "      \"id_lote_abate_curral\":5006,\r\n"
        "      \"id_lote_abate\":4006,\r\n"
        "      \"numero_curral\":\"C\\t09\",\r\n"
        "      \"quantidade\":10,\r\n"
        "      \"quantidade_morto\":0,\r\n"
        "      \"quantidade_rejeitado\":0,\r\n"
        "      \"quantidade_emergencia\":0,\r\n"
        "      \"situacao\":\"A\"\r\n"
        "    }\r\n"
        "  ]\r\n"
        "}";
    EXPECT_EQ(result.jsonEnvio, expected);
    const auto requests = simulator.receivedRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body, expected);
    const auto logs = newLogRows();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].sentJson, expected);
    // The key is written as day, month and year with slashes, the one date form that a re-send
    // accepts when it reads the key back.
    EXPECT_EQ(logs[0].key, "25/03/2024");
}

// The lot, its closing data and the weighings come from separate queries, so the test checks the
// order of the members first, then the single lot row, then one weighing in full.
TEST_F(ApiClientTest, WeighingsDocumentHoldsTheLotAndEachCarcassWeighing) {
    const TResultado result = client().integrarPesagensAbate(4000, day(-7), tOperacao::tInsere);

    const Json document = parseJson(result.jsonEnvio);
    std::vector<std::string> members;
    // The members must come in the order of the text. Sorted by name, carcaca_pesagem would be
    // first, so this check also relies on Json keeping the order it parsed.
    for (const auto& [name, value] : document.items())
        members.push_back(name);
    EXPECT_THAT(members, testing::ElementsAre("cnpj", "lote_abate", "carcaca_pesagem"));
    EXPECT_EQ(
        document["lote_abate"], Json::parse(R"([{"id_ordem_compra_integracao":50001,"id_lote_abate":4000,
                "data_encerramento":")" + dayText(-7, "18:30:00") +
                                            R"(","usuario_encerramento":"jpereira"}])"));
    // An assertion that stops the test, because the next lines take the first element.
    ASSERT_EQ(document["carcaca_pesagem"].size(), 6u);
    // withoutRowOrder works on the members of an object, so the array is wrapped under a throwaway
    // name and taken out again. After sorting, the weighing with the lowest id text, 6101, stands
    // first whatever order the query gave.
    const Json first = withoutRowOrder({{"p", document["carcaca_pesagem"]}})["p"][0];
    EXPECT_EQ(first, Json({{"id_carcaca_pesagem", 6101},
                           {"id_classificacao_pesagem", 1},
                           {"carcaca1", 1},
                           {"carcaca2", 1},
                           {"peso1", 123.2},
                           {"peso2", 122.4},
                           {"id_qualidade_carcaca", 2},
                           {"id_tipificacao_gado", 1},
                           {"id_lote_abate", 4000},
                           {"id_especie_gado", 1},
                           {"id_tipificacao_carcaca", 2},
                           {"id_endereco_almoxarifado", 10},
                           {"origem", "A"},
                           {"modificado", "N"},
                           {"tara", 1.2},
                           {"nome_terminal", "BALANCA-CARCACA-02"}}));
}

// A withdrawal sends just the key of what is withdrawn, as a plain member and not inside an array.
// The lots and weighings go by the plant's own values, but a reception goes by the integration
// number: order 1001 is sent as 50001.
TEST_F(ApiClientTest, WithdrawalDocumentsHoldOneMember) {
    // Puts every production line in mode 0, so that all three withdrawals are sent and none is
    // only logged as offline.
    execAsOwner("UPDATE kravo_pcp.linha_producao SET modo_operacao_integracao = 0");
    client().integrarRecebimentoGado(1001, tOperacao::tDelete);
    client().integrarEscalaAbate(day(-7) + 10.0 / 24, tOperacao::tDelete);
    client().integrarPesagensAbate(4000, day(-7) + 10.0 / 24, tOperacao::tDelete);

    const auto requests = simulator.receivedRequests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].body, "{\r\n  \"id_ordem_compra_gado\":50001\r\n}") << "the integration id";
    // The call was made with ten in the morning, yet the body carries the day alone with its time
    // at zero.
    EXPECT_EQ(requests[1].body, "{\r\n  \"data_abate\":\"" + dayText(-7) + "\"\r\n}");
    EXPECT_EQ(requests[2].body, "{\r\n  \"id_lote_abate\":4000\r\n}");
}

// Both refusals are raised while the exchange is being prepared, so they leave neither a request
// nor a log row. Refusals by the server differ: those are logged before the exception.
TEST_F(ApiClientTest, RefusalsBeforeAnyRequestLogNothing) {
    const std::string noIntegrationOrder = "Ordem de Compra Integração não Informada!";
    // The inner try checks the message and throws the exception on, because EXPECT_THROW has to
    // see it to check its type. Without the second throw the macro would report that nothing was
    // thrown.
    EXPECT_THROW(
        try {
            client().integrarRecebimentoGado(1004, tOperacao::tInsere);
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), noIntegrationOrder);
            throw;
        },
        std::runtime_error);

    // The resource is found by its name, so the renamed row counts as not set up although its id
    // is unchanged.
    execAsOwner(
        "UPDATE kravo_mat.integracao_recurso SET nome_recurso = 'Escala' WHERE nome_recurso = 'EscalaAbate'");
    EXPECT_THROW(
        try {
            client().integrarEscalaAbate(day(-7), tOperacao::tInsere);
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(),
                         "Recurso EscalaAbate não parametrizado na QuilloryAPI! Por forvor verifique");
            throw;
        },
        std::runtime_error);

    EXPECT_TRUE(simulator.receivedRequests().empty());
    EXPECT_TRUE(newLogRows().empty());
}

// These calls find nothing to integrate and return quietly with result false and no document,
// where the refusals above throw. A caller can tell them from an offline exchange, which returns
// true and a document.
TEST_F(ApiClientTest, LinesNotUsingTheApiAndDatesWithoutIntegratedOrdersDoNothing) {
    const TResultado withoutApi = client().integrarRecebimentoGado(1003, tOperacao::tInsere);
    const TResultado missing = client().integrarRecebimentoGado(999, tOperacao::tInsere);
    const TResultado schedule = client().integrarEscalaAbate(day(1), tOperacao::tInsere);
    const TResultado weighings = client().integrarPesagensAbate(4003, day(1), tOperacao::tDelete);

    for (const TResultado& result : {withoutApi, missing, schedule, weighings}) {
        EXPECT_FALSE(result.result);
        EXPECT_EQ(result.jsonEnvio, "");
    }
    EXPECT_TRUE(simulator.receivedRequests().empty());
    EXPECT_TRUE(newLogRows().empty());
}

// Every kind of column of the platform's sample table.
class JsonList : public testkit::AttachedDatabaseTest {
  protected:
    // The query has to be open before gerarListaJSON reads its rows. The list is returned by
    // value, so it stays usable after the query is destroyed at the end of this method.
    Json jsonList(const std::string& sql) {
        platform::db::Query query;
        query.sql().add(sql);
        query.open();
        return gerarListaJSON(query);
    }
};

// Of the nine columns only five ever appear. Row 1 lacks notes, photo, small and flag, and row 2,
// whose other columns give nothing, keeps its id alone. The id is written as 1.0 but the counter
// as 100, so the form of a number depends on the kind of its column. ORDER BY is needed because
// whole texts are compared.
TEST_F(JsonList, KeepsTextNumbersAndDatesAndLeavesOutNullsAndOtherKinds) {
    EXPECT_EQ(
        jsonList("SELECT id, name, amount, created, notes, photo, small, counter, flag FROM "
                 "platform_test.sample WHERE id IN (1, 2, 3) ORDER BY id")
            .dump(),
        R"([{"id":1.0,"name":"Boi gordo","amount":1234.5,"created":"2026-03-01 08:30:00","counter":100},)"
        R"({"id":2.0},)"
        R"({"id":3.0,"name":"Novilha","amount":-0.25,"created":"1999-12-31 23:59:59","counter":-7}])");
    // A row with nothing to show still gives an empty object, so the list has one element for each
    // row; no rows at all give an empty list.
    EXPECT_EQ(jsonList("SELECT notes, photo, small, flag FROM platform_test.sample WHERE id = 1").dump(),
              "[{}]");
    EXPECT_EQ(jsonList("SELECT id FROM platform_test.sample WHERE id = 0").dump(), "[]");
}
