// The "Falhas" window's list, read as a user of the console: the failures of the resources of his
// APIs, grouped by API and resource, newest first.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "console/FailureList.h"
#include "tests/testkit/AttachedDatabaseTest.h"

using ::testing::ElementsAre;

namespace {

class FailureListTest : public testkit::AttachedDatabaseTest {
  protected:
    explicit FailureListTest(const std::string& user) : AttachedDatabaseTest(user) {
        // A failure of the API SIF-PGA, which only kravo_admin and kravo_restrito use.
        execAsOwner(
            "INSERT INTO kravo_mat.integracao_log (id_integracao_recurso, situacao, resolve_integracao, "
            "mensagem_retorno) VALUES (5, 'ERRO', 1, 'SIF fora do ar')");
    }

    std::vector<std::string> groups() {
        const platform::db::DateTime now = platform::db::DateTime::now();
        std::vector<std::string> listed;
        for (const FailureGroup& g : readFailures(now - 30, now + 1, "Data_Base"))
            listed.push_back(g.api + "/" + g.resource + " " + std::to_string(g.failures) + " " +
                             std::to_string(g.pending) + " " + std::to_string(g.entries.size()) + " " +
                             g.newestError);
        return listed;
    }
};

// kravo_operador uses QUILLORYAPI and QUILLORY-API, kravo_restrito SIF-PGA only.
class FailuresOfBothApis : public FailureListTest {
  protected:
    FailuresOfBothApis() : FailureListTest("kravo_operador") {}
};
class FailuresOfOneApi : public FailureListTest {
  protected:
    FailuresOfOneApi() : FailureListTest("kravo_restrito") {}
};

TEST_F(FailuresOfBothApis, AUserOfTwoApisSeesTheFailuresOfBoth) {
    EXPECT_THAT(groups(), ElementsAre("QUILLORY-API/ProducaoDiaria 6 6 6 OK",
                                      "QUILLORYAPI/EscalaAbate 12 8 12 Lote inexistente",
                                      "QUILLORYAPI/PesagemAbate 12 8 12 Lote inexistente",
                                      "QUILLORYAPI/Recebimento 12 8 12 "));
}

TEST_F(FailuresOfOneApi, AUserOfOneApiSeesItsFailuresOnly) {
    EXPECT_THAT(groups(), ElementsAre("SIF-PGA/Abates SIF 1 1 1 SIF fora do ar"));
}

}  // namespace
