#include <QPlainTextEdit>

#include "console/U_ConsoleIntegracaoDetalheLog.h"
#include "console/U_ConsoleIntegracaoDetalheLogJson.h"
#include "sim/PlantApiSimulator.h"
#include "tests/console/ConsoleWindowTest.h"

using platform::ui::Application;
using platform::ui::Form;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Entries of a resource made for the test; the resolution procedure of the resource records each
// id it settles and refuses entries keyed 'FALHA'.
class LogViewerTest : public ConsoleWindowTest {
  protected:
    LogViewerTest() {
        elsewhere(
            "CREATE SCHEMA pkg_teste_log;"
            "CREATE TABLE pkg_teste_log.resolvidos (id numeric);"
            "CREATE PROCEDURE pkg_teste_log.reenviar_resolve(p_id numeric) LANGUAGE plpgsql AS $$ BEGIN"
            "  IF EXISTS (SELECT 1 FROM kravo_mat.integracao_log WHERE id_integracao_log = p_id"
            "             AND chave_caracter = 'FALHA') THEN RAISE EXCEPTION 'recusado'; END IF;"
            "  INSERT INTO pkg_teste_log.resolvidos VALUES (p_id); END $$;"
            "GRANT USAGE ON SCHEMA pkg_teste_log TO PUBLIC;"
            "GRANT INSERT, SELECT ON pkg_teste_log.resolvidos TO PUBLIC;");
    }

    // A resource of the API (2 is "QUILLORY-API", 3 another) whose resolution is the test's.
    int novoRecurso(int api, int gravarSubitem = 0) {
        return std::stoi(committed(
            "INSERT INTO kravo_mat.integracao_recurso (id_integracao_api, nome_recurso, stored_procedure, "
            "forma_consumo, metodo, frequencia, resolve_automatico, carga_inicial, gravar_log_subitem) "
            "VALUES (" +
            std::to_string(api) +
            ", 'Teste do log', 'KRAVO_MAT.PKG_TESTE_LOG.REENVIAR', 'P', 'D', 0, 1, 0, " +
            std::to_string(gravarSubitem) + ") RETURNING id_integracao_recurso"));
    }
    // An entry created at the SQL time given; returns its id.
    std::string entrada(int recurso, const std::string& quando, const std::string& situacao,
                        const std::string& chave = "'1'", const std::string& empresa = "NULL",
                        const std::string& extra = "") {
        return committed(
            "INSERT INTO kravo_mat.integracao_log (id_integracao_recurso, data_criacao_log, identificador, "
            "chave_caracter, situacao, json_envio, codigo_empresa, resolve_integracao, "
            "id_resolve_integracao) "
            "VALUES (" +
            std::to_string(recurso) + ", " + quando + ", 'teste', " + chave + ", " + situacao +
            ", repeat('x', 10), " + empresa + (extra.empty() ? ", 0, NULL" : extra) +
            ") RETURNING id_integracao_log");
    }

    // Opens the viewer of the resource through "&Detalhes" and runs the user's steps in it; a JSON
    // window opened meanwhile goes to onJson.
    void comVisualizador(int recurso, const std::function<void(TF_ConsoleIntegracaoDetalheLog&)>& user) {
        openConsole();
        F_ConsoleIntegracao->MainTable.close();
        F_ConsoleIntegracao->MainTable.open();
        selectResource(recurso);
        bool aberto = false;
        script.onModal = [&](Form& window) {
            if (auto* json = dynamic_cast<TF_ConsoleIntegracaoDetalheLogJson*>(&window)) {
                onJson(*json);
            } else {
                aberto = true;
                user(dynamic_cast<TF_ConsoleIntegracaoDetalheLog&>(window));
            }
            if (window.isShowingModal())
                window.closeForm();
        };
        codeClick(F_ConsoleIntegracao->B_Detalhe);
        EXPECT_TRUE(aberto);
        EXPECT_THAT(errors, IsEmpty());
    }

    static void periodo(TF_ConsoleIntegracaoDetalheLog& w, int posicao) {
        w.combo_periodos->setCurrentIndex(posicao);
        Application::instance().dispatch([&] { w.combo_periodosCloseUp(); });
    }
    static void localiza(TF_ConsoleIntegracaoDetalheLog& w) { codeClick(w.B_Localiza); }
    // The ids listed, newest first.
    static std::vector<std::string> listados(const platform::db::Query& q,
                                             const char* campo = "ID_INTEGRACAO_LOG") {
        std::vector<std::string> ids;
        if (!q.active())
            return ids;
        const int f = q.fieldByName(campo).index();
        for (int row = 0; row < q.recordCount(); ++row)
            ids.push_back(q.rowValue(row, f).toString());
        return ids;
    }
    static int marcados(const platform::db::Query& q) {
        const int f = q.fieldByName("SELECIONADO").index();
        int n = 0;
        for (int row = 0; row < q.recordCount(); ++row)
            n += q.rowValue(row, f).toDouble() == 1 ? 1 : 0;
        return n;
    }
    // Everything the log tables hold, as one text.
    std::string conteudoDoLog() {
        return committed(
            "SELECT md5(coalesce(string_agg(l::text, ',' ORDER BY id_integracao_log), '')) || "
            "(SELECT md5(coalesce(string_agg(t::text, ',' ORDER BY id_integracao_log_item), '')) "
            "   FROM kravo_mat.integracao_log_item t) FROM kravo_mat.integracao_log l");
    }
    // Skips a test whose hour window would cross midnight.
    bool pertoDaMeiaNoite() {
        return committed("SELECT extract(hour FROM localtimestamp) IN (0, 23)") == "t";
    }

    std::function<void(TF_ConsoleIntegracaoDetalheLogJson&)> onJson = [](auto&) {};
};

TEST_F(LogViewerTest, DefaultsListTodaysErrorsWithinAnHourOfTheServerClock) {
    if (pertoDaMeiaNoite())
        GTEST_SKIP() << "the hour window crosses midnight";
    const int r = novoRecurso(3);
    const std::string antes = entrada(r, "localtimestamp(0) - interval '50 minutes'", "'ERRO'");
    const std::string depois = entrada(r, "localtimestamp(0) + interval '50 minutes'", "'erro'");
    entrada(r, "localtimestamp(0) - interval '75 minutes'", "'ERRO'");
    entrada(r, "localtimestamp(0)", "'OK'");
    entrada(r, "localtimestamp(0) - interval '1 day'", "'ERRO'");
    comVisualizador(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        EXPECT_FALSE(w.Q_Log.active());
        EXPECT_TRUE(w.lbSemDados->isVisibleTo(&w));
        EXPECT_EQ(w.lbSemDados->text(), "Sem dados, clique no botão Localiza");
        EXPECT_FALSE(w.pnlEmpresa->isVisibleTo(&w));
        EXPECT_TRUE(w.PNLHorario->isVisibleTo(&w));
        EXPECT_FALSE(w.PNLData->isVisibleTo(&w));
        localiza(w);
        EXPECT_THAT(listados(w.Q_Log), ElementsAre(depois, antes));
        EXPECT_FALSE(w.lbSemDados->isVisibleTo(&w));
        EXPECT_FALSE(w.pnlAguarde->isVisibleTo(&w));
    });
}

TEST_F(LogViewerTest, PeriodAndSituationFilters) {
    const int r = novoRecurso(3);
    const std::string as8 = entrada(r, "current_date - 1 + interval '8 hours'", "'ERRO'");
    const std::string as18 = entrada(r, "current_date - 1 + interval '18 hours'", "'ERRO'");
    entrada(r, "current_date - 1 + interval '7 hours 59 minutes'", "'ERRO'");
    entrada(r, "current_date - 1 + interval '18 hours 1 minute'", "'ERRO'");
    const std::string ok = entrada(r, "current_date::timestamp + interval '1 second'", "'OK'");
    const std::string outra = entrada(r, "current_date::timestamp + interval '2 seconds'", "'PENDENTE'");
    const std::string erro = entrada(r, "current_date::timestamp + interval '3 seconds'", "'ERRO'");
    entrada(r, "current_date::timestamp + interval '4 seconds'", "NULL");
    comVisualizador(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        periodo(w, 1);
        w.edtHorarioInicial->setText("08:00");
        w.edtHorarioFinal->setText("18:00");
        localiza(w);
        EXPECT_THAT(listados(w.Q_Log), ElementsAre(as18, as8)) << "Ontem 08:00 to 18:00";

        w.edtHorarioInicial->setText("18:00");
        w.edtHorarioFinal->setText("08:00");
        localiza(w);
        EXPECT_THAT(listados(w.Q_Log), IsEmpty()) << "final time before initial time";
        EXPECT_THAT(script.shownTexts(), IsEmpty());

        // "Mês Atual" reaches the end of today, whatever the time of today's entries.
        periodo(w, 4);
        EXPECT_FALSE(w.PNLHorario->isVisibleTo(&w));
        w.RbSituacaoTodos->setChecked(true);
        localiza(w);
        const auto todos = listados(w.Q_Log);
        EXPECT_THAT(std::vector(todos.begin(), todos.begin() + 3), ElementsAre(erro, outra, ok))
            << "Todos lists every situation but a null one";
        w.rbSituacaoOK->setChecked(true);
        localiza(w);
        EXPECT_THAT(listados(w.Q_Log), ElementsAre(ok));
    });
}

TEST_F(LogViewerTest, DateChecksStopTheSearch) {
    const int r = novoRecurso(3);
    comVisualizador(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        periodo(w, 6);
        EXPECT_TRUE(w.PNLData->isVisibleTo(&w));
        struct Caso {
            QString inicial, final, mensagem;
        };
        for (const Caso& c : {Caso{"", "01/01/2026 00:00", "É necessário informar a Data Inicial."},
                              Caso{"01/01/2026 00:00", "", "É necessário informar a Data Final."},
                              Caso{"02/01/2026 00:00", "01/01/2026 23:59",
                                   "A Data Final deve ser maior ou igual a Data Inicial."}}) {
            w.edtDataInicial->setText(c.inicial);
            w.edtDataFinal->setText(c.final);
            localiza(w);
            ASSERT_FALSE(script.shown().empty());
            EXPECT_EQ(script.shown().back().text, c.mensagem.toStdString());
            EXPECT_FALSE(w.Q_Log.active());
            EXPECT_FALSE(w.pnlAguarde->isVisibleTo(&w));
        }
    });
}

TEST_F(LogViewerTest, CompanyStripOfQuilloryApi) {
    const int r = novoRecurso(2);
    const std::string um = entrada(r, "current_date::timestamp + interval '1 second'", "'ERRO'", "'1'", "1");
    const std::string dois =
        entrada(r, "current_date::timestamp + interval '2 seconds'", "'ERRO'", "'1'", "2");
    const std::string nenhuma = entrada(r, "current_date::timestamp + interval '3 seconds'", "'ERRO'", "'1'");
    comVisualizador(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        EXPECT_TRUE(w.pnlEmpresa->isVisibleTo(&w));
        EXPECT_TRUE(w.view_log->columnByName("view_logCodigoEmpresa")->visible);
        EXPECT_EQ(w.ComboEmpresa->itemText(w.ComboEmpresa->count() - 1), "< Todoas > ");
        periodo(w, 4);
        w.ComboEmpresa->setEditValue(0);
        localiza(w);
        EXPECT_THAT(listados(w.Q_Log), ElementsAre(nenhuma, dois, um));
        w.ComboEmpresa->setEditValue(2);
        localiza(w);
        EXPECT_THAT(listados(w.Q_Log), ElementsAre(dois));
    });
}

TEST_F(LogViewerTest, HiddenCompanyStripFiltersNoCompany) {
    const int r = novoRecurso(3);
    const std::string um = entrada(r, "current_date::timestamp + interval '1 second'", "'ERRO'", "'1'", "1");
    const std::string dois =
        entrada(r, "current_date::timestamp + interval '2 seconds'", "'ERRO'", "'1'", "2");
    comVisualizador(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        EXPECT_FALSE(w.pnlEmpresa->isVisibleTo(&w));
        periodo(w, 4);
        localiza(w);
        EXPECT_THAT(listados(w.Q_Log), ElementsAre(dois, um));
    });
}

TEST_F(LogViewerTest, MarksRunAgainAndNeverReachTheLog) {
    const int r = novoRecurso(3);
    const std::string boa = entrada(r, "current_date::timestamp + interval '1 second'", "'ERRO'", "'BOA'");
    entrada(r, "current_date::timestamp + interval '2 seconds'", "'ERRO'", "NULL");
    entrada(r, "current_date::timestamp + interval '3 seconds'", "'ERRO'", "'FALHA'");
    comVisualizador(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        periodo(w, 4);
        const std::string antes = conteudoDoLog();
        codeClick(w.b_Executar);
        EXPECT_THAT(script.shownTexts(),
                    ElementsAre("É necessário selecionar ao menos um registro para execução."));

        localiza(w);
        // A tick in the grid posts at once.
        const QModelIndex marca = w.view_log->model()->index(0, 0);
        w.view_log->model()->setData(marca, Qt::Checked, Qt::CheckStateRole);
        EXPECT_EQ(w.Q_Log.state(), platform::db::DataSetState::Browse);
        EXPECT_EQ(marcados(w.Q_Log), 1);
        codeClick(w.b_DesmarcarTodos);
        EXPECT_EQ(marcados(w.Q_Log), 0) << "the search before marking drops the hand mark";
        codeClick(w.b_SelecionarTodos);
        EXPECT_EQ(marcados(w.Q_Log), 3);
        EXPECT_EQ(conteudoDoLog(), antes) << "marks stay in memory";

        codeClick(w.b_Executar);
        EXPECT_EQ(committed("SELECT string_agg(id::text, ',') FROM pkg_teste_log.resolvidos"), boa)
            << "the failing row is skipped, the next one runs, the keyless one is not run";
        EXPECT_EQ(script.shownTexts().back(), "Execução das integrações concluida.");
        EXPECT_EQ(marcados(w.Q_Log), 0) << "the search after the run drops the marks";
    });
}

TEST_F(LogViewerTest, JsonWindowShowsTheWholeDocument) {
    const int r = novoRecurso(3);
    const std::string documento = "{\"lote\":\"" + std::string(480, 'a') + "\"}";
    committed("UPDATE kravo_mat.integracao_log SET json_envio = '" + documento +
              "' WHERE id_integracao_log = " +
              entrada(r, "current_date::timestamp + interval '1 second'", "'ERRO'") + " RETURNING 1");
    std::string mostrado;
    onJson = [&](TF_ConsoleIntegracaoDetalheLogJson& json) {
        mostrado = json.Memo1->toPlainText().toStdString();
        screenshot(json, "log_viewer_json");
    };
    comVisualizador(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        periodo(w, 4);
        localiza(w);
        EXPECT_EQ(w.Q_Log.fieldByName("JSON_ENVIO").asString(), documento.substr(0, 200));
        Application::instance().dispatch([&] { w.view_logJSON_ENVIOPropertiesInitPopup(); });
        EXPECT_FALSE(w.pnlAguarde->isVisibleTo(&w));
    });
    EXPECT_EQ(mostrado, documento);
}

TEST_F(LogViewerTest, ColoursOfPendingAndResolvedEntries) {
    const int r = novoRecurso(3);
    const std::string pendente =
        entrada(r, "current_date::timestamp + interval '1 second'", "'ERRO'", "'1'", "NULL", ", 1, NULL");
    const std::string resolvida = entrada(r, "current_date::timestamp + interval '2 seconds'", "'ERRO'",
                                          "'2'", "NULL", ", 0, " + pendente);
    entrada(r, "current_date::timestamp + interval '3 seconds'", "'OK'");
    comVisualizador(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        periodo(w, 4);
        w.RbSituacaoTodos->setChecked(true);
        localiza(w);
        const auto fundo = [&](int row) { return w.view_log->model()->cellStyle(row, 1).background; };
        EXPECT_EQ(fundo(0), QColor(Qt::white));
        EXPECT_EQ(fundo(1), QColor(255, 255, 147));
        EXPECT_EQ(fundo(2), QColor(255, 174, 174));
        w.resize(1200, 500);
        screenshot(w, "log_viewer_colours");
    });
}

TEST_F(LogViewerTest, SubItemsOfTheListedEntries) {
    const int r = novoRecurso(3, 1);
    const std::string log = entrada(r, "current_date::timestamp + interval '1 second'", "'ERRO'");
    const std::string antigo = entrada(r, "current_date - 40 + time '00:00'", "'ERRO'");
    const std::string item = committed(
        "INSERT INTO kravo_mat.integracao_log_item (id_integracao_log, chave, situacao, mensagem_retorno, "
        "resolve_integracao) VALUES (" +
        log + ", 'GTA-1', 'ERRO', 'Falhou', 1) RETURNING id_integracao_log_item");
    committed("INSERT INTO kravo_mat.integracao_log_item (id_integracao_log, chave, situacao) VALUES (" +
              antigo + ", 'GTA-0', 'ERRO') RETURNING 1");
    comVisualizador(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        periodo(w, 4);
        localiza(w);
        EXPECT_TRUE(w.view_log_item->isVisibleTo(&w));
        EXPECT_FALSE(w.b_SelecionarTodos->isVisibleTo(&w));
        EXPECT_FALSE(w.view_log->columnByName("view_logSELECIONADO")->visible);
        EXPECT_THAT(listados(w.Q_Log_Item, "ID_INTEGRACAO_LOG_ITEM"), ElementsAre(item));
        EXPECT_EQ(w.view_log_item->model()->cellStyle(0, 1).background, QColor(255, 174, 174));
        w.resize(1200, 500);
        screenshot(w, "log_viewer_subitems");
    });
}

TEST_F(LogViewerTest, RunAgainOfAFailedRestEntryResolvesIt) {
    sim::PlantApiSimulator simulador{"api", "senha-do-teste"};
    const int porta = simulador.start();
    elsewhere("UPDATE kravo_mat.integracao_api SET url = 'http://127.0.0.1:" + std::to_string(porta) +
              "', senha = 'senha-do-teste' WHERE nome = 'QUILLORYAPI'");
    // Order 1001 goes through production line 1, which sends online.
    const std::string falha = committed(
        "INSERT INTO kravo_mat.integracao_log (id_integracao_recurso, identificador, chave, chave_caracter, "
        "situacao, resolve_integracao) VALUES (1, 'enviarRecebimento (Ordem Compra Gado)', 1001, '1001', "
        "'ERRO', 1) "
        "RETURNING id_integracao_log");
    comVisualizador(1, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        periodo(w, 4);
        localiza(w);
        ASSERT_TRUE(w.Q_Log.locate("ID_INTEGRACAO_LOG", {std::stoi(falha)}));
        const int linha = w.Q_Log.recNo() - 1;
        w.view_log->model()->setData(w.view_log->model()->index(linha, 0), Qt::Checked, Qt::CheckStateRole);
        codeClick(w.b_Executar);
        EXPECT_EQ(committed("SELECT count(*) FROM kravo_mat.integracao_log WHERE id_integracao_log > " +
                            falha + " AND id_integracao_recurso = 1 AND situacao = 'OK'"),
                  "1");
        w.RbSituacaoTodos->setChecked(true);
        localiza(w);
        ASSERT_TRUE(w.Q_Log.locate("ID_INTEGRACAO_LOG", {std::stoi(falha)}));
        EXPECT_EQ(w.view_log->model()->cellStyle(w.Q_Log.recNo() - 1, 1).background, QColor(255, 255, 147));
    });
    EXPECT_EQ(simulador.receivedRequests().size(), 1u);
}

TEST_F(LogViewerTest, WeekEndsOnSaturday) {
    // 15/12/2026 is a Tuesday: its week runs from Sunday 13 to Saturday 19.
    EXPECT_EQ(committed("SELECT to_char(trunc(next_day(date '2026-12-15', 7)) - 6, 'DD/MM/YYYY') || ' ' || "
                        "to_char(trunc(next_day(date '2026-12-15', 7)), 'DD/MM/YYYY')"),
              "13/12/2026 19/12/2026");
}

}  // namespace
