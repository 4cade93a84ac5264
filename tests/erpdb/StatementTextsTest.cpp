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
#include "platform/db/DateTime.h"
#include "platform/text/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "reports/U_ProcessarContabilizacaoInconsistencia.h"
#include "tests/testkit/ModuleTest.h"

using namespace platform::db;
using platform::ui::Application;
using platform::ui::Form;
using platform::ui::ModalResult;
using platform::ui::ReleaseOnExit;

namespace {

struct Column {
    std::string name;
    FieldKind kind;
};

constexpr int kAnyRowCount = -1;

// A query of the module, the parameters the test gives it, and what it must return.
struct Case {
    std::string name;
    Query* query;
    std::function<void(Query&)> parameters;
    std::vector<Column> columns;
    int rows = kAnyRowCount;
};

DateTime today() {
    return DateTime::now().date();
}

// Opens the query as it stands and checks its columns, their kinds and its number of rows.
void checkQuery(Query& q, const std::vector<Column>& columns, int rows = kAnyRowCount) {
    try {
        q.close();
        q.open();
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
        return;
    }
    ASSERT_EQ(q.fieldCount(), static_cast<int>(columns.size()));
    for (size_t i = 0; i < columns.size(); ++i) {
        const Field& field = q.field(static_cast<int>(i));
        EXPECT_TRUE(platform::equalsIgnoreCase(field.fieldName(), columns[i].name))
            << "column " << i << " is " << field.fieldName();
        EXPECT_EQ(fieldKindName(field.kind()), fieldKindName(columns[i].kind)) << columns[i].name;
    }
    if (rows == kAnyRowCount)
        EXPECT_GT(q.recordCount(), 0);
    else
        EXPECT_EQ(q.recordCount(), rows);
}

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
    ~StatementTexts() override {
        unsetenv("KRAVO_INTEGRACAO_SETTINGS");
        EXPECT_TRUE(errors.empty()) << errors.front();
    }

    // A statement that a routine of the module builds and sends, on a query of the test's own.
    Query& ownQuery(const std::vector<std::string>& lines) {
        ownQueries.push_back(std::make_unique<Query>());
        ownQueries.back()->sql().assign(lines);
        return *ownQueries.back();
    }
    // The module's settings file with the role password of the test database.
    void useRolePassword() {
        const std::filesystem::path file =
            std::filesystem::path(settingsDir.path().toStdString()) / "kravo.conf";
        std::ofstream(file) << "ROLE PASSWORD=" << testkit::kRolePassword << "\n";
        std::filesystem::permissions(file,
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::replace);
        setenv("KRAVO_INTEGRACAO_SETTINGS", file.c_str(), 1);
    }

    std::vector<std::unique_ptr<Query>> ownQueries;
    QTemporaryDir settingsDir;
};

constexpr FieldKind S = FieldKind::String, F = FieldKind::Float, D = FieldKind::DateTime, M = FieldKind::Memo,
                    I = FieldKind::Integer, L = FieldKind::LargeInt;

std::function<void(Query&)> withFloat(std::string name, double value) {
    return [=](Query& q) { q.paramByName(name).setFloat(value); };
}
std::function<void(Query&)> withDate(std::string name, DateTime value) {
    return [=](Query& q) { q.paramByName(name).setDateTime(value); };
}

const std::vector<Column> kMainTableColumns = {{"id_integracao_recurso", F},
                                               {"id_integracao_api", F},
                                               {"nome_recurso", S},
                                               {"stored_procedure", S},
                                               {"forma_consumo", S},
                                               {"metodo", S},
                                               {"forma_consumo_descricao", S},
                                               {"metodo_descricao", S},
                                               {"frequencia", F},
                                               {"id_job", F},
                                               {"ponteiro_integracao", S},
                                               {"ultima_mensagem", M},
                                               {"resolve_automatico", F},
                                               {"carga_inicial", F},
                                               {"nome_api", S},
                                               {"url", S},
                                               {"usuario", S},
                                               {"senha", S},
                                               {"selecionado", I},
                                               {"last_date", D},
                                               {"next_date", D},
                                               {"broken", S},
                                               {"admin", F},
                                               {"gravar_log_subitem", F},
                                               {"data_ultimo_erro", D},
                                               {"ultimo_erro", S},
                                               {"executando_desde", D}};

const std::vector<Column> kApiSearchColumns = {{"Código", F}, {"API", S}};

const std::vector<Column> kInconsistencyColumns = {
    {"codigo_empresa", F}, {"data", D},           {"chave", F},    {"especie", S},
    {"documento", S},      {"descricao_erro", S}, {"descricao", S}};

// A small picture as the companies' logos are stored.
std::string pngImage() {
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    image.save(&buffer, "PNG");
    return bytes.toHex().toStdString();
}

}  // namespace

TEST_F(StatementTexts, HostParametersAreReadAndConsumed) {
    testkit::exec(host.get(),
                  "INSERT INTO kravo.kravo_session (name, c_value, n_value) VALUES "
                  "('*BDE*LANGUAGE', '2', 2), ('*BDE*SERVER NAME', 'erp', 1), ('OUTRO', 'x', 3)");
    EXPECT_EQ(ParametrosSessaoBDE(), "SERVER NAME=erp\nLANGUAGE=2\n");
    EXPECT_EQ(onHost("select string_agg(name, ',') from kravo.kravo_session"), "OUTRO");
}

TEST_F(StatementTexts, SessionSetUpAndUtilityRoutines) {
    useRolePassword();
    ASSERT_NO_THROW(DataModule_Library->Database1AfterConnect());
    EXPECT_EQ(EmpresaAtual(), Variant(1));  // the default company of the connection's parameters
    DataModule_Library->SetEmpresa(2);
    EXPECT_EQ(EmpresaAtual(), Variant(2));
    EXPECT_EQ(
        NomeEmpresa(2),
        QString::fromStdString(asOwner("SELECT razao_social FROM kravo_fis.empresa WHERE codigo_empresa = 2"))
            .toUpper()
            .toStdString());
    EXPECT_LT(std::abs(DataHoraServidor() -
                       DateTime::parseIso(onHost("select to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS')"))),
              2.0 / 86400);

    execAsOwner("UPDATE kravo_fis.empresa SET logotipo = decode('" + pngImage() +
                "', 'hex') WHERE codigo_empresa = 2");
    const std::unique_ptr<QImage> logo = LogotipoEmpresa();
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->size(), QSize(8, 4));

    // The resource editor's look-up of an API's name, limited to the APIs the user administers.
    EXPECT_EQ(
        BuscaCampo("KRAVO_MAT.INTEGRACAO_API", "NOME", "ID_INTEGRACAO_API", CondicaoApisAdministradas, 3)
            .toString(),
        asOwner("SELECT nome FROM kravo_mat.integracao_api WHERE id_integracao_api = 3"));
    const RestricoesUsuario restrictions = LeRestricoesUsuario();
    EXPECT_FALSE(restrictions.NO_Insert || restrictions.NO_Update || restrictions.NO_Delete);
}

TEST_F(StatementTexts, ErrorDialogAndInconsistencyReport) {
    const std::string error = "permission denied for table integracao_recurso";
    const std::string translation = asOwner("SELECT pkg_erro.mensagem_erro('" + error + "')");
    ASSERT_NE(translation, error) << "the server translates this text";
    std::string shown;
    script.onModal = [&](Form& window) {
        shown = F_Erro->Memo1->toPlainText().toStdString();
        window.setModalResult(ModalResult::Ok);
    };
    F_Erro->Translate(std::runtime_error(error));
    EXPECT_EQ(shown, translation);

    // A refused accounting posting: grava_inconsistencia records the company's inconsistencies, the
    // report's query shows them, zera_inconsistencia and the delete clear them.
    DataModule_Library->SetEmpresa(1);
    script.onModal = [&](Form& window) {
        ASSERT_EQ(&window, F_ProcessarContabilizacaoInconsistencia);
        checkQuery(F_ProcessarContabilizacaoInconsistencia->Q_Inconsistencia, kInconsistencyColumns, 1);
        window.setModalResult(ModalResult::Ok);
    };
    F_Erro->Translate(std::runtime_error("ORA-20500: CTB_ONLINE - Contabilização online recusada"));
    EXPECT_EQ(script.modalWindows.back(), "F_ProcessarContabilizacaoInconsistencia");
    EXPECT_EQ(onHost("select count(*) from kravo_fis.inconsistencia_contabilizacao"), "0");
    auto& report = Application::instance().createForm<TF_ProcessarContabilizacaoInconsistencia>();
    ReleaseOnExit release(report);
    checkQuery(report.Q_Inconsistencia, kInconsistencyColumns, 0);
}

TEST_F(StatementTexts, BaseWindowsAndSearchDialogs) {
    TF_ConsoleIntegracao& console = openConsole();
    checkQuery(console.Q_Criterio_Filtro2,
               {{"conector", S}, {"campo", S}, {"operador", S}, {"valor1", S}, {"valor2", S}}, 0);
    for (UpdateKind kind : {UpdateKind::Modify, UpdateKind::Insert, UpdateKind::Delete})
        EXPECT_NO_THROW(ownQuery(console.Upd_Criterio.sql(kind).lines()).execSql());

    // The resource editor's API search in TF_PesquisaGlobal2: all of them, those the user's word
    // starts, then sorted by a title click.
    std::vector<std::string> apis;
    script.onModal = [&](Form& window) {
        TF_PesquisaGlobal2& search = *F_PesquisaGlobal2;
        ASSERT_EQ(&window, &search);
        ASSERT_TRUE(search.Query.active());
        EXPECT_EQ(search.Query.recordCount(), 4);
        search.Word_Search->setText("quillory");
        search.B_PesquisaClick();
        for (platform::ui::GridColumn& column : search.DBGrid1->columns())
            if (column.fieldName == "API")
                search.DBGrid1TitleClick(column);
        checkQuery(search.Query, kApiSearchColumns, 2);
        apis = columnValues(search.Query, 1);
        window.setModalResult(ModalResult::Cancel);
    };
    EXPECT_TRUE(F_PesquisaGlobal2->Open(SQLPesquisaApi, 1, 2, 2, pgWordSearch).isNull());
    EXPECT_TRUE(std::is_sorted(apis.begin(), apis.end()));

    F_PesquisaGlobal5Report->parametrosPesquisa.Sql = SQLPesquisaApi;
    F_PesquisaGlobal5Report->MontaSqlBase();
    checkQuery(F_PesquisaGlobal5Report->Query, kApiSearchColumns, 4);
    F_PesquisaGlobal5Report->Query.close();
    F_PesquisaGlobal5Report->LimpaParametros();
}

TEST_F(StatementTexts, ResourceList) {
    TF_ConsoleIntegracao& console = openConsole();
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
    run({{"Q_Filtro", &console.Q_Filtro, {}, {{"id_integracao_api", F}, {"nome", S}}, 5},
         {"log entries before a delete", &ownQuery({ConsultaLogsRecurso("5")}), {}, {{"?column?", I}}}});
    EXPECT_TRUE(console.VerificaUsuarioAdmin());
}

TEST_F(StatementTexts, JobHistory) {
    auto& history = Application::instance().createForm<JobHistoryWindow>();
    ReleaseOnExit release(history);
    run({{"Q_Execucoes",
          &history.Q_Execucoes,
          [](Query& q) { q.paramByName("ID_JOB").setInteger(2); },
          {{"inicio", D}, {"fim", D}, {"resultado", S}, {"erro", S}, {"sob_demanda", FieldKind::Boolean}},
          30}});
}

TEST_F(StatementTexts, ResourceListUpdateStatements) {
    const platform::db::UpdateSql& updates = openConsole().UPD_MainTable;
    auto newValues = [](Query& q) {
        q.paramByName("ID_INTEGRACAO_RECURSO").setNull(ParamType::Float);
        q.paramByName("ID_INTEGRACAO_API").setFloat(3);
        q.paramByName("NOME_RECURSO").setString("Novo recurso");
        q.paramByName("STORED_PROCEDURE").setString("KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES");
        q.paramByName("FORMA_CONSUMO").setString("P");
        q.paramByName("METODO").setString("D");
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
    const std::string newId = asOwner(
        "SELECT id_integracao_recurso FROM kravo_mat.integracao_recurso WHERE nome_recurso = 'Novo recurso'");
    ASSERT_EQ(newId, "10") << "the database assigns the next id";

    Query& modify = ownQuery(updates.sql(UpdateKind::Modify).lines());
    newValues(modify);
    modify.paramByName("ID_INTEGRACAO_RECURSO").setFloat(10);
    modify.paramByName("NOME_RECURSO").setString("Recurso alterado");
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
    const std::vector<Column> qLog = {{"id_integracao_log", F},
                                      {"id_integracao_recurso", F},
                                      {"timestamp_log", D},
                                      {"identificador", S},
                                      {"chave", S},
                                      {"situacao", S},
                                      {"json_envio", S},
                                      {"json_retorno", S},
                                      {"mensagem_retorno", S},
                                      {"selecionado", I},
                                      {"resolve_integracao", F},
                                      {"id_resolve_integracao", F},
                                      {"stored_procedure", S},
                                      {"informacoes", S},
                                      {"nome_recurso", S},
                                      {"nome", S},
                                      {"gravar_log_subitem", F},
                                      {"data_criacao_log", D},
                                      {"codigo_empresa", F}};
    const std::vector<Column> qLogItem = {{"selecionado", I},        {"id_integracao_log_item", F},
                                          {"id_integracao_log", F},  {"chave", S},
                                          {"situacao", S},           {"arquivo_envio", M},
                                          {"arquivo_retorno", M},    {"mensagem_retorno", S},
                                          {"resolve_integracao", F}, {"stored_procedure", S}};
    // The viewer's filter, as its search binds it to both queries.
    auto filter = [](double resource, int error, int ok, double company) {
        return [=](Query& q) {
            q.paramByName("id_integracao_recurso").setFloat(resource);
            q.paramByName("data_ini").setDateTime(today() - 60);
            q.paramByName("data_fim").setDateTime(today() + 1);
            q.paramByName("erro").setInteger(error);
            q.paramByName("ok").setInteger(ok);
            q.paramByName("codigo_empresa").setFloat(company);
        };
    };
    auto& json = Application::instance().createForm<TF_ConsoleIntegracaoDetalheLogJson>();
    ReleaseOnExit releaseJson(json);
    // The demo's failures of the plant API settled by later entries: each settling entry is tied.
    const int settlingEntries =
        std::stoi(asOwner("SELECT count(DISTINCT id_resolve_integracao) FROM kravo_mat.integracao_log WHERE "
                          "id_integracao_recurso = 1"));
    const std::string settled = asOwner(
        "SELECT min(id_integracao_log) FROM kravo_mat.integracao_log WHERE id_integracao_recurso = 1 "
        "AND id_resolve_integracao IS NOT NULL");
    const std::string settling = asOwner(
        "SELECT id_resolve_integracao FROM kravo_mat.integracao_log WHERE id_integracao_log = " + settled);
    run({{"Q_Vinculos",
          &log.Q_Vinculos,
          filter(1, 0, 0, 0),
          {{"id_integracao_log", F}, {"resolvidos", L}, {"tentativas", L}, {"ultima_tentativa", D}},
          settlingEntries},
         {"Q_Vinculados: the settling entry and the entry itself as its only try",
          &log.Q_Vinculados,
          [&](Query& q) {
              q.paramByName("id_integracao_recurso").setFloat(1);
              q.paramByName("id_integracao_log").setFloat(std::stod(settled));
              q.paramByName("id_resolve_integracao").setFloat(std::stod(settling));
          },
          {{"tipo", I},
           {"id_integracao_log", F},
           {"data_criacao_log", D},
           {"situacao", S},
           {"codigo_empresa", F},
           {"mensagem_retorno", S}},
          2}});
    run({{"Q_Log, every situation", &log.Q_Log, filter(4, 0, 0, 0), qLog, 21},
         {"Q_Log, errors of company 1", &log.Q_Log, filter(4, 1, 0, 1), qLog, 6},
         {"Q_Log, OK", &log.Q_Log, filter(4, 0, 1, 0), qLog, 15},
         {"Q_Log_Item", &log.Q_Log_Item, filter(6, 0, 0, 0), qLogItem, 2},
         {"Q_Log_Item, errors", &log.Q_Log_Item, filter(6, 1, 0, 0), qLogItem, 0},
         {"Q_Datas",
          &log.Q_Datas,
          {},
          {{"HOJE", D},
           {"HOJE_DATETIME_INICIAL", D},
           {"HOJE_DATETIME_FINAL", D},
           {"ONTEM", D},
           {"ESTA_SEMANA_INICIAL", D},
           {"ESTA_SEMANA_FINAL", D},
           {"SEMANA_PASSADA_INICIAL", D},
           {"SEMANA_PASSADA_FINAL", D},
           {"ESTE_MES_INICIAL", D},
           {"ESTE_MES_FINAL", D},
           {"MES_PASSADO_INICIAL", D},
           {"MES_PASSADO_FINAL", D},
           {"HORARIO_INICIAL", S},
           {"HORARIO_FINAL", S}},
          1},
         {"Q_Empresa",
          &log.Q_Empresa,
          [](Query& q) { q.paramByName("id_integracao_recurso").setInteger(4); },
          {{"codigo_empresa", F}, {"razao_social", S}},
          3},
         {"JSON window",
          &json.Q_Log,
          [](Query& q) { q.paramByName("id_integracao_log").setInteger(1); },
          {{"json_envio", M}},
          1}});
}

TEST_F(StatementTexts, ApiClientCatalogueAndProductionLines) {
    // Reading the API's address and credentials is part of making the client.
    tQuilloryApi client(DataModule_Library->Database1);
    TDMQuilloryAPI& dm = *DMQuilloryAPI;
    run({{"SQLBuscaRecurso",
          &ownQuery({kSQLBuscaRecurso}),
          [](Query& q) { q.paramByName("NOME_RECURSO").setString("EscalaAbate"); },
          {{"id_integracao_recurso", F},
           {"id_integracao_api", F},
           {"nome_recurso", S},
           {"stored_procedure", S}},
          1},
         {"API registered", &ownQuery(kLinhasApiCadastrada), {}, {{"id_integracao_api", F}}, 1},
         {"Q_LinhaProducao",
          &dm.Q_LinhaProducao,
          withDate("data_abate", today()),
          {{"utiliza_integ_api_quillory", F}, {"modo_operacao_integracao", F}, {"id_linha_producao", F}},
          1},
         {"Q_LinhaProducaoOrdemCompra",
          &dm.Q_LinhaProducaoOrdemCompra,
          withFloat("id_ordem_compra_gado", 1001),
          {{"utiliza_integ_api_quillory", F},
           {"modo_operacao_integracao", F},
           {"id_linha_producao", F},
           {"id_ordem_compra_integracao", F}},
          1},
         {"Q_QuilloryApi_Contingencia",
          &dm.Q_QuilloryApi_Contingencia,
          [](Query& q) { q.paramByName("id_linha_producao").setInteger(2); },
          {{"id_quilloryapi_contingencia", F}},
          1},
         {"q_log_integracao",
          &dm.q_log_integracao,
          withFloat("id_integracao_log", 2),
          {{"identificador", S}, {"nomeapi", S}, {"chave", S}, {"id_quilloryapi_contingencia", F}},
          1}});

    console::VinculaRegistroLog(dm.Q_InsereLog,
                                {4, "texto do teste", "1001", "Executada", "{}", "{}", "OK", 0});
    ASSERT_NO_THROW(dm.Q_InsereLog.execSql());
    EXPECT_EQ(asOwner("SELECT id_integracao_recurso || ' ' || nvl(chave_caracter, chave) FROM "
                      "kravo_mat.integracao_log WHERE identificador = 'texto do teste'"),
              "4 1001");
}

TEST_F(StatementTexts, PlantPayloadQueries) {
    TDMQuilloryAPI dm;
    const auto order = withFloat("id_ordem_compra_gado", 1001);
    const auto lot = withFloat("id_lote_abate", 4001);
    const auto date = withDate("data_abate", today());
    run({{"Q_recebimento_cnpj", &dm.Q_recebimento_cnpj, order, {{"cnpj", S}}, 1},
         {"q_recebimento_gado",
          &dm.q_recebimento_gado,
          order,
          {{"id_recebimento_gado", F},
           {"data_emissao", D},
           {"conferente", S},
           {"id_propriedade_rural", F},
           {"id_ordem_compra_gado", F},
           {"id_entidade_proprietario", F},
           {"observacao", S},
           {"id_pesagem_gado", F},
           {"meio_transporte", S},
           {"pecuarista_principal", S},
           {"km_recebimento", F},
           {"km_negociado", F},
           {"data_embarque", D},
           {"data_chegada", D},
           {"placa_caminhao", S},
           {"valor_frete", F},
           {"km_negociado_terra", F},
           {"tempo_viagem", F},
           {"cabecas_negociada", F},
           {"uf_placa", S},
           {"usuario_fechamento", S},
           {"data_fechamento", D},
           {"id_ordem_compra_integracao", F},
           {"data_abate", D}},
          1},
         {"q_recebimento_gado_item",
          &dm.q_recebimento_gado_item,
          order,
          {{"id_item_recebimento_gado", F},
           {"id_especie_gado", F},
           {"id_recebimento_gado", F},
           {"quantidade", F},
           {"id_raca", F}},
          2},
         {"q_recebimento_curral",
          &dm.q_recebimento_curral,
          order,
          {{"id_lote_abate_curral", F},
           {"id_lote_abate", F},
           {"quantidade", F},
           {"numero_curral", S},
           {"observacao", S},
           {"id_item_recebimento_gado", F},
           {"situacao", S},
           {"quantidade_morto", F},
           {"quantidade_rejeitado", F},
           {"rastreado", S},
           {"quantidade_emergencia", F}},
          2},
         {"q_recebimento_balancao",
          &dm.q_recebimento_balancao,
          order,
          {{"id_pesagem_gado", F},
           {"data_pesagem", D},
           {"placa_caminhao", S},
           {"peso_bruto", F},
           {"peso_tara", F},
           {"peso_liquido", F},
           {"operador", S},
           {"observacao", S}},
          1},
         {"q_recebimento_nota_produtor",
          &dm.q_recebimento_nota_produtor,
          order,
          {{"id_nota_fiscal_produtor", F},
           {"id_ordem_compra_gado", F},
           {"numero_nota", F},
           {"serie", S},
           {"data_emissao", D},
           {"cpf_cnpj_produtor", S},
           {"nome_produtor", S},
           {"inscricao_estadual", S},
           {"valor_total", F},
           {"chave_acesso", S}},
          1},
         {"q_recebimento_nota_produtor_item",
          &dm.q_recebimento_nota_produtor_item,
          order,
          {{"id_item_nota_fiscal_produtor", F},
           {"id_nota_fiscal_produtor", F},
           {"id_especie_gado", F},
           {"descricao", S},
           {"quantidade", F},
           {"peso", F},
           {"valor_unitario", F},
           {"valor_total", F}},
          2},
         {"Q_OrdemCompraGado", &dm.Q_OrdemCompraGado, order, {{"id_ordem_compra_integracao", F}}, 1},
         {"q_lote_abate",
          &dm.q_lote_abate,
          date,
          {{"id_ordem_compra_integracao", F},
           {"id_lote_abate", F},
           {"data", D},
           {"sequencia", F},
           {"numero_lote", S},
           {"id_ordem_compra_gado", F},
           {"integral", S},
           {"situacao_lote", S},
           {"rastreado", S},
           {"habilitado_ue", S},
           {"qtde_graxa_boi", F},
           {"qtde_graxa_vaca", F},
           {"data_fechamento", D},
           {"usuario_fechamento", S}},
          2},
         {"q_lote_abate_curral",
          &dm.q_lote_abate_curral,
          date,
          {{"id_lote_abate_curral", F},
           {"id_lote_abate", F},
           {"id_item_recebimento_gado", F},
           {"numero_curral", S},
           {"quantidade", F},
           {"quantidade_morto", F},
           {"quantidade_rejeitado", F},
           {"quantidade_emergencia", F},
           {"situacao", S}},
          3},
         {"q_lote_abate_cnpj", &dm.q_lote_abate_cnpj, lot, {{"cnpj", S}}, 1},
         {"q_carcaca_pesagem_lote",
          &dm.q_carcaca_pesagem_lote,
          lot,
          {{"id_ordem_compra_integracao", F},
           {"id_lote_abate", F},
           {"data_encerramento", D},
           {"usuario_encerramento", S}},
          1},
         {"q_carcaca_pesagem",
          &dm.q_carcaca_pesagem,
          lot,
          {{"id_carcaca_pesagem", F},
           {"id_classificacao_pesagem", F},
           {"carcaca1", F},
           {"carcaca2", F},
           {"peso1", F},
           {"peso2", F},
           {"id_qualidade_carcaca", F},
           {"id_tipificacao_gado", F},
           {"id_lote_abate", F},
           {"id_especie_gado", F},
           {"id_tipificacao_carcaca", F},
           {"id_endereco_almoxarifado", F},
           {"origem", S},
           {"modificado", S},
           {"tara", F},
           {"id_ocorrencia_abate", F},
           {"nome_terminal", S}},
          12}});
}
