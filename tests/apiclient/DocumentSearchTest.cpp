// The search inside a resource's documents, sent through the module's translation as a user of the
// resource's API: the text in any case, its wildcards as plain characters, in the documents sent or
// received.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "console/DocumentSearch.h"
#include "tests/testkit/AttachedDatabaseTest.h"

namespace {

// Rows go in through the owner's session, while the search runs through a platform query as the
// user named here.
class DocumentSearch : public testkit::AttachedDatabaseTest {
  protected:
    DocumentSearch() : AttachedDatabaseTest("kravo_restrito") {}

    // Gives the new row's id as text, the form found() returns, so the two compare directly. The
    // documents are pasted into a quoted SQL literal and must hold no single quote.
    std::string entry(const std::string& sent, const std::string& answer) {
        return asOwner(
            "INSERT INTO kravo_mat.integracao_log (id_integracao_recurso, situacao, json_envio, "
            "json_retorno) "
            "VALUES (5, 'OK', '" +
            sent + "', '" + answer + "') RETURNING id_integracao_log");
    }

    // The condition lines continue the where clause, so they have to stand before the order by.
    // Several hits come back joined by blanks, none as an empty text.
    std::string found(const std::string& text) {
        platform::db::Query q;
        q.sql().add("select i.id_integracao_log from kravo_mat.integracao_log i");
        q.sql().add(" where i.id_integracao_recurso = 5");
        q.sql().add("   and i.data_criacao_log between sysdate - 1 and sysdate + 1");
        for (const std::string& line : documentsearch::conditionLines())
            q.sql().add(line);
        q.sql().add(" order by i.id_integracao_log");
        q.paramByName("texto").setString(text);
        q.open();
        std::string ids;
        for (q.first(); !q.eof(); q.next())
            ids += (ids.empty() ? "" : " ") + q.fieldByName("ID_INTEGRACAO_LOG").asString();
        return ids;
    }
};

TEST_F(DocumentSearch, FindsTheTextAsWrittenInTheDocumentsSentOrReceived) {
    const std::string sent = entry(R"({"gta":"GTA-100%_A"})", "{}");
    const std::string answered = entry("{}", R"({"erro":"Lote 4001 inexistente"})");
    // Read as wildcards, "%" would take the last 0 and "_" the X, and this row would be found too.
    entry(R"({"gta":"GTA-1000XA"})", "{}");
    EXPECT_EQ(found("gta-100%_a"), sent);
    EXPECT_EQ(found("LOTE 4001"), answered);
    EXPECT_EQ(found("'); drop table x; --"), "");
}

}  // namespace
