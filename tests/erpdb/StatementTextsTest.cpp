// Every statement text the module sends, run through the translation against the reference
// database with its demo data: the columns, their kinds and the rows each one returns.
#include <functional>
#include <string>
#include <vector>

#include "platform/db/DateTime.h"
#include "tests/erpdb/ErpDbTest.h"

using namespace platform::db;

namespace {

struct Coluna {
    std::string nome;
    FieldKind tipo;
};

constexpr int kAlgumRegistro = -1;
constexpr int kComando = -2;  // run with execSql, no result

struct Caso {
    std::string nome;
    std::vector<std::string> sql;
    std::function<void(Query&)> parametros;
    std::vector<Coluna> colunas;
    int registros = kAlgumRegistro;
};

DateTime hoje() {
    return DateTime::now().date();
}

class StatementTexts : public ErpDbTest {
  protected:
    void run(const std::vector<Caso>& casos) {
        for (const Caso& caso : casos) {
            SCOPED_TRACE(caso.nome);
            Query q;
            for (const std::string& linha : caso.sql)
                q.sql().add(linha);
            if (caso.parametros)
                caso.parametros(q);
            if (caso.registros == kComando) {
                ASSERT_NO_THROW(q.execSql());
                continue;
            }
            try {
                q.open();
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
                continue;
            }
            ASSERT_EQ(q.fieldCount(), static_cast<int>(caso.colunas.size()));
            for (size_t i = 0; i < caso.colunas.size(); ++i) {
                EXPECT_TRUE(equalsIgnoreCase(q.field(static_cast<int>(i)).fieldName(), caso.colunas[i].nome))
                    << "column " << i << " is " << q.field(static_cast<int>(i)).fieldName();
                EXPECT_EQ(fieldKindName(q.field(static_cast<int>(i)).kind()),
                          fieldKindName(caso.colunas[i].tipo))
                    << caso.colunas[i].nome;
            }
            if (caso.registros == kAlgumRegistro)
                EXPECT_GT(q.recordCount(), 0);
            else
                EXPECT_EQ(q.recordCount(), caso.registros);
        }
    }
};

constexpr FieldKind S = FieldKind::String, F = FieldKind::Float, D = FieldKind::DateTime, M = FieldKind::Memo,
                    I = FieldKind::Integer, L = FieldKind::LargeInt, B = FieldKind::Blob;

std::function<void(Query&)> comFloat(std::string nome, double valor) {
    return [=](Query& q) { q.paramByName(nome).setFloat(valor); };
}
std::function<void(Query&)> comData(std::string nome, DateTime valor) {
    return [=](Query& q) { q.paramByName(nome).setDateTime(valor); };
}

const std::vector<std::string> kMainTable = {
    "select r.id_integracao_recurso,",
    "       r.id_integracao_api,",
    "       r.nome_recurso,",
    "       r.stored_procedure,",
    "       r.forma_consumo,",
    "       r.metodo,",
    "       decode(r.forma_consumo, 'P', 'Stored Procedure', 'R', 'API REST', 'S', 'SOAP', '-') "
    "forma_consumo_descricao,",
    "       decode(r.metodo, 'T', 'Intervalo de Tempo', 'D', 'Sob Demanda', '-') metodo_descricao,",
    "       r.frequencia,",
    "       r.id_job,",
    "       substr(r.ponteiro_integracao,1,19) ponteiro_integracao,",
    "       r.ultima_mensagem,",
    "       r.resolve_automatico,",
    "       r.carga_inicial,",
    "       a.nome nome_api,",
    "       decode(r.forma_consumo, 'R', a.Url||r.stored_procedure, a.Url) Url,",
    "       a.Usuario,",
    "       a.Senha,",
    "       0 Selecionado,",
    "       j.last_date,",
    "       j.next_date,",
    "       nvl(j.broken, 'N') broken,",
    "       u.admin,",
    "       r.gravar_log_subitem",
    "  from kravo_mat.integracao_recurso r,",
    "       kravo_mat.integracao_api a,",
    "       kravo_mat.integracao_usuario u,",
    "       dba_jobs j",
    " where j.job(+)            = r.id_job",
    "   and a.id_integracao_api = r.id_integracao_api",
    "   and u.id_integracao_api = r.id_integracao_api",
    "   and u.Username = user",
    "/*API(I)*/ AND U.ID_INTEGRACAO_API = :ID_INTEGRACAO_API /*API(F)*/",
    " order by r.id_integracao_api, r.id_integracao_recurso"};

const std::vector<Coluna> kMainTableColunas = {{"id_integracao_recurso", F},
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
                                               {"gravar_log_subitem", F}};

std::vector<std::string> semBlocoApi() {
    std::vector<std::string> sql = kMainTable;
    sql[32] = "/*API(R) AND U.ID_INTEGRACAO_API = ::ID_INTEGRACAO_API API(R)*/";
    return sql;
}

const std::string kPesquisaApi =
    " SELECT a.id_integracao_api \"Código\", a.nome \"API\"    FROM kravo_mat.integracao_api a,              "
    "   "
    "       kravo_mat.Integracao_Usuario u               where a.Id_Integracao_Api = u.Id_Integracao_api     "
    " "
    "and u.admin = 1    and u.Username = user";

}  // namespace

TEST_F(StatementTexts, HostParametersAreReadAndConsumed) {
    testkit::exec(host.get(),
                  "INSERT INTO kravo.kravo_session (name, c_value, n_value) VALUES "
                  "('*BDE*LANGUAGE', '2', 2), ('*BDE*SERVER NAME', 'erp', 1), ('OUTRO', 'x', 3)");
    run({{"ParametrosSessaoBDE: read",
          {"select * from kravo.kravo_session where name like '*BDE*%' order by n_value"},
          {},
          {{"name", S}, {"c_value", S}, {"n_value", F}},
          2},
         {"ParametrosSessaoBDE: delete",
          {"delete kravo.kravo_session where name like '*BDE*%'"},
          {},
          {},
          kComando},
         {"after the delete",
          {"select * from kravo.kravo_session"},
          {},
          {{"name", S}, {"c_value", S}, {"n_value", F}},
          1}});
}

TEST_F(StatementTexts, SessionSetUpAndUtilityRoutines) {
    run({{"SET ROLE", {"SET ROLE KRAVO_USER IDENTIFIED BY KRAVOTESTROLEPASSWORD00000001"}, {}, {}, kComando},
         {"SET_NLS_PARAMETERS", {"BEGIN KRAVO.SET_NLS_PARAMETERS; END;"}, {}, {}, kComando},
         {"SET_EMPRESA",
          {"BEGIN KRAVO.PKG_KRAVO.SET_EMPRESA(:empresa); END;"},
          comFloat("empresa", 1),
          {},
          kComando},
         {"DataHoraServidor", {"SELECT SYSDATE \"Data\" FROM DUAL"}, {}, {{"Data", D}}, 1},
         {"NomeEmpresa",
          {"select RAZAO_SOCIAL NOME from KRAVO_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"},
          comFloat("empresa", 2),
          {{"NOME", S}},
          1},
         {"EmpresaAtual", {"select KRAVO.PKG_KRAVO.Get_Empresa EMPRESA from dual"}, {}, {{"EMPRESA", F}}, 1},
         {"LogotipoEmpresa",
          {"SELECT LOGOTIPO FROM KRAVO_FIS.EMPRESA", " WHERE CODIGO_EMPRESA = KRAVO.PKG_KRAVO.GET_EMPRESA"},
          {},
          {{"LOGOTIPO", B}},
          1},
         {"BuscaCampo with the editor's condition",
          {"SELECT NOME FROM KRAVO_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = :1",
           "AND (ID_INTEGRACAO_API IN (SELECT U.ID_INTEGRACAO_API FROM KRAVO_MAT.INTEGRACAO_USUARIO U "
           "WHERE U.USERNAME = USER AND U.ADMIN = 1))"},
          [](Query& q) { q.paramByName("1").setString("3"); },
          {{"NOME", S}},
          1},
         {"user restrictions",
          {"SELECT NVL(kravo.pkg_kravo.get_NO_INSERT,0) NO_INSERT, NVL(kravo.pkg_kravo.get_NO_UPDATE,0) "
           "NO_UPDATE, "
           "NVL(kravo.pkg_kravo.get_NO_DELETE,0) NO_DELETE from DUAL"},
          {},
          {{"NO_INSERT", F}, {"NO_UPDATE", F}, {"NO_DELETE", F}},
          1}});
}

TEST_F(StatementTexts, ErrorDialogAndInconsistencyReport) {
    run({{"mensagem_erro",
          {"select kravo.pkg_erro.mensagem_erro(:1) mensagem from dual"},
          [](Query& q) { q.paramByName("1").setString("qualquer erro"); },
          {{"mensagem", S}},
          1},
         {"SET_EMPRESA",
          {"BEGIN KRAVO.PKG_KRAVO.SET_EMPRESA(:empresa); END;"},
          comFloat("empresa", 1),
          {},
          kComando},
         {"grava_inconsistencia",
          {"BEGIN  KRAVO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"},
          {},
          {},
          kComando},
         {"Q_Inconsistencia",
          {"select i.*,", "       substr(i.descricao_erro, 1, 250) descricao",
           "  from kravo_fis.inconsistencia_contabilizacao i", "order by i.data,", "         i.especie"},
          {},
          {{"codigo_empresa", F},
           {"data", D},
           {"chave", F},
           {"especie", S},
           {"documento", S},
           {"descricao_erro", S},
           {"descricao", S}},
          1},
         {"zera_inconsistencia",
          {"BEGIN  KRAVO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
           "KRAVO_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"},
          {},
          {},
          kComando},
         {"Q_Inconsistencia after zera",
          {"select i.*,", "       substr(i.descricao_erro, 1, 250) descricao",
           "  from kravo_fis.inconsistencia_contabilizacao i", "order by i.data,", "         i.especie"},
          {},
          {{"codigo_empresa", F},
           {"data", D},
           {"chave", F},
           {"especie", S},
           {"documento", S},
           {"descricao_erro", S},
           {"descricao", S}},
          0}});
}

TEST_F(StatementTexts, BaseWindowsAndSearchDialogs) {
    run({{"Q_Criterio_Filtro2",
          {"select  rpad(' ',2) conector, ", "           rpad(' ',30) campo,",
           "           rpad(' ',15) operador,", "           rpad(' ',40) valor1,",
           "           rpad(' ',40) valor2", "    from dual", "where 1 = 0"},
          {},
          {{"conector", S}, {"campo", S}, {"operador", S}, {"valor1", S}, {"valor2", S}},
          0},
         {"Upd_Criterio", {"/* inserido para permitir alterar */"}, {}, {}, kComando},
         {"TF_PesquisaGlobal2 frame with the API search, sorted",
          {"SELECT * FROM (", kPesquisaApi, ")", "/* Clausula WHERE */",
           "WHERE Upper(\"API\") LIKE 'QUILLORY%'", "/* Clausula ORDER BY */", "ORDER BY \"API\""},
          {},
          {{"Código", F}, {"API", S}},
          2},
         {"TF_PesquisaGlobal5Report frame",
          {"SELECT T.*  FROM (", kPesquisaApi, ") T ", "/* Clausula WHERE */", "/* Clausula ORDER BY */"},
          {},
          {{"Código", F}, {"API", S}},
          4}});
}

TEST_F(StatementTexts, ResourceList) {
    run({{"MainTable limited to one API", kMainTable, comFloat("ID_INTEGRACAO_API", 1), kMainTableColunas, 3},
         {"MainTable for every API", semBlocoApi(), {}, kMainTableColunas, 9},
         {"Q_Filtro",
          {"SELECT * FROM ", "(SELECT DISTINCT   ", "      A.ID_INTEGRACAO_API, A.NOME ",
           "FROM KRAVO_MAT.INTEGRACAO_API A,", "     KRAVO_MAT.INTEGRACAO_USUARIO U,",
           "     KRAVO_MAT.INTEGRACAO_RECURSO R", "WHERE A.ID_INTEGRACAO_API = R.ID_INTEGRACAO_API",
           " AND U.ID_INTEGRACAO_API = R.ID_INTEGRACAO_API", " AND U.USERNAME = USER", "UNION ALL ",
           "SELECT 0, 'Todas' ", "FROM DUAL) X", "ORDER BY X.ID_INTEGRACAO_API"},
          {},
          {{"id_integracao_api", F}, {"nome", S}},
          5},
         {"VerificaUsuarioAdmin",
          {" select count(1) api ", "   from kravo_mat.Integracao_Usuario u ", "  where u.Username = user ",
           "    and u.admin = 1 "},
          {},
          {{"api", L}},
          1},
         {"log existence before a delete",
          {"  SELECT 1               from kravo_mat.integracao_log    where Id_Integracao_recurso = 5"},
          {},
          {{"?column?", I}},
          kAlgumRegistro}});
}

TEST_F(StatementTexts, ResourceListUpdateStatements) {
    const std::vector<std::string> colunas = {"ID_INTEGRACAO_RECURSO",
                                              "ID_INTEGRACAO_API",
                                              "NOME_RECURSO",
                                              "STORED_PROCEDURE",
                                              "FORMA_CONSUMO",
                                              "METODO",
                                              "FREQUENCIA",
                                              "ID_JOB",
                                              "PONTEIRO_INTEGRACAO",
                                              "ULTIMA_MENSAGEM",
                                              "RESOLVE_AUTOMATICO",
                                              "CARGA_INICIAL",
                                              "GRAVAR_LOG_SUBITEM"};
    std::string nomes, valores, atribuicoes;
    for (const std::string& c : colunas) {
        nomes += (nomes.empty() ? "" : ", ") + c;
        valores += (valores.empty() ? ":" : ", :") + c;
        atribuicoes += (atribuicoes.empty() ? "" : ", ") + c + " = :" + c;
    }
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
    run({{"insert",
          {"insert into kravo_mat.integracao_recurso", "(" + nomes + ")", "values", "(" + valores + ")"},
          valoresNovos,
          {},
          kComando}});
    const std::string novo = asOwner(
        "SELECT id_integracao_recurso FROM kravo_mat.integracao_recurso WHERE nome_recurso = 'Novo recurso'");
    ASSERT_EQ(novo, "10") << "the database assigns the next id";
    run({{"modify",
          {"update kravo_mat.integracao_recurso", "set " + atribuicoes,
           "where ID_INTEGRACAO_RECURSO = :OLD_ID_INTEGRACAO_RECURSO"},
          [&](Query& q) {
              valoresNovos(q);
              q.paramByName("ID_INTEGRACAO_RECURSO").setFloat(10);
              q.paramByName("NOME_RECURSO").setString("Recurso alterado");
              q.paramByName("OLD_ID_INTEGRACAO_RECURSO").setFloat(10);
          },
          {},
          kComando}});
    EXPECT_EQ(
        asOwner("SELECT nome_recurso FROM kravo_mat.integracao_recurso WHERE id_integracao_recurso = 10"),
        "Recurso alterado");
    run({{"delete",
          {"delete from kravo_mat.integracao_recurso",
           "where ID_INTEGRACAO_RECURSO = :OLD_ID_INTEGRACAO_RECURSO"},
          comFloat("OLD_ID_INTEGRACAO_RECURSO", 10),
          {},
          kComando}});
    EXPECT_EQ(asOwner("SELECT count(*) FROM kravo_mat.integracao_recurso WHERE id_integracao_recurso = 10"),
              "0");
}

TEST_F(StatementTexts, LogViewer) {
    const std::vector<Coluna> qLog = {{"id_integracao_log", F},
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
    const std::vector<std::string> qLogSql = {"select i.id_integracao_log,",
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
                                              "   and upper(i.situacao) = case when :erro = 1 then 'ERRO' "
                                              "when :ok = 1 then 'OK' else upper(i.situacao) end",
                                              "   and nvl(i.codigo_empresa,0) = decode(:codigo_empresa ,0, "
                                              "nvl(i.codigo_empresa,0), :codigo_empresa)",
                                              "order by id_integracao_log desc"};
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
    run({{"Q_Log, every situation", qLogSql, filtro(4, 0, 0, 0), qLog, 21},
         {"Q_Log, errors of company 1", qLogSql, filtro(4, 1, 0, 1), qLog, 6},
         {"Q_Log, OK", qLogSql, filtro(4, 0, 1, 0), qLog, 15},
         {"Q_Log_Item",
          {"select  0 selecionado,", "        r.*,", "       e.stored_procedure||'_RESOLVE' stored_procedure",
           "from kravo_mat.integracao_log_item r,", "     kravo_mat.integracao_recurso e,",
           "     kravo_mat.integracao_log i", "where i.id_integracao_log = r.id_integracao_log",
           "  and e.id_integracao_recurso = i.id_integracao_recurso"},
          {},
          {{"selecionado", I},
           {"id_integracao_log_item", F},
           {"id_integracao_log", F},
           {"chave", S},
           {"situacao", S},
           {"arquivo_envio", M},
           {"arquivo_retorno", M},
           {"mensagem_retorno", S},
           {"resolve_integracao", F},
           {"stored_procedure", S}},
          2},
         {"Q_Datas",
          {"SELECT TRUNC(SYSDATE) HOJE,",
           "       SYSDATE - INTERVAL '1' HOUR HOJE_DATETIME_INICIAL,",
           "       SYSDATE + INTERVAL '1' HOUR HOJE_DATETIME_FINAL,",
           "       TRUNC(SYSDATE - 1)          ONTEM,",
           "",
           "       TRUNC(NEXT_DAY(SYSDATE, 7)) - 6 ESTA_SEMANA_INICIAL,",
           "       TRUNC(NEXT_DAY(SYSDATE, 7)) ESTA_SEMANA_FINAL,",
           "",
           "       TRUNC(NEXT_DAY(SYSDATE-7, 7)) - 6 SEMANA_PASSADA_INICIAL,",
           "       TRUNC(NEXT_DAY(SYSDATE-7, 7)) SEMANA_PASSADA_FINAL,",
           "",
           "       TRUNC(SYSDATE, 'MM') ESTE_MES_INICIAL,",
           "       TRUNC(LAST_DAY(SYSDATE)) ESTE_MES_FINAL,",
           "",
           "       TRUNC(ADD_MONTHS(SYSDATE,-1), 'MM') MES_PASSADO_INICIAL,",
           "       TRUNC(LAST_DAY(ADD_MONTHS(SYSDATE, - 1))) MES_PASSADO_FINAL,",
           "",
           "       TO_CHAR(SYSDATE - INTERVAL '1' HOUR, 'HH24:MI') HORARIO_INICIAL,",
           "       TO_CHAR(SYSDATE + INTERVAL '1' HOUR, 'HH24:MI') HORARIO_FINAL",
           "",
           "FROM DUAL"},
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
          {"SELECT *", "FROM (", "    SELECT", "        e.codigo_empresa,",
           "        '(' || TO_CHAR(e.codigo_empresa, '09') || ') ' || e.razao_social AS razao_social",
           "    FROM", "        kravo_fis.empresa e",
           "   where e.codigo_empresa in  (select distinct nvl(l.codigo_empresa,0) from "
           "kravo_mat.integracao_log l where "
           "l.id_integracao_recurso = :id_integracao_recurso)",
           "ORDER BY 1", ")", "", "union all", "", " select 0 codigo_empresa", "       ,'< Todoas > '",
           "   from kravo.dual"},
          [](Query& q) { q.paramByName("id_integracao_recurso").setInteger(4); },
          {{"codigo_empresa", F}, {"razao_social", S}},
          3},
         {"JSON window",
          {"select i.json_envio", "  from kravo_mat.integracao_log i     ",
           " where i.id_integracao_log = :id_integracao_log"},
          [](Query& q) { q.paramByName("id_integracao_log").setInteger(1); },
          {{"json_envio", M}},
          1}});
}

TEST_F(StatementTexts, ApiClientCatalogueAndProductionLines) {
    run({{"carregarConfiguracaoApi",
          {" SELECT SUBSTR(i.url,1,INSTR(i.url,':',1,2)-1) host",
           "       ,SUBSTR(i.url,INSTR(i.url,':',1,2)+1,LENGTH(i.url)) porta", "       ,i.usuario",
           "       ,i.senha", "   FROM kravo_mat.integracao_api i", "  WHERE nome = 'QUILLORYAPI'"},
          {},
          {{"host", S}, {"porta", S}, {"usuario", S}, {"senha", S}},
          1},
         {"SQLBuscaRecurso",
          {"SELECT R.ID_INTEGRACAO_RECURSO      , A.ID_INTEGRACAO_API      , R.NOME_RECURSO      , "
           "R.STORED_PROCEDURE   "
           "FROM KRAVO_MAT.INTEGRACAO_RECURSO R INNER JOIN KRAVO_MAT.INTEGRACAO_API A ON R.ID_INTEGRACAO_API "
           "= "
           "A.ID_INTEGRACAO_API  WHERE Upper(A.NOME) = 'QUILLORYAPI'    AND R.NOME_RECURSO = :NOME_RECURSO"},
          [](Query& q) { q.paramByName("NOME_RECURSO").setString("EscalaAbate"); },
          {{"id_integracao_recurso", F},
           {"id_integracao_api", F},
           {"nome_recurso", S},
           {"stored_procedure", S}},
          1},
         {"API registered",
          {" SELECT a.id_integracao_api ", "   FROM KRAVO_MAT.INTEGRACAO_API A ",
           "  WHERE Upper(A.NOME) = 'QUILLORYAPI'"},
          {},
          {{"id_integracao_api", F}},
          1},
         {"Q_LinhaProducao",
          {"SELECT MAX(lp.utiliza_integ_api_quillory) utiliza_integ_api_quillory",
           "      ,MAX(lp.modo_operacao_integracao) modo_operacao_integracao",
           "      ,max(lp.id_linha_producao) id_linha_producao", "  FROM kravo_pcp.linha_producao lp",
           "      ,kravo_pec.ordem_compra_gado oc", "      ,kravo_pec.lote_abate l",
           " WHERE lp.id_linha_producao = oc.id_linha_producao",
           "   AND oc.id_ordem_compra_gado = l.id_ordem_compra_gado",
           "   AND oc.id_ordem_compra_integracao is NOT NULL", "   and l.data = :data_abate"},
          comData("data_abate", hoje()),
          {{"utiliza_integ_api_quillory", F}, {"modo_operacao_integracao", F}, {"id_linha_producao", F}},
          1},
         {"Q_LinhaProducaoOrdemCompra",
          {"SELECT lp.utiliza_integ_api_quillory utiliza_integ_api_quillory",
           "      ,lp.modo_operacao_integracao modo_operacao_integracao", "      ,lp.id_linha_producao",
           "      ,oc.id_ordem_compra_integracao", "  FROM kravo_pcp.linha_producao lp",
           "      ,kravo_pec.ordem_compra_gado oc", " WHERE lp.id_linha_producao = oc.id_linha_producao",
           "   and oc.id_ordem_compra_gado = :id_ordem_compra_gado"},
          comFloat("id_ordem_compra_gado", 1001),
          {{"utiliza_integ_api_quillory", F},
           {"modo_operacao_integracao", F},
           {"id_linha_producao", F},
           {"id_ordem_compra_integracao", F}},
          1},
         {"Q_QuilloryApi_Contingencia",
          {"SELECT MAX(c.id_quilloryapi_contingencia) id_quilloryapi_contingencia",
           "  FROM kravo_pcp.quilloryapi_contingencia c", " WHERE c.id_linha_producao = :id_linha_producao",
           "   AND c.data_fim IS NULL"},
          [](Query& q) { q.paramByName("id_linha_producao").setInteger(2); },
          {{"id_quilloryapi_contingencia", F}},
          1},
         {"q_log_integracao",
          {"SELECT l.identificador", "      ,a.nome nomeAPI", "      ,nvl(l.chave_caracter,l.chave) chave",
           "      ,l.id_quilloryapi_contingencia", "  FROM kravo_mat.integracao_log l",
           "      ,kravo_mat.integracao_recurso r", "      ,kravo_mat.integracao_api a",
           " WHERE r.id_integracao_recurso = l.id_integracao_recurso",
           "   AND a.id_integracao_api = r.id_integracao_api",
           "   AND l.id_integracao_log = :id_integracao_log"},
          comFloat("id_integracao_log", 2),
          {{"identificador", S}, {"nomeapi", S}, {"chave", S}, {"id_quilloryapi_contingencia", F}},
          1}});
}

TEST_F(StatementTexts, PlantPayloadQueries) {
    const auto ordem = comFloat("id_ordem_compra_gado", 1001);
    const auto lote = comFloat("id_lote_abate", 4001);
    const auto data = comData("data_abate", hoje());
    run({{"Q_recebimento_cnpj",
          {"SELECT substr(kravo.so_numero(e.cgc),1,20) cnpj", "  FROM kravo_fis.empresa e",
           "      ,kravo_pec.ordem_compra_gado o", " WHERE e.codigo_empresa = o.codigo_empresa",
           "   AND o.id_ordem_compra_gado = :id_ordem_compra_gado"},
          ordem,
          {{"cnpj", S}},
          1},
         {"q_recebimento_gado",
          {"SELECT R.ID_RECEBIMENTO_GADO",
           "      ,R.DATA_EMISSAO",
           "      ,R.CONFERENTE",
           "      ,R.ID_PROPRIEDADE_RURAL",
           "      ,R.ID_ORDEM_COMPRA_GADO",
           "      ,R.ID_ENTIDADE_PROPRIETARIO",
           "      ,R.OBSERVACAO",
           "      ,R.ID_PESAGEM_GADO",
           "      ,R.MEIO_TRANSPORTE",
           "      ,R.PECUARISTA_PRINCIPAL",
           "      ,R.KM_RECEBIMENTO",
           "      ,R.KM_NEGOCIADO",
           "      ,R.DATA_EMBARQUE",
           "      ,R.DATA_CHEGADA",
           "      ,R.PLACA_CAMINHAO",
           "      ,R.VALOR_FRETE",
           "      ,R.KM_NEGOCIADO_TERRA",
           "      ,R.TEMPO_VIAGEM",
           "      ,R.CABECAS_NEGOCIADA",
           "      ,R.UF_PLACA",
           "      ,R.USUARIO_FECHAMENTO",
           "      ,R.DATA_FECHAMENTO",
           "      ,OC.ID_ORDEM_COMPRA_INTEGRACAO",
           "      ,OC.DATA_ABATE",
           "  FROM KRAVO_PEC.RECEBIMENTO_GADO R,",
           "       KRAVO_PEC.ORDEM_COMPRA_GADO OC",
           " WHERE R.ID_ORDEM_COMPRA_GADO  = OC.ID_ORDEM_COMPRA_GADO",
           "   AND OC.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO"},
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
          {"SELECT I.ID_ITEM_RECEBIMENTO_GADO", "      ,I.ID_ESPECIE_GADO", "      ,I.ID_RECEBIMENTO_GADO",
           "      ,I.QUANTIDADE", "      ,I.ID_RACA", "  FROM KRAVO_PEC.ITEM_RECEBIMENTO_GADO I",
           "      ,KRAVO_PEC.RECEBIMENTO_GADO R", "WHERE R.ID_RECEBIMENTO_GADO = I.ID_RECEBIMENTO_GADO",
           "  AND R.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO"},
          ordem,
          {{"id_item_recebimento_gado", F},
           {"id_especie_gado", F},
           {"id_recebimento_gado", F},
           {"quantidade", F},
           {"id_raca", F}},
          2},
         {"q_recebimento_curral",
          {"SELECT LC.ID_LOTE_ABATE_CURRAL", "      ,LC.ID_LOTE_ABATE", "      ,LC.QUANTIDADE",
           "      ,LC.NUMERO_CURRAL", "      ,LC.OBSERVACAO", "      ,LC.ID_ITEM_RECEBIMENTO_GADO",
           "      ,LC.SITUACAO", "      ,LC.QUANTIDADE_MORTO", "      ,LC.QUANTIDADE_REJEITADO",
           "      ,LC.RASTREADO", "      ,LC.QUANTIDADE_EMERGENCIA", "  FROM KRAVO_PEC.LOTE_ABATE_CURRAL LC",
           "      ,KRAVO_PEC.ITEM_RECEBIMENTO_GADO I", "      ,KRAVO_PEC.RECEBIMENTO_GADO R",
           " WHERE LC.ID_ITEM_RECEBIMENTO_GADO = I.ID_ITEM_RECEBIMENTO_GADO",
           "   AND R.ID_RECEBIMENTO_GADO = I.ID_RECEBIMENTO_GADO",
           "   AND R.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO"},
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
          {"SELECT p.*", "   FROM kravo_pec.pesagem_gado p", "       ,kravo_pec.recebimento_gado r",
           "  WHERE r.id_pesagem_gado = p.id_pesagem_gado",
           "    AND r.id_ordem_compra_gado = :id_ordem_compra_gado"},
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
          {"SELECT n.*", "    FROM kravo_pec.nota_fiscal_produtor n",
           "   WHERE n.id_ordem_compra_gado = :id_ordem_compra_gado"},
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
          {"SELECT i.*", "    FROM kravo_pec.item_nota_fiscal_produtor i",
           "        ,kravo_pec.nota_fiscal_produtor n",
           "   WHERE i.id_nota_fiscal_produtor = n.id_nota_fiscal_produtor",
           "     AND n.id_ordem_compra_gado = :id_ordem_compra_gado"},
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
         {"Q_OrdemCompraGado",
          {"SELECT o.id_ordem_compra_integracao", "  FROM kravo_pec.ordem_compra_gado o",
           " WHERE o.id_ordem_compra_gado = :id_ordem_compra_gado"},
          ordem,
          {{"id_ordem_compra_integracao", F}},
          1},
         {"q_lote_abate",
          {"SELECT oc.id_ordem_compra_integracao", "      ,l.id_lote_abate", "      ,l.data",
           "      ,l.sequencia", "      ,l.numero_lote", "      ,l.id_ordem_compra_gado", "      ,l.integral",
           "      ,l.situacao_lote", "      ,l.rastreado", "      ,l.habilitado_ue",
           "      ,l.qtde_graxa_boi", "      ,l.qtde_graxa_vaca", "      ,l.data_fechamento",
           "      ,l.usuario_fechamento", "  FROM kravo_pec.lote_abate l",
           "      ,kravo_pec.ordem_compra_gado oc", " WHERE l.id_ordem_compra_gado = oc.id_ordem_compra_gado",
           "   AND oc.id_ordem_compra_integracao is NOT NULL", "   AND l.data = :data_abate"},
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
          {"SELECT lc.id_lote_abate_curral", "       ,lc.id_lote_abate",
           "       ,lc.id_item_recebimento_gado", "       ,lc.numero_curral", "       ,lc.quantidade",
           "       ,lc.quantidade_morto", "       ,lc.quantidade_rejeitado",
           "       ,lc.quantidade_emergencia", "       ,lc.situacao",
           "   FROM kravo_pec.lote_abate_curral lc", "       ,kravo_pec.ordem_compra_gado oc",
           "       ,kravo_pec.lote_abate l", "  WHERE lc.id_lote_abate = l.id_lote_abate",
           "    and l.id_ordem_compra_gado = oc.id_ordem_compra_gado",
           "    AND oc.id_ordem_compra_integracao is NOT NULL", "    AND l.data = :data_abate"},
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
         {"q_lote_abate_cnpj",
          {"SELECT substr(kravo.so_numero(e.cgc),1,20) cnpj", "  FROM kravo_fis.empresa e",
           "      ,kravo_pec.ordem_compra_gado o", "      ,kravo_pec.lote_abate l",
           " WHERE e.codigo_empresa = o.codigo_empresa",
           "   AND o.id_ordem_compra_gado = l.id_ordem_compra_gado",
           "   and l.id_lote_abate = :id_lote_abate"},
          lote,
          {{"cnpj", S}},
          1},
         {"q_carcaca_pesagem_lote",
          {"SELECT oc.id_ordem_compra_integracao", "      ,l.id_lote_abate", "      ,l.data_encerramento",
           "      ,l.usuario_encerramento", "  FROM kravo_pec.lote_abate l",
           "      ,kravo_pec.ordem_compra_gado oc", " WHERE l.id_ordem_compra_gado = oc.id_ordem_compra_gado",
           "   AND oc.id_ordem_compra_integracao is NOT NULL", "   AND l.id_lote_abate = :id_lote_abate"},
          lote,
          {{"id_ordem_compra_integracao", F},
           {"id_lote_abate", F},
           {"data_encerramento", D},
           {"usuario_encerramento", S}},
          1},
         {"q_carcaca_pesagem",
          {"SELECT c.ID_CARCACA_PESAGEM,",
           "       c.ID_CLASSIFICACAO_PESAGEM,",
           "       c.CARCACA1,",
           "       c.CARCACA2,",
           "       c.PESO1,",
           "       c.PESO2,",
           "       c.ID_QUALIDADE_CARCACA,",
           "       c.ID_TIPIFICACAO_GADO,",
           "       c.ID_LOTE_ABATE,",
           "       c.ID_ESPECIE_GADO,",
           "       c.ID_TIPIFICACAO_CARCACA,",
           "       c.ID_ENDERECO_ALMOXARIFADO,",
           "       c.ORIGEM,",
           "       c.MODIFICADO,",
           "       c.TARA ,",
           "       c.ID_OCORRENCIA_ABATE,",
           "       c.NOME_TERMINAL",
           "  FROM kravo_pec.lote_abate l",
           "      ,kravo_pec.carcaca_pesagem c",
           " WHERE l.id_lote_abate = c.id_lote_abate",
           "   AND l.id_lote_abate = :id_lote_abate"},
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
