// A bulk re-send, as "E&xecutar" runs the marked entries: which were accepted, which failed and
// why, and how many other pending entries the accepted ones settled, read back from the log.
#include <gmock/gmock.h>

#include <string>

#include "console/BulkResend.h"
#include "tests/apiclient/ApiClientTest.h"

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

struct Marked {
    int resource;
    const char* identifier;
    const char* key;
    bool accepted;
};

TEST_F(ApiClientTest, ABulkResendTellsWhatEachEntryDidAndWhatItsSuccessesSettled) {
    simulator.setAnswer("/pesagemabate", {200, R"({"result":0,"status":"Lote inexistente"})"});
    // Earlier failures of two of the same exchanges, not marked: a success settles them too.
    logEarlierExchange(1, "enviarRecebimento (Ordem Compra Gado)", "1002");
    logEarlierExchange(2, "excluirEscalaAbate (Data Abate)", "25/03/2024");
    const Marked marked[] = {
        {1, "enviarRecebimento (Ordem Compra Gado)", "1002", true},
        {1, "excluirRecebimento (Ordem Compra Gado)", "1004", true},
        {2, "excluirEscalaAbate (Data Abate)", "25/03/2024", true},
        {3, "enviarPesagensAbate (id_lote_abate)", "4001", false},
        {3, "excluirPesagensAbate (id_lote_abate)", "4001", false},
    };
    BulkResend resend(client(), "Recebimento", false);
    std::vector<std::int64_t> ids;
    for (const Marked& m : marked) {
        const auto id = static_cast<std::int64_t>(logEarlierExchange(m.resource, m.identifier, m.key));
        ids.push_back(id);
        resend.run({id, id, "/recurso_RESOLVE", true});
    }
    resend.readBack();

    EXPECT_EQ(resend.accepted(), 3);
    EXPECT_EQ(resend.failed(), 2);
    EXPECT_EQ(resend.settledOthers(), 2);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const BulkResend::Outcome& outcome = resend.outcomes().at(ids[i]);
        EXPECT_EQ(outcome.accepted, marked[i].accepted) << marked[i].identifier;
        if (!marked[i].accepted) {
            EXPECT_THAT(outcome.error, HasSubstr("Lote inexistente")) << marked[i].identifier;
        }
    }
    platform::ui::TranslationComponent texts(nullptr);
    BulkResend::addTexts(texts);
    texts.translate(3);
    EXPECT_THAT(
        resend.summary(texts),
        StartsWith("Sent again and accepted: 3\nFailed: 2\nOther pending entries they settled: 2\nId " +
                   std::to_string(ids[3]) + ": Lote inexistente"));
    EXPECT_EQ(resend.outcomeText(texts, ids[0]), "Accepted");
}

}  // namespace
