// Every statement text the module sends, taken from the object that sends it (the data modules',
// windows' and catalogue calls' own queries, built as the module builds them, or the routines that
// run them) and run through the translation against the reference database with its demo data, in
// the session of a demo user with the role the host enables: the columns, their kinds and the rows
// each one returns.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "apiclient/U_DataModuleQuilloryAPI.h"
#include "apiclient/U_QuilloryAPI.h"
#include "catalogue/U_CatalogoIntegracao.h"
#include "console/JobHistoryWindow.h"
#include "console/U_ConsoleIntegracao.h"
#include "console/U_ConsoleIntegracaoDetalhe.h"
#include "console/U_ConsoleIntegracaoDetalheLog.h"
#include "console/U_ConsoleIntegracaoDetalheLogJson.h"
#include "frame/CompanyIdentity.h"
#include "frame/U_Datamodule_Library.h"
#include "frame/U_Utilitarios.h"
#include "framework/C_EntryGrid5.h"
#include "framework/C_PesquisaGlobal2.h"
#include "framework/C_PesquisaGlobal5Report.h"
#include "module/Exports.h"
#include "module/U_Erro.h"
#include "module/kravo_integracao.h"
#include "platform/text/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/values/DateTime.h"
#include "reports/U_ProcessarContabilizacaoInconsistencia.h"
#include "tests/testkit/ModuleTest.h"

using namespace platform::db;
using platform::ui::Application;
using platform::ui::Form;
using platform::ui::ModalResult;
using platform::ui::ReleaseOnExit;

namespace {

// What one result column must be called and which kind the translation must give it. Lists of
// these are compared by position, so their order is that of the select list.
struct Column {
    std::string name;
    FieldKind kind;
};

// No real count is negative, so -1 can stand for "not fixed". It still demands at least one row: a
// case that expects an empty result has to say 0.
constexpr int kAnyRowCount = -1;

// A query of the module, the parameters the test gives it, and what it must return.
struct Case {
    std::string name;
    // Not owned: it points into a window, a data module or the fixture's ownQueries, which must
    // live until run returns.
    Query* query;
    // Left empty when the query has no parameters or the module has already set them; run then
    // skips the call.
    std::function<void(Query&)> parameters;
    std::vector<Column> columns;
    int rows = kAnyRowCount;
};

// Taken from the test's own clock. The queries by slaughter date find their rows only because the
// demo data has lots dated today.
DateTime today() {
    return DateTime::now().date();
}

// Opens the query as it stands and checks its columns, their kinds and its number of rows.
void checkQuery(Query& q, const std::vector<Column>& columns, int rows = kAnyRowCount) {
    // Closing first makes the server run the text again, even if the module left the query open
    // with older parameters. A refusal is recorded as a failure and not passed on, so the cases
    // after this one in run are still checked.
    try {
        q.close();
        q.open();
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
        return;
    }
    // Ends this check when the counts differ, because the loop below indexes both lists with the
    // same i.
    ASSERT_EQ(q.fieldCount(), static_cast<int>(columns.size()));
    for (size_t i = 0; i < columns.size(); ++i) {
        const Field& field = q.field(static_cast<int>(i));
        // Letter case is ignored, so a name may be listed as the module writes it, as HOJE in
        // Q_Datas, whatever case the server returns.
        EXPECT_TRUE(platform::equalsIgnoreCase(field.fieldName(), columns[i].name))
            << "column " << i << " is " << field.fieldName();
        // Comparing the names of the kinds makes a failure print words and not enumeration
        // numbers.
        EXPECT_EQ(fieldKindName(field.kind()), fieldKindName(columns[i].kind)) << columns[i].name;
    }
    if (rows == kAnyRowCount)
        EXPECT_GT(q.recordCount(), 0);
    else
        EXPECT_EQ(q.recordCount(), rows);
}

// Binds, then opens, one case after another. The same query may appear several times, as Q_Log
// does with three filters, since each case sets its parameters again before checkQuery reopens it.
void run(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.parameters)
            c.parameters(*c.query);
        checkQuery(*c.query, c.columns, c.rows);
    }
}

// The module synchronised with a fresh copy of the demo plant's database as a user who administers
// every API.
class StatementTexts : public testkit::ModuleTest {
  protected:
    StatementTexts() : ModuleTest(testkit::kApiAdministrator) {}
    // The environment belongs to the whole process, so the variable is removed before a later test
    // could read a path whose directory is gone. The errors gathered during the test are looked at
    // last; the first one is printed only if the list is not empty.
    ~StatementTexts() override {
        unsetenv("KRAVO_INTEGRACAO_SETTINGS");
        EXPECT_TRUE(errors.empty()) << errors.front();
    }

    // A statement that a routine of the module builds and sends, on a query of the test's own.
    Query& ownQuery(const std::vector<std::string>& lines) {
        // Held by pointer, so the reference returned stays valid when a later call makes the
        // vector grow. Several calls inside one list of cases depend on this.
        ownQueries.push_back(std::make_unique<Query>());
        ownQueries.back()->sql().assign(lines);
        return *ownQueries.back();
    }
    // The module's settings file with the role password of the test database.
    void useRolePassword() {
        // Inside the fixture's temporary directory, so the file disappears together with the
        // fixture.
        const std::filesystem::path file =
            std::filesystem::path(settingsDir.path().toStdString()) / "kravo.conf";
        // The stream is a temporary that closes at the end of this statement, so the line is on
        // disk before the permissions change and before the module is pointed at the file.
        std::ofstream(file) << "ROLE PASSWORD=" << testkit::kRolePassword << "\n";
        // Replaces the permissions instead of adding to them, which leaves the file with its
        // password readable and writable by its owner alone.
        std::filesystem::permissions(file,
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::replace);
        // The 1 overwrites a value inherited from the environment, so the test does not depend on
        // the settings of the machine it runs on.
        setenv("KRAVO_INTEGRACAO_SETTINGS", file.c_str(), 1);
    }

    // Destroyed before the base class, so the queries are gone by the time ModuleTest takes down
    // what it set up.
    std::vector<std::unique_ptr<Query>> ownQueries;
    QTemporaryDir settingsDir;
};

constexpr FieldKind kString = FieldKind::String, kFloat = FieldKind::Float, kDateTime = FieldKind::DateTime,
                    kMemo = FieldKind::Memo, kInteger = FieldKind::Integer, kLargeInt = FieldKind::LargeInt;

std::function<void(Query&)> withFloat(const std::string& name, double value) {
    // Captures name and value by copy, because the binder is called later, from run, when the
    // arguments of this call no longer exist.
    return [=](Query& q) { q.paramByName(name).setFloat(value); };
}
std::function<void(Query&)> withDate(const std::string& name, DateTime value) {
    return [=](Query& q) { q.paramByName(name).setDateTime(value); };
}

// Shared by the list limited to one API and the list of them all, which must differ in rows only.
// Ids and flags read from number columns arrive as Float, while selecionado is Integer and
// pendencias LargeInt; a changed expression in the select list shows up here as a changed kind.
const std::vector<Column> kMainTableColumns = {{"id_integracao_recurso", kFloat},
                                               {"id_integracao_api", kFloat},
                                               {"nome_recurso", kString},
                                               {"stored_procedure", kString},
                                               {"forma_consumo", kString},
                                               {"metodo", kString},
                                               {"forma_consumo_descricao", kString},
                                               {"metodo_descricao", kString},
                                               {"frequencia", kFloat},
                                               {"id_job", kFloat},
                                               {"ponteiro_integracao", kString},
                                               {"ultima_mensagem", kMemo},
                                               {"resolve_automatico", kFloat},
                                               {"carga_inicial", kFloat},
                                               {"nome_api", kString},
                                               {"url", kString},
                                               {"usuario", kString},
                                               {"senha", kString},
                                               {"selecionado", kInteger},
                                               {"last_date", kDateTime},
                                               {"next_date", kDateTime},
                                               {"broken", kString},
                                               {"admin", kFloat},
                                               {"gravar_log_subitem", kFloat},
                                               {"data_ultimo_erro", kDateTime},
                                               {"ultimo_erro", kString},
                                               {"executando_desde", kDateTime},
                                               {"failures", kFloat},
                                               {"pendencias", kLargeInt}};

// The names are the titles that the search windows show, accent included, and the sorting test
// finds its column by the name "API".
const std::vector<Column> kApiSearchColumns = {{"Código", kFloat}, {"API", kString}};

// Used for the report with its one inconsistency and for the same report after the rows are
// cleared, since an empty result must keep its columns too.
const std::vector<Column> kInconsistencyColumns = {
    {"codigo_empresa", kFloat}, {"data", kDateTime},         {"chave", kFloat},     {"especie", kString},
    {"documento", kString},     {"descricao_erro", kString}, {"descricao", kString}};

// A small picture as the companies' logos are stored.
std::string pngImage() {
    // Width and height differ, so the size check in the session test would also notice swapped
    // dimensions.
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    image.save(&buffer, "PNG");
    // Hexadecimal text fits inside an SQL literal; the statement that stores the picture turns it
    // back into bytes with decode.
    return bytes.toHex().toStdString();
}

}  // namespace

TEST_F(StatementTexts, HostParametersAreReadAndConsumed) {
    // The rows go in with LANGUAGE first, but n_value puts SERVER NAME at 1 and LANGUAGE at 2. The
    // expected text follows n_value, without the *BDE* prefix and with one name=value pair per
    // line.
    testkit::exec(host.get(),
                  "INSERT INTO kravo.kravo_session (name, c_value, n_value) VALUES "
                  "('*BDE*LANGUAGE', '2', 2), ('*BDE*SERVER NAME', 'erp', 1), ('OUTRO', 'x', 3)");
    EXPECT_EQ(ParametrosSessaoBDE(), "SERVER NAME=erp\nLANGUAGE=2\n");
    // Reading removes the parameters it returned. The row without the prefix is neither returned
    // nor deleted.
    EXPECT_EQ(onHost("select string_agg(name, ',') from kravo.kravo_session"), "OUTRO");
}

TEST_F(StatementTexts, SessionSetUpAndUtilityRoutines) {
    // Done before the connection's set-up routine is called, so that the role password is already
    // in place for it.
    useRolePassword();
    ASSERT_NO_THROW(DataModule_Library->Database1AfterConnect());
    EXPECT_EQ(EmpresaAtual(), Variant(1));  // the default company of the connection's parameters
    // Moves away from the default company, so the later calls prove that they follow the change.
    // LogotipoEmpresa takes no argument and works from this current company.
    DataModule_Library->SetEmpresa(2);
    EXPECT_EQ(EmpresaAtual(), Variant(2));
    // NomeEmpresa answers in capitals. The expected name is raised through QString, which also
    // handles accented letters; a conversion byte by byte would leave them as they are in UTF-8.
    EXPECT_EQ(
        NomeEmpresa(2),
        QString::fromStdString(asOwner("SELECT razao_social FROM kravo_fis.empresa WHERE codigo_empresa = 2"))
            .toUpper()
            .toStdString());
    // The two clocks are read by separate statements, so they may differ a little. A DateTime
    // difference counts in days, and two seconds are 2/86400, about 0.000023.
    EXPECT_LT(std::abs(DataHoraServidor() -
                       DateTime::parseIso(onHost("select to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS')"))),
              2.0 / 86400);

    // The picture goes to company 2, the one made current above; with any other company's row
    // changed, the size check would not see it.
    execAsOwner("UPDATE kravo_fis.empresa SET logotipo = decode('" + pngImage() +
                "', 'hex') WHERE codigo_empresa = 2");
    const std::unique_ptr<QImage> logo = LogotipoEmpresa();
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->size(), QSize(8, 4));

    // The resource editor's look-up of an API's name, limited to the APIs the user administers.
    EXPECT_EQ(
        BuscaCampo("KRAVO_MAT.INTEGRACAO_API", "NOME", "ID_INTEGRACAO_API", kAdministeredApisCondition, 3)
            .toString(),
        asOwner("SELECT nome FROM kravo_mat.integracao_api WHERE id_integracao_api = 3"));
    // The administrator's restrictions are null in the database, which has to be read as "not
    // restricted" for all three.
    const UserRestrictions restrictions = readUserRestrictions();
    EXPECT_FALSE(restrictions.NO_Insert || restrictions.NO_Update || restrictions.NO_Delete);
}

TEST_F(StatementTexts, ErrorDialogAndInconsistencyReport) {
    const std::string error = "permission denied for table integracao_recurso";
    const std::string translation = asOwner("SELECT pkg_erro.mensagem_erro('" + error + "')");
    // Guards the comparison below: if the server returned the text unchanged, a dialog that showed
    // the raw error would pass as well.
    ASSERT_NE(translation, error) << "the server translates this text";
    std::string shown;
    // Called while the window is open, which is the moment to read its text. It must be set before
    // Translate, which does not return until the modal result closes the window.
    script.onModal = [&](Form& window) {
        shown = F_Erro->Memo1->toPlainText().toStdString();
        window.setModalResult(ModalResult::Ok);
    };
    F_Erro->Translate(std::runtime_error(error));
    EXPECT_EQ(shown, translation);

    // A refused accounting posting: grava_inconsistencia records the company's inconsistencies, the
    // report's query shows them, zera_inconsistencia and the delete clear them.
    DataModule_Library->SetEmpresa(1);
    // Replaces the handler for the plain error dialog. The rows are checked in here because they
    // exist only while the report is open: after Translate returns, the count below is 0.
    script.onModal = [&](Form& window) {
        ASSERT_EQ(&window, F_ProcessarContabilizacaoInconsistencia);
        checkQuery(F_ProcessarContabilizacaoInconsistencia->Q_Inconsistencia, kInconsistencyColumns, 1);
        window.setModalResult(ModalResult::Ok);
    };
    // The CTB_ONLINE in the text is what leads to the report; the error without it, further up,
    // ended in the dialog's memo.
    F_Erro->Translate(std::runtime_error("ORA-20500: CTB_ONLINE - Contabilização online recusada"));
    EXPECT_EQ(script.modalWindows.back(), "F_ProcessarContabilizacaoInconsistencia");
    EXPECT_EQ(onHost("select count(*) from kravo_fis.inconsistencia_contabilizacao"), "0");
    // A second instance, made after the clearing, shows that the report's query also runs and
    // keeps its columns with no rows.
    auto& report = Application::instance().createForm<TF_ProcessarContabilizacaoInconsistencia>();
    ReleaseOnExit release(report);
    checkQuery(report.Q_Inconsistencia, kInconsistencyColumns, 0);
}

TEST_F(StatementTexts, BaseWindowsAndSearchDialogs) {
    TF_ConsoleIntegracao& console = openConsole();
    checkQuery(console.Q_Criterio_Filtro2,
               {{"conector", kString},
                {"campo", kString},
                {"operador", kString},
                {"valor1", kString},
                {"valor2", kString}},
               0);
    // No parameter is given a value here. The point is that the server accepts the text of all
    // three statements, not what they change.
    for (UpdateKind kind : {UpdateKind::Modify, UpdateKind::Insert, UpdateKind::Delete})
        EXPECT_NO_THROW(ownQuery(console.Upd_Criterio.sql(kind).lines()).execSql());

    // The resource editor's API search in TF_PesquisaGlobal2: all of them, those the user's word
    // starts, then sorted by a title click.
    std::vector<std::string> apis;
    // The steps build on one another: the query is already open with all four APIs when the window
    // appears, the word then narrows it to two, and the title click adds the order.
    script.onModal = [&](Form& window) {
        TF_PesquisaGlobal2& search = *F_PesquisaGlobal2;
        ASSERT_EQ(&window, &search);
        ASSERT_TRUE(search.Query.active());
        EXPECT_EQ(search.Query.recordCount(), 4);
        search.Word_Search->setText("quillory");
        // The word is typed in lower case, so finding two APIs also shows that the search does not
        // depend on the case of the names.
        search.B_PesquisaClick();
        for (platform::ui::GridColumn& column : search.DBGrid1->columns())
            if (column.fieldName == "API")
                search.DBGrid1TitleClick(column);
        // checkQuery closes and reopens the query, so the text with both the condition and the
        // order is sent to the server once more before the names are collected.
        checkQuery(search.Query, kApiSearchColumns, 2);
        apis = columnValues(search.Query, 1);
        // Cancelling is what makes Open return null, the result checked after the call.
        window.setModalResult(ModalResult::Cancel);
    };
    EXPECT_TRUE(F_PesquisaGlobal2->Open(kApiSearchSql, 1, 2, 2, pgWordSearch).isNull());
    EXPECT_TRUE(std::is_sorted(apis.begin(), apis.end()));

    // The report variant receives the same select through its parameters, and MontaSqlBase makes
    // its query from it. No word is given, so all four APIs come back.
    F_PesquisaGlobal5Report->parametrosPesquisa.Sql = kApiSearchSql;
    F_PesquisaGlobal5Report->MontaSqlBase();
    checkQuery(F_PesquisaGlobal5Report->Query, kApiSearchColumns, 4);
    // The window is a shared one that outlives this block, so the query and the search parameters
    // are put back for whoever uses it next.
    F_PesquisaGlobal5Report->Query.close();
    F_PesquisaGlobal5Report->LimpaParametros();
}

TEST_F(StatementTexts, ResourceList) {
    TF_ConsoleIntegracao& console = openConsole();
    // The edit value is an API's id. With 1 the list holds that API's three resources; with 0,
    // used further down, it is not limited and holds all nine.
    console.cxApi->setEditValue(1);
    {
        SCOPED_TRACE("MainTable limited to one API");
        checkQuery(console.MainTable, kMainTableColumns, 3);
    }
    console.cxApi->setEditValue(0);
    {
        SCOPED_TRACE("MainTable for every API");
        checkQuery(console.MainTable, kMainTableColumns, 9);
    }
    // The second case names its column "?column?", which is what PostgreSQL calls a select
    // expression without an alias. Its row count is left open, so it asks for one log entry or
    // more of resource 5.
    run({{"Q_Filtro", &console.Q_Filtro, {}, {{"id_integracao_api", kFloat}, {"nome", kString}}, 5},
         {"log entries before a delete", &ownQuery({resourceLogsQuery("5")}), {}, {{"?column?", kInteger}}}});
    EXPECT_TRUE(console.VerificaUsuarioAdmin());
}

TEST_F(StatementTexts, JobHistory) {
    // The window is created but not shown: its query can be run as soon as the object exists, and
    // ReleaseOnExit gives the window back at the end of the test.
    auto& history = Application::instance().createForm<JobHistoryWindow>();
    ReleaseOnExit release(history);
    // The parameter is a job's id, not a resource's. This is the one list here with a Boolean
    // column, so it also covers how the translation reports that kind.
    run({{"Q_Execucoes",
          &history.Q_Execucoes,
          [](Query& q) { q.paramByName("ID_JOB").setInteger(2); },
          {{"inicio", kDateTime},
           {"fim", kDateTime},
           {"resultado", kString},
           {"erro", kString},
           {"sob_demanda", FieldKind::Boolean}},
          30}});
}

TEST_F(StatementTexts, ResourceListUpdateStatements) {
    const platform::db::UpdateSql& updates = openConsole().UPD_MainTable;
    // Insert and modify take the same new values, so one routine sets them for both. Nulls are
    // given a type as well, because a null value alone does not tell the server what it is.
    auto newValues = [](Query& q) {
        // A null id asks the database to assign one, which the insert relies on.
        q.paramByName("ID_INTEGRACAO_RECURSO").setNull(ParamType::Float);
        q.paramByName("ID_INTEGRACAO_API").setFloat(3);
        q.paramByName("NOME_RECURSO").setString("Novo recurso");
        q.paramByName("STORED_PROCEDURE").setString("KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES");
        q.paramByName("FORMA_CONSUMO").setString("P");
        q.paramByName("METODO").setString("D");
        // A fraction, so that a decimal separator or a rounding to whole numbers would matter on
        // the way to the server.
        q.paramByName("FREQUENCIA").setFloat(2.5);
        q.paramByName("ID_JOB").setNull(ParamType::Float);
        q.paramByName("PONTEIRO_INTEGRACAO").setNull(ParamType::String);
        q.paramByName("ULTIMA_MENSAGEM").setNull(ParamType::Memo);
        q.paramByName("RESOLVE_AUTOMATICO").setFloat(1);
        q.paramByName("CARGA_INICIAL").setFloat(0);
        q.paramByName("GRAVAR_LOG_SUBITEM").setFloat(0);
    };
    Query& insert = ownQuery(updates.sql(UpdateKind::Insert).lines());
    newValues(insert);
    ASSERT_NO_THROW(insert.execSql());
    // Asked in the owner's session, not in the module's, so finding the row also shows that the
    // insert was committed.
    const std::string newId = asOwner(
        "SELECT id_integracao_recurso FROM kravo_mat.integracao_recurso WHERE nome_recurso = 'Novo recurso'");
    // The demo has nine resources, so the new one is 10. The modify and the delete below use that
    // number literally, hence the stop if it is different.
    ASSERT_EQ(newId, "10") << "the database assigns the next id";

    Query& modify = ownQuery(updates.sql(UpdateKind::Modify).lines());
    // Sets the id to null and the name to the inserted one, so the lines that give the modify its
    // own id and name must come after this call.
    newValues(modify);
    modify.paramByName("ID_INTEGRACAO_RECURSO").setFloat(10);
    modify.paramByName("NOME_RECURSO").setString("Recurso alterado");
    // The OLD_ parameter finds the row, while the one without the prefix carries the value to
    // store. The delete has no new values and needs only the OLD_ one.
    modify.paramByName("OLD_ID_INTEGRACAO_RECURSO").setFloat(10);
    ASSERT_NO_THROW(modify.execSql());
    EXPECT_EQ(
        asOwner("SELECT nome_recurso FROM kravo_mat.integracao_recurso WHERE id_integracao_recurso = 10"),
        "Recurso alterado");

    Query& deletion = ownQuery(updates.sql(UpdateKind::Delete).lines());
    deletion.paramByName("OLD_ID_INTEGRACAO_RECURSO").setFloat(10);
    ASSERT_NO_THROW(deletion.execSql());
    EXPECT_EQ(asOwner("SELECT count(*) FROM kravo_mat.integracao_recurso WHERE id_integracao_recurso = 10"),
              "0");
}

TEST_F(StatementTexts, LogViewer) {
    auto& log = Application::instance().createForm<TF_ConsoleIntegracaoDetalheLog>();
    ReleaseOnExit releaseLog(log);
    // The sent and returned JSON come as String in this list, whereas the JSON window, in the last
    // case of this test, reads json_envio as Memo.
    const std::vector<Column> qLog = {{"id_integracao_log", kFloat},
                                      {"id_integracao_recurso", kFloat},
                                      {"timestamp_log", kDateTime},
                                      {"identificador", kString},
                                      {"chave", kString},
                                      {"situacao", kString},
                                      {"json_envio", kString},
                                      {"json_retorno", kString},
                                      {"mensagem_retorno", kString},
                                      {"selecionado", kInteger},
                                      {"resolve_integracao", kFloat},
                                      {"id_resolve_integracao", kFloat},
                                      {"stored_procedure", kString},
                                      {"informacoes", kString},
                                      {"nome_recurso", kString},
                                      {"nome", kString},
                                      {"gravar_log_subitem", kFloat},
                                      {"data_criacao_log", kDateTime},
                                      {"codigo_empresa", kFloat}};
    // The sub-items carry their files as Memo and have no company column, although the company is
    // still bound in the shared filter where the query has it as a parameter.
    const std::vector<Column> qLogItem = {{"selecionado", kInteger},      {"id_integracao_log_item", kFloat},
                                          {"id_integracao_log", kFloat},  {"chave", kString},
                                          {"situacao", kString},          {"arquivo_envio", kMemo},
                                          {"arquivo_retorno", kMemo},     {"mensagem_retorno", kString},
                                          {"resolve_integracao", kFloat}, {"stored_procedure", kString}};
    // The viewer's filter, as its search binds it to both queries.
    auto filter = [](double resource, int error, int ok, double company) {
        // Zero means no limit for the company, and error and ok both at zero mean every situation.
        // Resource 4 shows it: 21 entries in all, of which 15 are OK and 6 are errors of company
        // 1.
        return [=](Query& q) {
            q.paramByName("id_integracao_recurso").setFloat(resource);
            // From 60 days back to the start of tomorrow, so that entries written at any hour of
            // today fall inside the period.
            q.paramByName("data_ini").setDateTime(today() - 60);
            q.paramByName("data_fim").setDateTime(today() + 1);
            q.paramByName("erro").setInteger(error);
            q.paramByName("ok").setInteger(ok);
            q.paramByName("codigo_empresa").setFloat(company);
            // The whole page, and the sub-items and ties of every entry listed.
            if (Param* limit = q.params().find("limite"))
                limit->setInteger(TF_ConsoleIntegracaoDetalheLog::kPageSize);
            // find gives null for a parameter the query does not have, so one filter serves Q_Log,
            // Q_Total, Q_Log_Item and Q_Vinculos.
            if (Param* smallest = q.params().find("id_menor"))
                smallest->setFloat(0);
            // Larger than any id of the demo and still exact as a double, which holds whole
            // numbers up to about 9e15. Together with the 0 above it takes in every entry.
            if (Param* largest = q.params().find("id_maior"))
                largest->setFloat(1e15);
        };
    };
    auto& json = Application::instance().createForm<TF_ConsoleIntegracaoDetalheLogJson>();
    ReleaseOnExit releaseJson(json);
    // The demo's failures of the plant API settled by later entries: each settling entry is tied.
    const int settlingEntries =
        std::stoi(asOwner("SELECT count(DISTINCT id_resolve_integracao) FROM kravo_mat.integracao_log WHERE "
                          "id_integracao_recurso = 1"));
    // The oldest entry that a later one settled. Its own id and the id of its settling entry, read
    // next, are the pair that Q_Vinculados is asked about.
    const std::string settled = asOwner(
        "SELECT min(id_integracao_log) FROM kravo_mat.integracao_log WHERE id_integracao_recurso = 1 "
        "AND id_resolve_integracao IS NOT NULL");
    const std::string settling = asOwner(
        "SELECT id_resolve_integracao FROM kravo_mat.integracao_log WHERE id_integracao_log = " + settled);
    // Q_Vinculos gives one row per settling entry however many failures it settled, which is why
    // the expected number is a distinct count; failures not yet settled have a null there and are
    // not counted.
    run({{"Q_Vinculos",
          &log.Q_Vinculos,
          filter(1, 0, 0, 0),
          {{"id_integracao_log", kFloat},
           {"resolvidos", kLargeInt},
           {"tentativas", kLargeInt},
           {"ultima_tentativa", kDateTime}},
          settlingEntries},
         {"Q_Vinculados: the settling entry and the entry itself as its only try",
          &log.Q_Vinculados,
          [&](Query& q) {
              q.paramByName("id_integracao_recurso").setFloat(1);
              q.paramByName("id_integracao_log").setFloat(std::stod(settled));
              q.paramByName("id_resolve_integracao").setFloat(std::stod(settling));
          },
          {{"tipo", kInteger},
           {"id_integracao_log", kFloat},
           {"data_criacao_log", kDateTime},
           {"situacao", kString},
           {"codigo_empresa", kFloat},
           {"mensagem_retorno", kString}},
          2}});
    // Resource 4 has the entries and resource 6 the sub-items: two of them, none in error, so the
    // same filter with error set must give an empty list with its columns intact. Q_Total returns
    // a single row whatever it counts.
    run({{"Q_Log, every situation", &log.Q_Log, filter(4, 0, 0, 0), qLog, 21},
         {"Q_Log, errors of company 1", &log.Q_Log, filter(4, 1, 0, 1), qLog, 6},
         {"Q_Log, OK", &log.Q_Log, filter(4, 0, 1, 0), qLog, 15},
         {"Q_Total", &log.Q_Total, filter(4, 0, 0, 0), {{"total", kLargeInt}}, 1},
         {"Q_Log_Item", &log.Q_Log_Item, filter(6, 0, 0, 0), qLogItem, 2},
         {"Q_Log_Item, errors", &log.Q_Log_Item, filter(6, 1, 0, 0), qLogItem, 0},
         {"Q_Datas",
          &log.Q_Datas,
          {},
          {{"HOJE", kDateTime},
           {"HOJE_DATETIME_INICIAL", kDateTime},
           {"HOJE_DATETIME_FINAL", kDateTime},
           {"ONTEM", kDateTime},
           {"ESTA_SEMANA_INICIAL", kDateTime},
           {"ESTA_SEMANA_FINAL", kDateTime},
           {"SEMANA_PASSADA_INICIAL", kDateTime},
           {"SEMANA_PASSADA_FINAL", kDateTime},
           {"ESTE_MES_INICIAL", kDateTime},
           {"ESTE_MES_FINAL", kDateTime},
           {"MES_PASSADO_INICIAL", kDateTime},
           {"MES_PASSADO_FINAL", kDateTime},
           {"HORARIO_INICIAL", kString},
           {"HORARIO_FINAL", kString}},
          1},
         {"Q_Empresa",
          &log.Q_Empresa,
          [](Query& q) { q.paramByName("id_integracao_recurso").setInteger(4); },
          {{"codigo_empresa", kFloat}, {"razao_social", kString}},
          3},
         {"JSON window",
          &json.Q_Log,
          [](Query& q) { q.paramByName("id_integracao_log").setInteger(1); },
          {{"json_envio", kMemo}},
          1}});
}

TEST_F(StatementTexts, ApiClientCatalogueAndProductionLines) {
    // Reading the API's address and credentials is part of making the client.
    tQuilloryApi client(DataModule_Library->Database1);
    // The shared data module that the application itself uses, so these are the texts as they
    // stand after the client above was made.
    TDMQuilloryAPI& dm = *DMQuilloryAPI;
    // The look-ups the client makes before it sends anything: the resource by its name, whether
    // the API is registered, the production line by date or by purchase order, and the contingency
    // record. Each must find exactly one row in the demo, so a join that doubled rows would fail
    // here.
    run({{"SQLBuscaRecurso",
          &ownQuery({kResourceLookupSql}),
          [](Query& q) { q.paramByName("NOME_RECURSO").setString("EscalaAbate"); },
          {{"id_integracao_recurso", kFloat},
           {"id_integracao_api", kFloat},
           {"nome_recurso", kString},
           {"stored_procedure", kString}},
          1},
         {"API registered", &ownQuery(kRegisteredApiLines), {}, {{"id_integracao_api", kFloat}}, 1},
         {"Q_LinhaProducao",
          &dm.Q_LinhaProducao,
          withDate("data_abate", today()),
          {{"utiliza_integ_api_quillory", kFloat},
           {"modo_operacao_integracao", kFloat},
           {"id_linha_producao", kFloat}},
          1},
         {"Q_LinhaProducaoOrdemCompra",
          &dm.Q_LinhaProducaoOrdemCompra,
          withFloat("id_ordem_compra_gado", 1001),
          {{"utiliza_integ_api_quillory", kFloat},
           {"modo_operacao_integracao", kFloat},
           {"id_linha_producao", kFloat},
           {"id_ordem_compra_integracao", kFloat}},
          1},
         {"Q_QuilloryApi_Contingencia",
          &dm.Q_QuilloryApi_Contingencia,
          [](Query& q) { q.paramByName("id_linha_producao").setInteger(2); },
          {{"id_quilloryapi_contingencia", kFloat}},
          1},
         {"q_log_integracao",
          &dm.q_log_integracao,
          withFloat("id_integracao_log", 2),
          {{"identificador", kString},
           {"nomeapi", kString},
           {"chave", kString},
           {"id_quilloryapi_contingencia", kFloat}},
          1}});

    // The record is filled by position: resource 4, then the identifying text by which the row is
    // found again, then the key 1001.
    catalogue::bindLogRecord(dm.Q_InsereLog, {4, "texto do teste", "1001", "Executada", "{}", "{}", "OK", 0});
    ASSERT_NO_THROW(dm.Q_InsereLog.execSql());
    // The key may be stored as text or as a number; nvl takes the text column and falls back on
    // the other when it is null, so the check holds for both. The owner's session sees the row
    // only once the insert is committed.
    EXPECT_EQ(asOwner("SELECT id_integracao_recurso || ' ' || nvl(chave_caracter, chave) FROM "
                      "kravo_mat.integracao_log WHERE identificador = 'texto do teste'"),
              "4 1001");
}

TEST_F(StatementTexts, PlantPayloadQueries) {
    // A data module of the test's own, not the shared one: parameters set here leave no trace in
    // it. It lives until the end of the test, as the pointers in the cases require.
    TDMQuilloryAPI dm;
    // Three starting points cover all the payloads: a purchase order for the receipt, a date for
    // the day's lots and a lot for its carcasses.
    const auto order = withFloat("id_ordem_compra_gado", 1001);
    const auto lot = withFloat("id_lote_abate", 4001);
    const auto date = withDate("data_abate", today());
    // The counts follow the demo's data from one level to the next. Order 1001 has one receipt
    // with two items and two pens, one weighing and one producer's invoice with two lines; today
    // has two lots spread over three pens; lot 4001 has twelve weighed carcasses. A join that lost
    // or doubled rows would change one of these numbers.
    run({{"Q_recebimento_cnpj", &dm.Q_recebimento_cnpj, order, {{"cnpj", kString}}, 1},
         {"q_recebimento_gado",
          &dm.q_recebimento_gado,
          order,
          {{"id_recebimento_gado", kFloat},
           {"data_emissao", kDateTime},
           {"conferente", kString},
           {"id_propriedade_rural", kFloat},
           {"id_ordem_compra_gado", kFloat},
           {"id_entidade_proprietario", kFloat},
           {"observacao", kString},
           {"id_pesagem_gado", kFloat},
           {"meio_transporte", kString},
           {"pecuarista_principal", kString},
           {"km_recebimento", kFloat},
           {"km_negociado", kFloat},
           {"data_embarque", kDateTime},
           {"data_chegada", kDateTime},
           {"placa_caminhao", kString},
           {"valor_frete", kFloat},
           {"km_negociado_terra", kFloat},
           {"tempo_viagem", kFloat},
           {"cabecas_negociada", kFloat},
           {"uf_placa", kString},
           {"usuario_fechamento", kString},
           {"data_fechamento", kDateTime},
           {"id_ordem_compra_integracao", kFloat},
           {"data_abate", kDateTime}},
          1},
         {"q_recebimento_gado_item",
          &dm.q_recebimento_gado_item,
          order,
          {{"id_item_recebimento_gado", kFloat},
           {"id_especie_gado", kFloat},
           {"id_recebimento_gado", kFloat},
           {"quantidade", kFloat},
           {"id_raca", kFloat}},
          2},
         {"q_recebimento_curral",
          &dm.q_recebimento_curral,
          order,
          {{"id_lote_abate_curral", kFloat},
           {"id_lote_abate", kFloat},
           {"quantidade", kFloat},
           {"numero_curral", kString},
           {"observacao", kString},
           {"id_item_recebimento_gado", kFloat},
           {"situacao", kString},
           {"quantidade_morto", kFloat},
           {"quantidade_rejeitado", kFloat},
           {"rastreado", kString},
           {"quantidade_emergencia", kFloat}},
          2},
         {"q_recebimento_balancao",
          &dm.q_recebimento_balancao,
          order,
          {{"id_pesagem_gado", kFloat},
           {"data_pesagem", kDateTime},
           {"placa_caminhao", kString},
           {"peso_bruto", kFloat},
           {"peso_tara", kFloat},
           {"peso_liquido", kFloat},
           {"operador", kString},
           {"observacao", kString}},
          1},
         {"q_recebimento_nota_produtor",
          &dm.q_recebimento_nota_produtor,
          order,
          {{"id_nota_fiscal_produtor", kFloat},
           {"id_ordem_compra_gado", kFloat},
           {"numero_nota", kFloat},
           {"serie", kString},
           {"data_emissao", kDateTime},
           {"cpf_cnpj_produtor", kString},
           {"nome_produtor", kString},
           {"inscricao_estadual", kString},
           {"valor_total", kFloat},
           {"chave_acesso", kString}},
          1},
         {"q_recebimento_nota_produtor_item",
          &dm.q_recebimento_nota_produtor_item,
          order,
          {{"id_item_nota_fiscal_produtor", kFloat},
           {"id_nota_fiscal_produtor", kFloat},
           {"id_especie_gado", kFloat},
           {"descricao", kString},
           {"quantidade", kFloat},
           {"peso", kFloat},
           {"valor_unitario", kFloat},
           {"valor_total", kFloat}},
          2},
         {"Q_OrdemCompraGado", &dm.Q_OrdemCompraGado, order, {{"id_ordem_compra_integracao", kFloat}}, 1},
         {"q_lote_abate",
          &dm.q_lote_abate,
          date,
          {{"id_ordem_compra_integracao", kFloat},
           {"id_lote_abate", kFloat},
           {"data", kDateTime},
           {"sequencia", kFloat},
           {"numero_lote", kString},
           {"id_ordem_compra_gado", kFloat},
           {"integral", kString},
           {"situacao_lote", kString},
           {"rastreado", kString},
           {"habilitado_ue", kString},
           {"qtde_graxa_boi", kFloat},
           {"qtde_graxa_vaca", kFloat},
           {"data_fechamento", kDateTime},
           {"usuario_fechamento", kString}},
          2},
         {"q_lote_abate_curral",
          &dm.q_lote_abate_curral,
          date,
          {{"id_lote_abate_curral", kFloat},
           {"id_lote_abate", kFloat},
           {"id_item_recebimento_gado", kFloat},
           {"numero_curral", kString},
           {"quantidade", kFloat},
           {"quantidade_morto", kFloat},
           {"quantidade_rejeitado", kFloat},
           {"quantidade_emergencia", kFloat},
           {"situacao", kString}},
          3},
         {"q_lote_abate_cnpj", &dm.q_lote_abate_cnpj, lot, {{"cnpj", kString}}, 1},
         {"q_carcaca_pesagem_lote",
          &dm.q_carcaca_pesagem_lote,
          lot,
          {{"id_ordem_compra_integracao", kFloat},
           {"id_lote_abate", kFloat},
           {"data_encerramento", kDateTime},
           {"usuario_encerramento", kString}},
          1},
         {"q_carcaca_pesagem",
          &dm.q_carcaca_pesagem,
          lot,
          {{"id_carcaca_pesagem", kFloat},
           {"id_classificacao_pesagem", kFloat},
           {"carcaca1", kFloat},
           {"carcaca2", kFloat},
           {"peso1", kFloat},
           {"peso2", kFloat},
           {"id_qualidade_carcaca", kFloat},
           {"id_tipificacao_gado", kFloat},
           {"id_lote_abate", kFloat},
           {"id_especie_gado", kFloat},
           {"id_tipificacao_carcaca", kFloat},
           {"id_endereco_almoxarifado", kFloat},
           {"origem", kString},
           {"modificado", kString},
           {"tara", kFloat},
           {"id_ocorrencia_abate", kFloat},
           {"nome_terminal", kString}},
          12}});
}
