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
#include "tests/testkit/DatabaseTest.h"

using namespace platform::db;
using platform::ui::Application;
using platform::ui::Form;
using platform::ui::ModalResult;
using platform::ui::ReleaseOnExit;

namespace {

struct Column {
    std::string nome;
    FieldKind tipo;
};

constexpr int kAlgumRegistro = -1;

// A query of the module, the parameters the test gives it, and what it must return.
struct Caso {
    std::string nome;
    Query* consulta;
    std::function<void(Query&)> parametros;
    std::vector<Column> colunas;
    int registros = kAlgumRegistro;
};

DateTime hoje() {
    return DateTime::now().date();
}

// Opens the query as it stands and checks its columns, their kinds and its number of rows.
void confere(Query& q, const std::vector<Column>& colunas, int registros = kAlgumRegistro) {
    try {
        q.close();
        q.open();
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
        return;
    }
    ASSERT_EQ(q.fieldCount(), static_cast<int>(colunas.size()));
    for (size_t i = 0; i < colunas.size(); ++i) {
        const Field& campo = q.field(static_cast<int>(i));
        EXPECT_TRUE(platform::equalsIgnoreCase(campo.fieldName(), colunas[i].nome))
            << "column " << i << " is " << campo.fieldName();
        EXPECT_EQ(fieldKindName(campo.kind()), fieldKindName(colunas[i].tipo)) << colunas[i].nome;
    }
    if (registros == kAlgumRegistro)
        EXPECT_GT(q.recordCount(), 0);
    else
        EXPECT_EQ(q.recordCount(), registros);
}

void run(const std::vector<Caso>& casos) {
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        if (caso.parametros)
            caso.parametros(*caso.consulta);
        confere(*caso.consulta, caso.colunas, caso.registros);
    }
}

// The module in this test process, synchronised with a fresh copy of the demo plant's database as a
// user who administers every API; message boxes and modal windows are scripted.
class StatementTexts : public testkit::DatabaseTest {
  protected:
    StatementTexts() : DatabaseTest("kravo_admin") {
        DBSync(0, host.get(), 0);
        Application::instance().setExceptionHook(
            [this](const std::exception& e) { errors.push_back(e.what()); });
    }
    ~StatementTexts() override {
        if (F_ConsoleIntegracao)
            Application::instance().destroyForm(F_ConsoleIntegracao);
        Application::instance().setExceptionHook(nullptr);
        unsetenv("KRAVO_INTEGRACAO_SETTINGS");
        DataModule_Library->Database1.close();
        EXPECT_TRUE(errors.empty()) << errors.front();
    }

    TF_ConsoleIntegracao& abreConsole() {
        Ex_F_ConsoleIntegracao(0, 0);
        return *F_ConsoleIntegracao;
    }
    // A statement that a routine of the module builds and sends, on a query of the test's own.
    Query& consulta(const std::vector<std::string>& linhas) {
        consultas.push_back(std::make_unique<Query>());
        consultas.back()->sql().assign(linhas);
        return *consultas.back();
    }
    // The module's settings file with the role password of the test database.
    void usaSenhaDaRole() {
        const std::filesystem::path arquivo =
            std::filesystem::path(pasta.path().toStdString()) / "kravo.conf";
        std::ofstream(arquivo) << "ROLE PASSWORD=" << testkit::kRolePassword << "\n";
        std::filesystem::permissions(arquivo,
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::replace);
        setenv("KRAVO_INTEGRACAO_SETTINGS", arquivo.c_str(), 1);
    }

    platform::ui::DialogScript script;
    std::vector<std::string> errors;
    std::vector<std::unique_ptr<Query>> consultas;
    QTemporaryDir pasta;
};

constexpr FieldKind S = FieldKind::String, F = FieldKind::Float, D = FieldKind::DateTime, M = FieldKind::Memo,
                    I = FieldKind::Integer, L = FieldKind::LargeInt;

std::function<void(Query&)> comFloat(std::string nome, double valor) {
    return [=](Query& q) { q.paramByName(nome).setFloat(valor); };
}
std::function<void(Query&)> comData(std::string nome, DateTime valor) {
    return [=](Query& q) { q.paramByName(nome).setDateTime(valor); };
}

const std::vector<Column> kMainTableColunas = {{"id_integracao_recurso", F},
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

const std::vector<Column> kPesquisaApiColunas = {{"Código", F}, {"API", S}};

const std::vector<Column> kInconsistenciaColunas = {
    {"codigo_empresa", F}, {"data", D},           {"chave", F},    {"especie", S},
    {"documento", S},      {"descricao_erro", S}, {"descricao", S}};

// A small picture as the companies' logos are stored.
std::string imagemPng() {
    QImage imagem(8, 4, QImage::Format_RGB32);
    imagem.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    imagem.save(&buffer, "PNG");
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
    usaSenhaDaRole();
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

    execAsOwner("UPDATE kravo_fis.empresa SET logotipo = decode('" + imagemPng() +
                "', 'hex') WHERE codigo_empresa = 2");
    const std::unique_ptr<QImage> logotipo = LogotipoEmpresa();
    ASSERT_NE(logotipo, nullptr);
    EXPECT_EQ(logotipo->size(), QSize(8, 4));

    // The resource editor's look-up of an API's name, limited to the APIs the user administers.
    EXPECT_EQ(
        BuscaCampo("KRAVO_MAT.INTEGRACAO_API", "NOME", "ID_INTEGRACAO_API", kAdministeredApisCondition, 3)
            .toString(),
        asOwner("SELECT nome FROM kravo_mat.integracao_api WHERE id_integracao_api = 3"));
    const UserRestrictions restricoes = readUserRestrictions();
    EXPECT_FALSE(restricoes.NO_Insert || restricoes.NO_Update || restricoes.NO_Delete);
}

TEST_F(StatementTexts, ErrorDialogAndInconsistencyReport) {
    const std::string erro = "permission denied for table integracao_recurso";
    const std::string traducao = asOwner("SELECT pkg_erro.mensagem_erro('" + erro + "')");
    ASSERT_NE(traducao, erro) << "the server translates this text";
    std::string mostrada;
    script.onModal = [&](Form& janela) {
        mostrada = F_Erro->Memo1->toPlainText().toStdString();
        janela.setModalResult(ModalResult::Ok);
    };
    F_Erro->Translate(std::runtime_error(erro));
    EXPECT_EQ(mostrada, traducao);

    // A refused accounting posting: grava_inconsistencia records the company's inconsistencies, the
    // report's query shows them, zera_inconsistencia and the delete clear them.
    DataModule_Library->SetEmpresa(1);
    script.onModal = [&](Form& janela) {
        ASSERT_EQ(&janela, F_ProcessarContabilizacaoInconsistencia);
        confere(F_ProcessarContabilizacaoInconsistencia->Q_Inconsistencia, kInconsistenciaColunas, 1);
        janela.setModalResult(ModalResult::Ok);
    };
    F_Erro->Translate(std::runtime_error("ORA-20500: CTB_ONLINE - Contabilização online recusada"));
    EXPECT_EQ(script.modalWindows.back(), "F_ProcessarContabilizacaoInconsistencia");
    EXPECT_EQ(onHost("select count(*) from kravo_fis.inconsistencia_contabilizacao"), "0");
    auto& relatorio = Application::instance().createForm<TF_ProcessarContabilizacaoInconsistencia>();
    ReleaseOnExit libera(relatorio);
    confere(relatorio.Q_Inconsistencia, kInconsistenciaColunas, 0);
}

TEST_F(StatementTexts, BaseWindowsAndSearchDialogs) {
    TF_ConsoleIntegracao& console = abreConsole();
    confere(console.Q_Criterio_Filtro2,
            {{"conector", S}, {"campo", S}, {"operador", S}, {"valor1", S}, {"valor2", S}}, 0);
    for (UpdateKind tipo : {UpdateKind::Modify, UpdateKind::Insert, UpdateKind::Delete})
        EXPECT_NO_THROW(consulta(console.Upd_Criterio.sql(tipo).lines()).execSql());

    // The resource editor's API search in TF_PesquisaGlobal2: all of them, those the user's word
    // starts, then sorted by a title click.
    std::vector<std::string> apis;
    script.onModal = [&](Form& janela) {
        TF_PesquisaGlobal2& pesquisa = *F_PesquisaGlobal2;
        ASSERT_EQ(&janela, &pesquisa);
        ASSERT_TRUE(pesquisa.Query.active());
        EXPECT_EQ(pesquisa.Query.recordCount(), 4);
        pesquisa.Word_Search->setText("quillory");
        pesquisa.B_PesquisaClick();
        for (platform::ui::GridColumn& coluna : pesquisa.DBGrid1->columns())
            if (coluna.fieldName == "API")
                pesquisa.DBGrid1TitleClick(coluna);
        confere(pesquisa.Query, kPesquisaApiColunas, 2);
        for (int linha = 0; linha < pesquisa.Query.recordCount(); ++linha)
            apis.push_back(pesquisa.Query.rowValue(linha, 1).toString());
        janela.setModalResult(ModalResult::Cancel);
    };
    EXPECT_TRUE(F_PesquisaGlobal2->Open(kApiSearchSql, 1, 2, 2, pgWordSearch).isNull());
    EXPECT_TRUE(std::is_sorted(apis.begin(), apis.end()));

    F_PesquisaGlobal5Report->parametrosPesquisa.Sql = kApiSearchSql;
    F_PesquisaGlobal5Report->MontaSqlBase();
    confere(F_PesquisaGlobal5Report->Query, kPesquisaApiColunas, 4);
    F_PesquisaGlobal5Report->Query.close();
    F_PesquisaGlobal5Report->LimpaParametros();
}

TEST_F(StatementTexts, ResourceList) {
    TF_ConsoleIntegracao& console = abreConsole();
    console.cxApi->setEditValue(1);
    {
        SCOPED_TRACE("MainTable limited to one API");
        confere(console.MainTable, kMainTableColunas, 3);
    }
    console.cxApi->setEditValue(0);
    {
        SCOPED_TRACE("MainTable for every API");
        confere(console.MainTable, kMainTableColunas, 9);
    }
    run({{"Q_Filtro", &console.Q_Filtro, {}, {{"id_integracao_api", F}, {"nome", S}}, 5},
         {"log entries before a delete", &consulta({resourceLogsQuery("5")}), {}, {{"?column?", I}}}});
    EXPECT_TRUE(console.VerificaUsuarioAdmin());
}

TEST_F(StatementTexts, JobHistory) {
    auto& historico = Application::instance().createForm<JobHistoryWindow>();
    ReleaseOnExit release(historico);
    run({{"Q_Execucoes",
          &historico.Q_Execucoes,
          [](Query& q) { q.paramByName("ID_JOB").setInteger(2); },
          {{"inicio", D}, {"fim", D}, {"resultado", S}, {"erro", S}, {"sob_demanda", FieldKind::Boolean}},
          30}});
}

TEST_F(StatementTexts, ResourceListUpdateStatements) {
    const platform::db::UpdateSql& gravacao = abreConsole().UPD_MainTable;
    auto valoresNovos = [](Query& q) {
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
    Query& insercao = consulta(gravacao.sql(UpdateKind::Insert).lines());
    valoresNovos(insercao);
    ASSERT_NO_THROW(insercao.execSql());
    const std::string novo = asOwner(
        "SELECT id_integracao_recurso FROM kravo_mat.integracao_recurso WHERE nome_recurso = 'Novo recurso'");
    ASSERT_EQ(novo, "10") << "the database assigns the next id";

    Query& alteracao = consulta(gravacao.sql(UpdateKind::Modify).lines());
    valoresNovos(alteracao);
    alteracao.paramByName("ID_INTEGRACAO_RECURSO").setFloat(10);
    alteracao.paramByName("NOME_RECURSO").setString("Recurso alterado");
    alteracao.paramByName("OLD_ID_INTEGRACAO_RECURSO").setFloat(10);
    ASSERT_NO_THROW(alteracao.execSql());
    EXPECT_EQ(
        asOwner("SELECT nome_recurso FROM kravo_mat.integracao_recurso WHERE id_integracao_recurso = 10"),
        "Recurso alterado");

    Query& exclusao = consulta(gravacao.sql(UpdateKind::Delete).lines());
    exclusao.paramByName("OLD_ID_INTEGRACAO_RECURSO").setFloat(10);
    ASSERT_NO_THROW(exclusao.execSql());
    EXPECT_EQ(asOwner("SELECT count(*) FROM kravo_mat.integracao_recurso WHERE id_integracao_recurso = 10"),
              "0");
}

TEST_F(StatementTexts, LogViewer) {
    auto& log = Application::instance().createForm<TF_ConsoleIntegracaoDetalheLog>();
    ReleaseOnExit liberaLog(log);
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
    auto filtro = [](double recurso, int erro, int ok, double empresa) {
        return [=](Query& q) {
            q.paramByName("id_integracao_recurso").setFloat(recurso);
            q.paramByName("data_ini").setDateTime(hoje() - 60);
            q.paramByName("data_fim").setDateTime(hoje() + 1);
            q.paramByName("erro").setInteger(erro);
            q.paramByName("ok").setInteger(ok);
            q.paramByName("codigo_empresa").setFloat(empresa);
        };
    };
    auto& json = Application::instance().createForm<TF_ConsoleIntegracaoDetalheLogJson>();
    ReleaseOnExit liberaJson(json);
    // The demo's failures of the plant API settled by later entries: each settling entry is tied.
    const int resolvedores =
        std::stoi(asOwner("SELECT count(DISTINCT id_resolve_integracao) FROM kravo_mat.integracao_log WHERE "
                          "id_integracao_recurso = 1"));
    const std::string resolvida = asOwner(
        "SELECT min(id_integracao_log) FROM kravo_mat.integracao_log WHERE id_integracao_recurso = 1 "
        "AND id_resolve_integracao IS NOT NULL");
    const std::string resolvedor = asOwner(
        "SELECT id_resolve_integracao FROM kravo_mat.integracao_log WHERE id_integracao_log = " + resolvida);
    run({{"Q_Vinculos",
          &log.Q_Vinculos,
          filtro(1, 0, 0, 0),
          {{"id_integracao_log", F}, {"resolvidos", L}, {"tentativas", L}, {"ultima_tentativa", D}},
          resolvedores},
         {"Q_Vinculados: the settling entry and the entry itself as its only try",
          &log.Q_Vinculados,
          [&](Query& q) {
              q.paramByName("id_integracao_recurso").setFloat(1);
              q.paramByName("id_integracao_log").setFloat(std::stod(resolvida));
              q.paramByName("id_resolve_integracao").setFloat(std::stod(resolvedor));
          },
          {{"tipo", I},
           {"id_integracao_log", F},
           {"data_criacao_log", D},
           {"situacao", S},
           {"codigo_empresa", F},
           {"mensagem_retorno", S}},
          2}});
    run({{"Q_Log, every situation", &log.Q_Log, filtro(4, 0, 0, 0), qLog, 21},
         {"Q_Log, errors of company 1", &log.Q_Log, filtro(4, 1, 0, 1), qLog, 6},
         {"Q_Log, OK", &log.Q_Log, filtro(4, 0, 1, 0), qLog, 15},
         {"Q_Log_Item", &log.Q_Log_Item, filtro(6, 0, 0, 0), qLogItem, 2},
         {"Q_Log_Item, errors", &log.Q_Log_Item, filtro(6, 1, 0, 0), qLogItem, 0},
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
    tQuilloryApi cliente(DataModule_Library->Database1);
    TDMQuilloryAPI& dm = *DMQuilloryAPI;
    run({{"SQLBuscaRecurso",
          &consulta({kResourceLookupSql}),
          [](Query& q) { q.paramByName("NOME_RECURSO").setString("EscalaAbate"); },
          {{"id_integracao_recurso", F},
           {"id_integracao_api", F},
           {"nome_recurso", S},
           {"stored_procedure", S}},
          1},
         {"API registered", &consulta(kRegisteredApiLines), {}, {{"id_integracao_api", F}}, 1},
         {"Q_LinhaProducao",
          &dm.Q_LinhaProducao,
          comData("data_abate", hoje()),
          {{"utiliza_integ_api_quillory", F}, {"modo_operacao_integracao", F}, {"id_linha_producao", F}},
          1},
         {"Q_LinhaProducaoOrdemCompra",
          &dm.Q_LinhaProducaoOrdemCompra,
          comFloat("id_ordem_compra_gado", 1001),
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
          comFloat("id_integracao_log", 2),
          {{"identificador", S}, {"nomeapi", S}, {"chave", S}, {"id_quilloryapi_contingencia", F}},
          1}});

    catalogue::bindLogRecord(dm.Q_InsereLog, {4, "texto do teste", "1001", "Executada", "{}", "{}", "OK", 0});
    ASSERT_NO_THROW(dm.Q_InsereLog.execSql());
    EXPECT_EQ(asOwner("SELECT id_integracao_recurso || ' ' || nvl(chave_caracter, chave) FROM "
                      "kravo_mat.integracao_log WHERE identificador = 'texto do teste'"),
              "4 1001");
}

TEST_F(StatementTexts, PlantPayloadQueries) {
    TDMQuilloryAPI dm;
    const auto ordem = comFloat("id_ordem_compra_gado", 1001);
    const auto lote = comFloat("id_lote_abate", 4001);
    const auto data = comData("data_abate", hoje());
    run({{"Q_recebimento_cnpj", &dm.Q_recebimento_cnpj, ordem, {{"cnpj", S}}, 1},
         {"q_recebimento_gado",
          &dm.q_recebimento_gado,
          ordem,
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
          ordem,
          {{"id_item_recebimento_gado", F},
           {"id_especie_gado", F},
           {"id_recebimento_gado", F},
           {"quantidade", F},
           {"id_raca", F}},
          2},
         {"q_recebimento_curral",
          &dm.q_recebimento_curral,
          ordem,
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
          ordem,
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
          ordem,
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
          ordem,
          {{"id_item_nota_fiscal_produtor", F},
           {"id_nota_fiscal_produtor", F},
           {"id_especie_gado", F},
           {"descricao", S},
           {"quantidade", F},
           {"peso", F},
           {"valor_unitario", F},
           {"valor_total", F}},
          2},
         {"Q_OrdemCompraGado", &dm.Q_OrdemCompraGado, ordem, {{"id_ordem_compra_integracao", F}}, 1},
         {"q_lote_abate",
          &dm.q_lote_abate,
          data,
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
          data,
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
         {"q_lote_abate_cnpj", &dm.q_lote_abate_cnpj, lote, {{"cnpj", S}}, 1},
         {"q_carcaca_pesagem_lote",
          &dm.q_carcaca_pesagem_lote,
          lote,
          {{"id_ordem_compra_integracao", F},
           {"id_lote_abate", F},
           {"data_encerramento", D},
           {"usuario_encerramento", S}},
          1},
         {"q_carcaca_pesagem",
          &dm.q_carcaca_pesagem,
          lote,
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
