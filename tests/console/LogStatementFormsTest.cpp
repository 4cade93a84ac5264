// The log viewer's statements are written so that the server plans them at production size; the
// statements as first written are kept here, and both forms run on the same log, whose entries cover
// every situation (null, case variants, other words), company (none, known, unknown) and a period's
// edges. The rows must be the same: the whole list when the page holds it, its newest entries when
// it does not, and the sub-items and ties of exactly the entries listed.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "console/U_ConsoleIntegracaoDetalheLog.h"
#include "tests/console/ConsoleWindowTest.h"

using platform::db::DateTime;
using platform::db::Param;
using platform::db::Query;

namespace {

// Runs the viewer's present statements and their first forms on one seeded log and compares the
// rows. The fixture seeds the log; bindFilter gives both forms the same search, original turns
// kept text into a query, and rowsOf turns a result into text that can be compared. Entries are
// checked first, because the ids they list decide which sub-items and ties are expected. Further
// tests compare the company list and the delete check, and read two server settings.
const std::vector<std::string> kOriginalLog = {
    "select i.id_integracao_log,",
    "       i.id_integracao_recurso,",
    "       i.timestamp_log,",
    "       i.identificador,",
    "       nvl(i.chave_caracter,i.chave) chave,",
    "       i.situacao,",
    "       to_char(substr(i.json_envio,1,200)) json_envio,",
    "       to_char(substr(i.json_retorno,1,200)) json_retorno,",
    "       substr(i.mensagem_retorno,1,200)mensagem_retorno,",
    "       0 selecionado,",
    "       i.resolve_integracao,",
    "       i.id_resolve_integracao,",
    "       r.stored_procedure||'_RESOLVE' stored_procedure,",
    "       substr(i.informacoes,1,200) informacoes,",
    "       r.nome_recurso,",
    "       api.nome,",
    "       r.gravar_log_subitem,",
    "       i.data_criacao_log,",
    "       i.codigo_empresa",
    "  from kravo_mat.integracao_log i",
    "     , kravo_mat.integracao_recurso r",
    "     , kravo_mat.integracao_api api",
    " where r.id_integracao_recurso = i.id_integracao_recurso",
    "   and api.id_integracao_api   = r.id_integracao_api",
    "   and i.id_integracao_recurso = :id_integracao_recurso",
    "   and i.data_criacao_log between :data_ini and :data_fim",
    "   and upper(i.situacao) = case when :erro = 1 then 'ERRO' when :ok = 1 then 'OK' else "
    "upper(i.situacao) "
    "end",
    "   and nvl(i.codigo_empresa,0) = decode(:codigo_empresa ,0, nvl(i.codigo_empresa,0), :codigo_empresa)",
    "order by id_integracao_log desc",
};

// This form has no parameters and reads the sub-items of the whole log, so the test cuts its rows
// down to the listed entries. The joins are there to fetch the resource's procedure name.
const std::vector<std::string> kOriginalLogItem = {
    "select  0 selecionado,",
    "        r.*,",
    "       e.stored_procedure||'_RESOLVE' stored_procedure",
    "from kravo_mat.integracao_log_item r,",
    "     kravo_mat.integracao_recurso e,",
    "     kravo_mat.integracao_log i",
    "where i.id_integracao_log = r.id_integracao_log",
    "  and e.id_integracao_recurso = i.id_integracao_recurso",
};

// The ties as first read: the search's filter on the view, every tie of the period.
const std::vector<std::string> kOriginalLinks = {
    "select v.id_integracao_log,",
    "       v.resolvidos,",
    "       v.tentativas,",
    "       v.ultima_tentativa",
    "  from kravo_mat.integracao_log_vinculo v",
    " where v.id_integracao_recurso = :id_integracao_recurso",
    "   and v.data_criacao_log between :data_ini and :data_fim",
    "   and upper(v.situacao) = case when :erro = 1 then 'ERRO' when :ok = 1 then 'OK' else "
    "upper(v.situacao) end",
    "   and nvl(v.codigo_empresa,0) = decode(:codigo_empresa ,0, nvl(v.codigo_empresa,0), "
    ":codigo_empresa)",
    "   and (v.resolvidos > 0 or v.tentativas > 1)",
};

// Entries without a company count as company 0, and a company found in the log but not in the
// company table is left out. The row for all companies is added by the union, so it is there even
// for a resource with no entries.
const std::vector<std::string> kOriginalCompanies = {
    "SELECT *",
    "FROM (",
    "    SELECT",
    "        e.codigo_empresa,",
    "        '(' || TO_CHAR(e.codigo_empresa, '09') || ') ' || e.razao_social AS razao_social",
    "    FROM",
    "        kravo_fis.empresa e",
    "   where e.codigo_empresa in  (select distinct nvl(l.codigo_empresa,0) from kravo_mat.integracao_log l "
    "where l.id_integracao_recurso = :id_integracao_recurso)",
    "ORDER BY 1",
    ")",
    "",
    "union all",
    "",
    " select 0 codigo_empresa",
    "       ,'< Todoas > '",
    "   from kravo.dual",
};

using Rows = std::vector<std::vector<std::string>>;

// Closing before opening makes the query run again with the parameters bound last. Nulls become
// "<null>" so that a null and an empty string do not compare as equal. Rows keep the order the
// server gave them, and the query is left closed.
Rows rowsOf(Query& q) {
    q.close();
    q.open();
    Rows rows;
    for (int row = 0; row < q.recordCount(); ++row) {
        std::vector<std::string> values;
        for (int f = 0; f < q.fieldCount(); ++f) {
            const platform::db::Variant v = q.rowValue(row, f);
            values.push_back(v.isNull() ? "<null>" : v.toString());
        }
        rows.push_back(std::move(values));
    }
    q.close();
    return rows;
}

// Seeds 480 entries: two resources, four hours, two keys, six situations and five companies. Both
// resources get the same entries, so a statement that lost its resource filter would return rows
// of the other one. The oldest hours are inserted first, so that higher ids go with later times.
// Sub-items exist for entries whose id is not a multiple of 3, which leaves some entries without
// one.
class LogStatementForms : public ConsoleWindowTest {
  protected:
    LogStatementForms() {
        // Company 0 stands for entries without one; 9 is in no company row.
        execAsOwner("INSERT INTO kravo_fis.empresa (codigo_empresa, razao_social) VALUES (0, 'Sem empresa')");
        resource = std::to_string(newResource({.api = 3,
                                               .name = "Formas do log",
                                               .procedure = "KRAVO_MAT.PKG_TESTE.RECURSO",
                                               .logSubItems = 1}));
        const std::string other = std::to_string(
            newResource({.api = 3, .name = "Outro do log", .procedure = "KRAVO_MAT.PKG_TESTE.OUTRO"}));
        // Gets no entries, for the case where the company list and the delete check find nothing
        // in the log.
        emptyResource = std::to_string(
            newResource({.api = 3, .name = "Sem log", .procedure = "KRAVO_MAT.PKG_TESTE.VAZIO"}));
        // Entries an hour apart back from the period's end, the first one on the end itself.
        execAsOwner(
            "INSERT INTO kravo_mat.integracao_log (id_integracao_recurso, data_criacao_log, identificador, "
            "chave_caracter, situacao, codigo_empresa, json_envio, mensagem_retorno) "
            "SELECT r, timestamp '2026-03-10 12:00:00' - h * interval '1 hour', 'teste', 'K' || g, s, c, "
            "       repeat('{\"k\":' || g || '}', 30), 'mensagem ' || g "
            "  FROM unnest(array[" +
            resource + ", " + other +
            "]) r, generate_series(0, 3) h, generate_series(1, 2) g,"
            "       unnest(array['ERRO', 'erro', 'OK', 'Ok', 'Outro', NULL]) s,"
            "       unnest(array[NULL, 0, 1, 2, 9]::numeric[]) c "
            " ORDER BY h DESC, g, s, c;"
            "INSERT INTO kravo_mat.integracao_log_item (id_integracao_log, chave, situacao, arquivo_envio, "
            "mensagem_retorno) SELECT id_integracao_log, chave_caracter, situacao, 'item', 'Success' "
            "  FROM kravo_mat.integracao_log WHERE id_integracao_log % 3 <> 0;"
            // Ties: every fourth entry settled by the resource's entry before it, every fifth retried
            // by the one after it.
            "UPDATE kravo_mat.integracao_log s SET id_resolve_integracao = (SELECT max(p.id_integracao_log) "
            "  FROM kravo_mat.integracao_log p WHERE p.id_integracao_recurso = s.id_integracao_recurso "
            "   AND p.id_integracao_log < s.id_integracao_log) WHERE s.id_integracao_log % 4 = 0;"
            "INSERT INTO kravo_mat.integracao_log_tentativa (id_integracao_log, id_integracao_log_tentativa) "
            "SELECT l.id_integracao_log, (SELECT min(n.id_integracao_log) FROM kravo_mat.integracao_log n "
            "  WHERE n.id_integracao_recurso = l.id_integracao_recurso AND n.id_integracao_log > "
            "l.id_integracao_log) FROM kravo_mat.integracao_log l WHERE l.id_integracao_log % 5 = 0 "
            "   AND l.id_integracao_log < (SELECT max(id_integracao_log) FROM kravo_mat.integracao_log m "
            "                              WHERE m.id_integracao_recurso = l.id_integracao_recurso)");
        viewer.Q_Empresa.paramByName("id_integracao_recurso").setInteger(0);
    }
    // The body runs before the members are destroyed, so the form goes first, then the queries in
    // originals, then the base fixture.
    ~LogStatementForms() override { platform::ui::Application::instance().destroyForm(&viewer); }

    // Sets the parameters that the log, sub-item and tie statements share; page size and id range
    // are left to the caller. In the original text error is tested before ok, so with both at 1
    // the list shows errors. Company 0 means no company filter.
    void bindFilter(Query& q, int error, int ok, double company) {
        q.paramByName("id_integracao_recurso").setFloat(std::stod(resource));
        // Entries lie exactly on 10:00 and on 12:00, and between includes both ends. Those of
        // 09:00 fall outside, so three of the four seeded hours are in the period.
        q.paramByName("data_ini").setDateTime(DateTime::parse("10/03/2026 10:00"));
        q.paramByName("data_fim").setDateTime(DateTime::parse("10/03/2026 12:00"));
        q.paramByName("erro").setInteger(error);
        q.paramByName("ok").setInteger(ok);
        q.paramByName("codigo_empresa").setFloat(company);
    }
    // The fixture owns the query until the test ends. Each one is allocated on its own, so
    // references returned earlier stay valid when the vector grows.
    Query& original(const std::vector<std::string>& lines) {
        originals.push_back(std::make_unique<Query>());
        originals.back()->sql().assign(lines);
        return *originals.back();
    }

    TF_ConsoleIntegracaoDetalheLog& viewer =
        platform::ui::Application::instance().createForm<TF_ConsoleIntegracaoDetalheLog>();
    std::string resource, emptyResource;
    std::vector<std::unique_ptr<Query>> originals;
};

TEST_F(LogStatementForms, EntriesSubItemsAndTiesAreTheOriginalStatementsRowsForEveryFilter) {
    Query& originalLog = original(kOriginalLog);
    Query& originalLinks = original(kOriginalLinks);
    Query& originalItems = original(kOriginalLogItem);
    originalItems.open();
    // The statement selects r.*, so the position of the entry id depends on the table's columns
    // and is looked up in the open result.
    const int entryColumn = originalItems.fieldByName("ID_INTEGRACAO_LOG").index();
    // Read once, since this statement does not depend on the filter.
    const Rows allItems = rowsOf(originalItems);
    struct Filter {
        int error, ok;
        double company;
    };
    // Besides the single filters, the list has both flags at once, company 9, which has entries
    // but no company row, and company 5, which has no entries and so gives an empty list.
    for (const Filter f :
         {Filter{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 2}, {0, 1, 9}, {0, 0, 5}}) {
        SCOPED_TRACE("erro " + std::to_string(f.error) + ", ok " + std::to_string(f.ok) + ", empresa " +
                     std::to_string(f.company));
        bindFilter(originalLog, f.error, f.ok, f.company);
        const Rows expected = rowsOf(originalLog);
        // The original has no page limit, so its rows serve both sizes. A page of 3 forces the
        // cut: of 150 matching entries the newest 3 must come back.
        for (const int page : {TF_ConsoleIntegracaoDetalheLog::kPageSize, 3}) {
            SCOPED_TRACE("page of " + std::to_string(page));
            bindFilter(viewer.Q_Log, f.error, f.ok, f.company);
            viewer.Q_Log.paramByName("limite").setInteger(page);
            const Rows listed = rowsOf(viewer.Q_Log);
            // The original sorts by id downwards, so its first rows are the newest. The min keeps
            // the end iterator inside the vector when there are fewer rows than the page holds,
            // down to none.
            const Rows newest(expected.begin(), expected.begin() + std::min<size_t>(page, expected.size()));
            // Compared unsorted, so the order of the entries and of the columns must agree as
            // well.
            EXPECT_EQ(listed, newest);

            // The original read every sub-item; those of the listed entries are what the grid shows.
            std::vector<std::string> listedIds;
            for (const auto& row : listed)
                listedIds.push_back(row[0]);
            Rows expectedItems;
            for (const auto& item : allItems)
                if (std::ranges::find(listedIds, item[entryColumn]) != listedIds.end())
                    expectedItems.push_back(item);
            bindFilter(viewer.Q_Log_Item, f.error, f.ok, f.company);
            // The list runs from the highest id to the lowest, so its last row gives the lower
            // bound and its first row the upper. An empty list has no ends to read and uses 0 for
            // both. The range also spans ids of the other resource and of entries the filter
            // dropped, which is why the filter is bound here too.
            viewer.Q_Log_Item.paramByName("id_menor")
                .setFloat(listed.empty() ? 0 : std::stod(listedIds.back()));
            viewer.Q_Log_Item.paramByName("id_maior")
                .setFloat(listed.empty() ? 0 : std::stod(listedIds.front()));
            Rows items = rowsOf(viewer.Q_Log_Item);
            // The original sub-item statement has no order by, so both sides are sorted before
            // they are compared.
            std::ranges::sort(items);
            std::ranges::sort(expectedItems);
            EXPECT_EQ(items, expectedItems);

            // The ties of the period's entries, of those listed.
            bindFilter(originalLinks, f.error, f.ok, f.company);
            // The original reads the ties of the whole period, also for a page of 3, so those of
            // entries outside the page are removed before comparing.
            Rows expectedLinks;
            for (const auto& link : rowsOf(originalLinks))
                if (std::ranges::find(listedIds, link[0]) != listedIds.end())
                    expectedLinks.push_back(link);
            bindFilter(viewer.Q_Vinculos, f.error, f.ok, f.company);
            viewer.Q_Vinculos.paramByName("id_menor")
                .setFloat(listed.empty() ? 0 : std::stod(listedIds.back()));
            viewer.Q_Vinculos.paramByName("id_maior")
                .setFloat(listed.empty() ? 0 : std::stod(listedIds.front()));
            Rows links = rowsOf(viewer.Q_Vinculos);
            std::ranges::sort(links);
            std::ranges::sort(expectedLinks);
            EXPECT_EQ(links, expectedLinks);
            // Two empty lists would also be equal; this makes sure the widest search really has
            // ties to compare. A page of 3 could not reach the count.
            if (page == TF_ConsoleIntegracaoDetalheLog::kPageSize && f.error == 0 && f.ok == 0 &&
                f.company == 0) {
                EXPECT_GT(links.size(), 10u) << "the fixture ties entries of the period";
            }
        }
        // Of six seeded situations five are counted: a null one is dropped even without a filter,
        // because null = null is not true in SQL. That gives 2 x 3 x 5 x 5 = 150, and guards
        // against comparing two empty lists.
        if (f.company == 0 && f.error == 0 && f.ok == 0) {
            EXPECT_EQ(expected.size(), 150u) << "two keys, three hours, five situations, five companies";
        }
    }
}

TEST_F(LogStatementForms, CompanyListAndDeleteCheckAnswerAsTheOriginalStatements) {
    Query& originalCompanies = original(kOriginalCompanies);
    for (const std::string& id : {resource, emptyResource}) {
        SCOPED_TRACE("resource " + id);
        originalCompanies.paramByName("id_integracao_recurso").setInteger(std::stoi(id));
        viewer.Q_Empresa.paramByName("id_integracao_recurso").setInteger(std::stoi(id));
        // Neither side is sorted here, so the order of the companies and the place of the row for
        // all of them must match too.
        EXPECT_EQ(rowsOf(viewer.Q_Empresa), rowsOf(originalCompanies));

        Query& originalCheck = original(
            {"  SELECT 1               from kravo_mat.integracao_log    where Id_Integracao_recurso = " +
             id});
        // Here original only wraps a text in a query the fixture owns; the statement is the
        // module's present one.
        Query& check = original({resourceLogsQuery(id)});
        const Rows every = rowsOf(originalCheck);
        const Rows one = rowsOf(check);
        // The check only has to tell whether the resource has entries. The original returns a row
        // for each, 240 for the seeded resource, where the present one may return a single row.
        EXPECT_EQ(one.empty(), every.empty());
        EXPECT_LE(one.size(), 1u);
    }
    // The loop ended on the resource without entries, so the seeded one is bound again.
    viewer.Q_Empresa.paramByName("id_integracao_recurso").setInteger(std::stoi(resource));
    // Company 9 has entries but no row in the company table, so it is not among the four.
    EXPECT_EQ(rowsOf(viewer.Q_Empresa).size(), 4u) << "companies 0, 1 and 2, and the entry for all";
}

// The module's database compiles no statement (JIT cost more than the log's bounded statements take)
// and gives the sorts that remain the memory they need.
TEST_F(LogStatementForms, TheDatabaseRunsWithoutJitAndWithWorkMemoryForTheSorts) {
    // current_setting answers for the session that asks, so this reads the values in force on the
    // connection the query uses.
    Query& settings =
        original({"select current_setting('jit') jit, current_setting('work_mem') work_mem from kravo.dual"});
    // The extra parentheses keep the preprocessor from splitting the macro's argument at the comma
    // inside the braces.
    EXPECT_EQ(rowsOf(settings), (Rows{{"off", "16MB"}}));
}

}  // namespace
