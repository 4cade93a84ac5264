#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include "console/LogLinksWindow.h"
#include "console/ResendPreviewWindow.h"
#include "console/U_ConsoleIntegracaoDetalheLog.h"
#include "console/U_ConsoleIntegracaoDetalheLogJson.h"
#include "sim/PlantApiSimulator.h"
#include "tests/console/ConsoleWindowTest.h"

using platform::ui::Application;
using platform::ui::Form;
using platform::ui::MemoPopup;
using platform::ui::ModalResult;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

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
            } else if (auto* previa = dynamic_cast<ResendPreviewWindow*>(&window)) {
                onPreview(*previa);
            } else if (auto* lista = dynamic_cast<LogLinksWindow*>(&window)) {
                onLinks(*lista);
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
    static std::vector<std::string> idsMarcados(const platform::db::Query& q,
                                                const char* campo = "ID_INTEGRACAO_LOG") {
        std::vector<std::string> ids;
        const int f = q.fieldByName("SELECIONADO").index();
        for (int row = 0; row < q.recordCount(); ++row)
            if (q.rowValue(row, f).toDouble() == 1)
                ids.push_back(q.rowValue(row, q.fieldByName(campo).index()).toString());
        return ids;
    }
    // A sub-item of an entry; returns its id.
    std::string subitem(const std::string& log, const std::string& chave, const std::string& mensagem,
                        int resolve) {
        return committed(
            "INSERT INTO kravo_mat.integracao_log_item (id_integracao_log, chave, situacao, "
            "mensagem_retorno, "
            "arquivo_envio, resolve_integracao) VALUES (" +
            log + ", '" + chave + "', 'ERRO', '" + mensagem + "', '{\"gta\":\"" + chave + "\"}', " +
            std::to_string(resolve) + ") RETURNING id_integracao_log_item");
    }
    // The user's double click on a cell of an entry row.
    static void duploClique(TF_ConsoleIntegracaoDetalheLog& w, int linha, const char* coluna) {
        const QModelIndex index = w.grid_log->masterIndex(linha, w.view_log->columnIndex(coluna));
        w.grid_log->scrollTo(index);
        QTest::mouseDClick(w.grid_log->viewport(), Qt::LeftButton, {},
                           w.grid_log->visualRect(index).center());
    }
    // The user's click on a cell of the item-th sub-item under a listed entry.
    static void cliqueNoSubitem(TF_ConsoleIntegracaoDetalheLog& w, int linha, int item, const char* coluna) {
        const QRect celula = w.grid_log->detailCellRect(linha, item, w.view_log_item->columnIndex(coluna));
        ASSERT_FALSE(celula.isEmpty());
        QTest::mouseClick(w.grid_log->viewport(), Qt::LeftButton, {}, celula.center());
    }
    // The user shows the grid's filter row and types a text into a column's box.
    static void filtra(TF_ConsoleIntegracaoDetalheLog& w, const char* coluna, const std::string& texto) {
        if (!w.view_logNavigator->filterButton()->isChecked())
            w.view_logNavigator->filterButton()->click();
        QLineEdit* caixa = w.grid_log->filterBox(w.view_log->columnIndex(coluna));
        ASSERT_TRUE(caixa && caixa->isVisibleTo(&w));
        caixa->clear();
        QTest::keyClicks(caixa, QString::fromStdString(texto));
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
    std::function<void(ResendPreviewWindow&)> onPreview = [](auto&) {};
    std::function<void(LogLinksWindow&)> onLinks = [](auto&) {};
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
        EXPECT_TRUE(w.grid_log->showsEmptyText());
        EXPECT_EQ(w.grid_log->emptyText(), "Sem dados, clique no botão Localiza");
        QCoreApplication::sendPostedEvents();
        std::vector<int> posicoes;
        for (QWidget* c : std::initializer_list<QWidget*>{w.ToolButton1, w.b_Executar, w.ToolButton2,
                                                          w.B_Localiza, w.ToolButton3, w.B_Sair})
            posicoes.push_back(c->x());
        EXPECT_THAT(posicoes, ElementsAre(0, 5, 74, 82, 147, 155));
        EXPECT_FALSE(w.pnlEmpresa->isVisibleTo(&w));
        EXPECT_TRUE(w.PNLHorario->isVisibleTo(&w));
        EXPECT_FALSE(w.PNLData->isVisibleTo(&w));
        localiza(w);
        EXPECT_THAT(listados(w.Q_Log), ElementsAre(depois, antes));
        EXPECT_FALSE(w.grid_log->showsEmptyText());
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

TEST_F(LogViewerTest, EachPresetFillsItsBoxesFromTheServersDatesAndWholeDaysReachTheFinalDaysEnd) {
    // Weeks run from Sunday to Saturday; this one ends on the Saturday that is today or next.
    const std::string sabado = "(current_date + 6 - extract(dow from current_date)::int)";
    const std::string mes = "date_trunc('month', current_date)::date";
    struct Caso {
        const char* item;
        std::string inicial, final;
        bool horario, data;
        std::vector<std::string> dentro, fora;
    };
    std::vector<Caso> casos = {
        {"Hoje", "current_date", "current_date", true, false, {}, {}},
        {"Ontem", "current_date - 1", "current_date - 1", true, false, {}, {}},
        {"Esta Semana", sabado + " - 6", "least(" + sabado + ", current_date)", false, false, {}, {}},
        {"Semana Anterior", sabado + " - 13", sabado + " - 7", false, false, {}, {}},
        {"Mês Atual", mes, "current_date", false, false, {}, {}},
        {"Mês Anterior", "(" + mes + " - interval '1 month')::date", mes + " - 1", false, false, {}, {}},
        {"Personalizado",
         "localtimestamp(0) - interval '1 hour'",
         "localtimestamp(0) + interval '1 hour'",
         false,
         true,
         {},
         {}},
    };
    const int r = novoRecurso(3);
    for (Caso& c : casos) {
        if (c.horario || c.data)
            continue;
        const std::string inicio = "(" + c.inicial + ")::timestamp", fim = "(" + c.final + ")::timestamp";
        c.dentro = {entrada(r, inicio, "'ERRO'"), entrada(r, fim + " + interval '23:59:30'", "'ERRO'")};
        c.fora = {entrada(r, inicio + " - interval '1 second'", "'ERRO'"),
                  entrada(r, fim + " + interval '1 day'", "'ERRO'")};
    }
    const auto caixa = [this](const std::string& quando) {
        return committed("SELECT to_char(" + quando + ", 'DD/MM/YYYY HH24:MI')");
    };
    comVisualizador(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        w.RbSituacaoTodos->setChecked(true);
        for (int posicao = 0; posicao < static_cast<int>(casos.size()); ++posicao) {
            const Caso& c = casos[posicao];
            SCOPED_TRACE(c.item);
            periodo(w, posicao);
            EXPECT_EQ(w.combo_periodos->currentText().toStdString(), c.item);
            const std::string inicial = w.edtDataInicial->text().toStdString(),
                              final = w.edtDataFinal->text().toStdString();
            if (c.data) {  // the server's clock read when the window opened, up to a minute ago
                EXPECT_THAT(inicial,
                            testing::AnyOf(caixa(c.inicial), caixa(c.inicial + " - interval '1 minute'")));
                EXPECT_THAT(final, testing::AnyOf(caixa(c.final), caixa(c.final + " - interval '1 minute'")));
            } else {
                EXPECT_EQ(inicial, caixa(c.inicial));
                EXPECT_EQ(final, caixa(c.final));
            }
            EXPECT_EQ(w.PNLHorario->isVisibleTo(&w), c.horario);
            EXPECT_EQ(w.PNLData->isVisibleTo(&w), c.data);
            if (c.dentro.empty())
                continue;
            localiza(w);
            const std::vector<std::string> ids = listados(w.Q_Log);
            for (const std::string& id : c.dentro)
                EXPECT_THAT(ids, testing::Contains(id))
                    << "from the first day's 00:00 to the final day's 23:59:30";
            for (const std::string& id : c.fora)
                EXPECT_THAT(ids, testing::Not(testing::Contains(id)));
        }
        EXPECT_THAT(script.shownTexts(), IsEmpty());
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
        // The box's own button takes the workstation's present time.
        w.edtDataFinal->findChild<QAction*>("agora")->trigger();
        EXPECT_EQ(w.edtDataFinal->text().left(10).toStdString(), platform::db::DateTime::now().shortDate());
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
        w.grid_log->model()->setData(w.grid_log->masterIndex(0, 0), Qt::Checked, Qt::CheckStateRole);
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

TEST_F(LogViewerTest, SelectAllMarksOnlyTheRowsTheFilterShows) {
    const int r = novoRecurso(3);
    const std::string a1 = entrada(r, "current_date::timestamp + interval '1 second'", "'ERRO'", "'LOTE-A1'");
    entrada(r, "current_date::timestamp + interval '2 seconds'", "'ERRO'", "'LOTE-B'");
    const std::string a2 =
        entrada(r, "current_date::timestamp + interval '3 seconds'", "'ERRO'", "'lote-a2'");
    comVisualizador(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        periodo(w, 4);
        localiza(w);
        EXPECT_EQ(w.view_logNavigator->countText(), "3 registros");
        filtra(w, "view_logCHAVE", "Lote-A");
        EXPECT_EQ(w.view_logNavigator->countText(), "2 de 3 registros");
        EXPECT_FALSE(w.grid_log->filterBox(w.view_log->columnIndex("view_logSELECIONADO")))
            << "the mark column is not filterable";

        codeClick(w.b_SelecionarTodos);
        EXPECT_THAT(idsMarcados(w.Q_Log), ElementsAre(a2, a1)) << "only the rows the filter shows";
        EXPECT_EQ(w.view_logNavigator->countText(), "2 de 3 registros") << "the filter outlives the search";
        w.resize(1200, 500);
        screenshot(w, "log_viewer_filter");

        // Hiding the filter row drops the filter: every row is shown and marked again.
        w.view_logNavigator->filterButton()->click();
        EXPECT_EQ(w.view_logNavigator->countText(), "3 registros");
        codeClick(w.b_SelecionarTodos);
        EXPECT_EQ(marcados(w.Q_Log), 3);
    });
}

TEST_F(LogViewerTest, MemoCellsOpenTheirPopUpsAndTheDocumentCellTheJsonWindow) {
    const int r = novoRecurso(3);
    const std::string documento = "{\"lote\":\"" + std::string(480, 'a') + "\"}";
    const std::string retorno = "{\"result\":\"" + std::string(300, 'r') + "\"}";
    committed("UPDATE kravo_mat.integracao_log SET json_envio = '" + documento + "', json_retorno = '" +
              retorno + "' WHERE id_integracao_log = " +
              entrada(r, "current_date::timestamp + interval '1 second'", "'ERRO'") + " RETURNING 1");
    std::string mostrado;
    onJson = [&](TF_ConsoleIntegracaoDetalheLogJson& json) {
        mostrado = json.Memo1->documentText();
        screenshot(json, "log_viewer_json");
    };
    comVisualizador(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        periodo(w, 4);
        localiza(w);
        EXPECT_EQ(w.Q_Log.fieldByName("JSON_ENVIO").asString(), documento.substr(0, 200));
        duploClique(w, 0, "view_logJSON_ENVIO");
        EXPECT_EQ(mostrado, documento) << "the whole document, read for the window";
        EXPECT_FALSE(w.grid_log->memoPopup() && w.grid_log->memoPopup()->isVisible())
            << "the cell's own pop-up stays shut";
        EXPECT_FALSE(w.pnlAguarde->isVisibleTo(&w));

        duploClique(w, 0, "view_logJSON_RETORNO");
        ASSERT_TRUE(w.grid_log->memoPopup());
        EXPECT_TRUE(w.grid_log->memoPopup()->isVisible());
        EXPECT_EQ(w.grid_log->memoPopup()->text().toStdString(), retorno.substr(0, 200));
        QTest::keyClick(w.grid_log->memoPopup()->findChild<QPlainTextEdit*>(), Qt::Key_Escape);
        EXPECT_FALSE(w.grid_log->memoPopup()->isVisible()) << "Esc closes the pop-up";
    });
}

TEST_F(LogViewerTest, AnswerPopUpOpensTheWholeAnswerInTheDocumentViewer) {
    const int r = novoRecurso(3);
    const std::string retorno = "<html>\r\n<head><title>502 Bad Gateway</title></head>\r\n<body>" +
                                std::string(300, 'r') + "</body>\r\n</html>";
    committed("UPDATE kravo_mat.integracao_log SET json_envio = '{\"lote\":[{\"id\":1}]}', json_retorno = '" +
              retorno + "' WHERE id_integracao_log = " +
              entrada(r, "current_date::timestamp + interval '1 second'", "'ERRO'") + " RETURNING 1");
    std::vector<std::string> mostrados;
    onJson = [&](TF_ConsoleIntegracaoDetalheLogJson& json) {
        mostrados.push_back(json.Memo1->documentText());
        EXPECT_EQ(json.windowTitle(), "Console de Integração - Json");
        if (!json.Memo1->isJson()) {
            EXPECT_TRUE(json.Memo1->message().contains("linha 1, coluna 1"))
                << json.Memo1->message().toStdString();
            json.resize(900, 420);
            screenshot(json, "log_viewer_answer_invalid");
        } else {
            EXPECT_EQ(json.Memo1->shownText(),
                      "{\r\n  \"lote\":[\r\n    {\r\n      \"id\":1\r\n    }\r\n  ]\r\n}");
        }
    };
    comVisualizador(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        periodo(w, 4);
        localiza(w);
        duploClique(w, 0, "view_logJSON_ENVIO");
        duploClique(w, 0, "view_logJSON_RETORNO");
        MemoPopup* popup = w.grid_log->memoPopup();
        ASSERT_TRUE(popup && popup->isVisible());
        ASSERT_TRUE(popup->openButton()->isVisible());
        EXPECT_EQ(popup->openButton()->text(), "Abrir");
        popup->openButton()->click();
        EXPECT_FALSE(popup->isVisible());
        EXPECT_FALSE(w.pnlAguarde->isVisibleTo(&w));
    });
    EXPECT_THAT(mostrados, ElementsAre("{\"lote\":[{\"id\":1}]}", retorno)) << "each document whole";
}

// A logged weighing document of lot 4000 whose weighings changed after it was sent.
class ResendPreviewTest : public LogViewerTest {
  protected:
    ResendPreviewTest() {
        porta = simulador.start();
        elsewhere("UPDATE kravo_mat.integracao_api SET url = 'http://127.0.0.1:" + std::to_string(porta) +
                  "', senha = 'senha-do-teste' WHERE nome = 'QUILLORYAPI'");
    }
    std::string entradaDePesagens(const std::string& chave) {
        return committed(
            "INSERT INTO kravo_mat.integracao_log (id_integracao_recurso, identificador, chave_caracter, "
            "situacao, resolve_integracao, data_criacao_log) VALUES (3, 'enviarPesagensAbate "
            "(id_lote_abate)', '" +
            chave + "', 'ERRO', 1, localtimestamp) RETURNING id_integracao_log");
    }
    void mudaPesagens() {
        elsewhere(
            "UPDATE kravo_pec.carcaca_pesagem SET "
            "peso1 = CASE id_carcaca_pesagem WHEN 6103 THEN 131.75 ELSE peso1 END, "
            "id_ocorrencia_abate = CASE id_carcaca_pesagem WHEN 6103 THEN 4 END, "
            "nome_terminal = CASE id_carcaca_pesagem WHEN 6105 THEN NULL ELSE nome_terminal END "
            "WHERE id_lote_abate = 4000");
    }
    static void escolhe(TF_ConsoleIntegracaoDetalheLog& w, const std::string& id) {
        periodo(w, 0);
        w.edtHorarioInicial->setText("00:00");
        w.edtHorarioFinal->setText("23:59");
        localiza(w);
        ASSERT_TRUE(w.Q_Log.locate("ID_INTEGRACAO_LOG", {std::stoi(id)}));
    }

    sim::PlantApiSimulator simulador{"api", "senha-do-teste"};
    int porta = 0;
};

TEST_F(ResendPreviewTest, ShowsTheDifferencesFromTheSentDocumentFoldedToThem) {
    const std::string id = entradaDePesagens("4000");
    std::string logAntes;
    bool mostrada = false;
    onPreview = [&](ResendPreviewWindow& previa) {
        mostrada = true;
        EXPECT_TRUE(previa.statementLabel->text().contains("o que seria enviado neste momento"));
        EXPECT_TRUE(
            previa.statementLabel->text().contains("os dados podem mudar antes de um reenvio efetivo"));
        EXPECT_FALSE(previa.failureLabel->isVisibleTo(&previa));
        EXPECT_EQ(previa.summaryLabel->text(), "1 alterado, 1 incluído, 1 removido");
        ASSERT_EQ(previa.differenceList->topLevelItemCount(), 3);
        std::vector<std::string> linhas;
        for (int i = 0; i < 3; ++i)
            linhas.push_back(previa.differenceList->topLevelItem(i)->text(0).toStdString() + " " +
                             previa.differenceList->topLevelItem(i)->text(1).toStdString());
        const auto& enviado = *previa.sentView->outline();
        const auto& atual = *previa.currentView->outline();
        const auto pesagem = [&](int idPesagem) {
            const auto& pesagens = previa.sentView->value()->at("carcaca_pesagem");
            for (std::size_t i = 0; i < pesagens.size(); ++i)
                if (pesagens[i].at("id_carcaca_pesagem") == idPesagem)
                    return "carcaca_pesagem[" + std::to_string(i) + "]";
            return std::string("(none)");
        };
        const std::string terceira = pesagem(6103);
        const std::string quinta = pesagem(6105);
        EXPECT_THAT(linhas, testing::UnorderedElementsAre("Alterado " + terceira + ".peso1",
                                                          "Incluído " + terceira + ".id_ocorrencia_abate",
                                                          "Removido " + quinta + ".nome_terminal"));
        // Folded to the differences: what holds none is shut, the way to them open.
        for (const auto* view : {previa.sentView, previa.currentView}) {
            const auto& outline = *view->outline();
            EXPECT_TRUE(view->lineFolded(view->lineOfNode(outline.findPath("cnpj"))));
            EXPECT_TRUE(view->lineFolded(view->lineOfNode(outline.findPath("lote_abate"))));
            EXPECT_TRUE(view->lineFolded(view->lineOfNode(outline.findPath("carcaca_pesagem[0]"))));
            EXPECT_FALSE(view->lineFolded(view->lineOfNode(outline.findPath("carcaca_pesagem"))));
            EXPECT_FALSE(view->lineFolded(view->lineOfNode(outline.findPath(terceira))));
        }
        EXPECT_GE(atual.findPath(terceira + ".id_ocorrencia_abate"), 0);
        EXPECT_EQ(enviado.findPath(terceira + ".id_ocorrencia_abate"), -1);
        previa.differenceList->setCurrentItem(previa.differenceList->topLevelItem(0));
        previa.resize(1280, 720);
        screenshot(previa, "resend_preview");
    };
    comVisualizador(3, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        EXPECT_TRUE(w.b_PreVisualizar->isEnabled()) << "a REST resource";
        // The document as it was sent: built by the same client before the weighings changed.
        const ResendPreview original = w.quilloryAPI->previewResend(std::stod(id));
        elsewhere("UPDATE kravo_mat.integracao_log SET json_envio = '" + original.jsonEnvio +
                  "' WHERE id_integracao_log = " + id);
        mudaPesagens();
        logAntes = conteudoDoLog();
        escolhe(w, id);
        codeClick(w.b_PreVisualizar);
    });
    EXPECT_TRUE(mostrada);
    EXPECT_EQ(conteudoDoLog(), logAntes) << "nothing logged";
    EXPECT_TRUE(simulador.receivedRequests().empty()) << "nothing sent";
}

TEST_F(ResendPreviewTest, AFailingPreviewSaysWhyAndSendsNothing) {
    const std::string id = entradaDePesagens("lote-4000");
    const std::string logAntes = conteudoDoLog();
    bool mostrada = false;
    onPreview = [&](ResendPreviewWindow& previa) {
        mostrada = true;
        EXPECT_TRUE(previa.failureLabel->isVisibleTo(&previa));
        EXPECT_EQ(previa.failureLabel->text().toStdString(),
                  "Não foi possível montar o documento do reenvio: 'lote-4000' is not a valid number\n"
                  "Nada foi enviado.");
        EXPECT_EQ(previa.differenceList->topLevelItemCount(), 0);
        EXPECT_TRUE(previa.statementLabel->isVisibleTo(&previa));
        previa.resize(1100, 500);
        screenshot(previa, "resend_preview_failure");
    };
    comVisualizador(3, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        escolhe(w, id);
        codeClick(w.b_PreVisualizar);
    });
    EXPECT_TRUE(mostrada);
    EXPECT_EQ(conteudoDoLog(), logAntes);
    EXPECT_TRUE(simulador.receivedRequests().empty());
}

TEST_F(LogViewerTest, PreviewIsForRestResourcesOnly) {
    const int r = novoRecurso(3);  // consumed through a database procedure
    comVisualizador(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        EXPECT_FALSE(w.b_PreVisualizar->isEnabled());
        EXPECT_EQ(w.b_PreVisualizar->text(), "&Pré-visualizar");
    });
}

TEST_F(LogViewerTest, ExportsTheListedEntriesInDisplayOrderToCsv) {
    const int r = novoRecurso(3);
    const std::string a1 = entrada(r, "current_date::timestamp + interval '1 hour'", "'ERRO'", "'10'");
    entrada(r, "current_date::timestamp + interval '2 hours'", "'ERRO'", "'20'");
    const std::string a2 =
        entrada(r, "current_date::timestamp + interval '3 hours 4 minutes 5 seconds'", "'ERRO'", "'1;0'");
    committed(
        "UPDATE kravo_mat.integracao_log SET mensagem_retorno = 'peso \"inválido\"; refazer', "
        "json_envio = '{\"lote\":1}' WHERE id_integracao_log = " +
        a2 + " RETURNING 1");
    const std::string arquivo = (QDir::tempPath() + "/kravo_log_export.csv").toStdString();
    script.onSaveFile = [&](const std::string&) { return arquivo; };
    const auto leArquivo = [&] {
        QFile file(QString::fromStdString(arquivo));
        file.open(QIODevice::ReadOnly);
        return file.readAll().toStdString();
    };
    comVisualizador(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        periodo(w, 4);
        localiza(w);
        filtra(w, "view_logCHAVE", "1");  // shows 10 and 1;0, newest first

        script.answer(ModalResult::No);  // without the documents
        codeClick(w.b_ExportarCsv);
        ASSERT_FALSE(script.suggestedFileNames.empty());
        const QDate hoje = QDate::currentDate();
        EXPECT_EQ(script.suggestedFileNames.back(),
                  "log_Teste_do_log_" +
                      QDate(hoje.year(), hoje.month(), 1).toString("dd-MM-yyyy").toStdString() + "_a_" +
                      hoje.toString("dd-MM-yyyy").toStdString() + ".csv")
            << "the resource and the period";
        const std::string texto = leArquivo();
        ASSERT_EQ(texto.substr(0, 3), "\xEF\xBB\xBF");
        const std::string data = QDate::currentDate().toString("dd/MM/yyyy").toStdString();
        EXPECT_EQ(texto.substr(3),
                  "Id;Situação;Data/Hora do envio;Identificador;Chave;Id Resolve;Mensagem Retorno;"
                  "Informações Adicionais;Vínculos\r\n" +
                      a2 + ";ERRO;" + data +
                      " 03:04:05;teste;\"1;0\";;\"peso \"\"inválido\"\"; refazer\";;\r\n" + a1 + ";ERRO;" +
                      data + " 01:00:00;teste;10;;;;\r\n")
            << "the filtered rows in display order, no mark column, no documents";
        EXPECT_EQ(script.shownTexts().back(),
                  "Exportação concluída: 2 registro(s) gravado(s) em " + arquivo + ".");

        script.answer(ModalResult::Yes);  // with the documents, read whole
        codeClick(w.b_ExportarCsv);
        const std::string comDocumentos = leArquivo();
        EXPECT_NE(comDocumentos.find(";Arquivo (Enviado);Arquivo (Retorno);"), std::string::npos);
        EXPECT_NE(comDocumentos.find(";\"{\"\"lote\"\":1}\";"), std::string::npos);
        EXPECT_NE(comDocumentos.find(";" + std::string(10, 'x') + ";"), std::string::npos);
    });
    QFile::remove(QString::fromStdString(arquivo));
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
        const auto fundo = [&](int row) { return w.view_log->cellStyle(row, 1).background; };
        EXPECT_EQ(fundo(0), QColor(Qt::white));
        EXPECT_EQ(fundo(1), QColor(255, 255, 147));
        EXPECT_EQ(fundo(2), QColor(255, 174, 174));
        w.resize(1200, 500);
        screenshot(w, "log_viewer_colours");
    });
}

TEST_F(LogViewerTest, SubItemLevelOpensUnderItsEntryAndRunsItsMarkedItems) {
    const int r = novoRecurso(3, 1);
    const std::string comFalha = entrada(r, "current_date::timestamp + interval '1 second'", "'ERRO'");
    const std::string semFalha = entrada(r, "current_date::timestamp + interval '2 seconds'", "'ERRO'");
    const std::string antigo = entrada(r, "current_date - 40 + time '00:00'", "'ERRO'");
    const std::string falhou = subitem(comFalha, "GTA-1", "Falhou", 1);
    const std::string certo = subitem(comFalha, "GTA-2", "Success", 0);
    const std::string outro = subitem(semFalha, "GTA-3", "Success", 0);
    subitem(antigo, "GTA-0", "Falhou", 1);
    comVisualizador(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        periodo(w, 4);
        localiza(w);
        ASSERT_TRUE(w.grid_log->detailLevelVisible());
        EXPECT_FALSE(w.b_SelecionarTodos->isVisibleTo(&w));
        EXPECT_FALSE(w.view_log->columnByName("view_logSELECIONADO")->visible);
        EXPECT_THAT(listados(w.Q_Log), ElementsAre(semFalha, comFalha));
        EXPECT_THAT(listados(w.Q_Log_Item, "ID_INTEGRACAO_LOG_ITEM"),
                    UnorderedElementsAre(falhou, certo, outro))
            << "only the sub-items of the entries listed";

        // The entry with a failed sub-item shows its own sub-items open under it; the other stays shut.
        EXPECT_FALSE(w.grid_log->rowExpanded(0));
        ASSERT_TRUE(w.grid_log->rowExpanded(1));
        const auto abertos = w.grid_log->shownValues(
            *w.view_log_item, w.view_log_item->columnIndex("view_log_itemID_INTEGRACAO_LOG_ITEM"));
        std::vector<std::string> ids;
        for (const auto& id : abertos)
            ids.push_back(id.toString());
        EXPECT_THAT(ids, UnorderedElementsAre(falhou, certo));
        const int itemFalhou = ids[0] == falhou ? 0 : 1;
        ASSERT_TRUE(w.Q_Log_Item.locate("ID_INTEGRACAO_LOG_ITEM", {std::stoi(falhou)}));
        EXPECT_EQ(w.view_log_item->cellStyle(w.Q_Log_Item.recNo() - 1, 1).background, QColor(255, 174, 174));

        // A click on the sub-item's box marks it at once and makes its entry the current one.
        cliqueNoSubitem(w, 1, itemFalhou, "view_log_itemSELECIONADO");
        EXPECT_EQ(w.Q_Log_Item.state(), platform::db::DataSetState::Browse);
        EXPECT_THAT(idsMarcados(w.Q_Log_Item, "ID_INTEGRACAO_LOG_ITEM"), ElementsAre(falhou));
        EXPECT_EQ(w.Q_Log.fieldByName("ID_INTEGRACAO_LOG").asString(), comFalha);
        w.resize(1200, 500);
        screenshot(w, "log_viewer_subitems");

        codeClick(w.b_Executar);
        EXPECT_EQ(committed("SELECT string_agg(id::text, ',') FROM pkg_teste_log.resolvidos"), falhou)
            << "the resolution runs for the marked sub-item";
        EXPECT_EQ(script.shownTexts().back(), "Execução das integrações concluida.");
        EXPECT_EQ(marcados(w.Q_Log_Item), 0);
        EXPECT_TRUE(w.grid_log->rowExpanded(1)) << "the level stays open over the search";

        // Marking all (its button is hidden here) marks the sub-items under the entries shown.
        filtra(w, "view_logID_INTEGRACAO_LOG", semFalha);
        codeClick(w.b_SelecionarTodos);
        EXPECT_THAT(idsMarcados(w.Q_Log_Item, "ID_INTEGRACAO_LOG_ITEM"), ElementsAre(outro));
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
        w.grid_log->model()->setData(w.grid_log->masterIndex(linha, 0), Qt::Checked, Qt::CheckStateRole);
        codeClick(w.b_Executar);
        EXPECT_EQ(committed("SELECT count(*) FROM kravo_mat.integracao_log WHERE id_integracao_log > " +
                            falha + " AND id_integracao_recurso = 1 AND situacao = 'OK'"),
                  "1");
        w.RbSituacaoTodos->setChecked(true);
        localiza(w);
        ASSERT_TRUE(w.Q_Log.locate("ID_INTEGRACAO_LOG", {std::stoi(falha)}));
        EXPECT_EQ(w.view_log->cellStyle(w.Q_Log.recNo() - 1, 1).background, QColor(255, 255, 147));
    });
    EXPECT_EQ(simulador.receivedRequests().size(), 1u);
}

TEST_F(LogViewerTest, RunAgainOfASubItemOfARestResourceSendsItsEntrysExchangeAndNoOther) {
    sim::PlantApiSimulator simulador{"api", "senha-do-teste"};
    const int porta = simulador.start();
    elsewhere(
        "UPDATE kravo_mat.integracao_api SET url = 'http://127.0.0.1:" + std::to_string(porta) +
        "', senha = 'senha-do-teste' WHERE nome = 'QUILLORYAPI';"
        "UPDATE kravo_mat.integracao_recurso SET gravar_log_subitem = 1 WHERE id_integracao_recurso = 1");
    const auto entradaRest = [this](int recurso, const char* identificador, int chave) {
        return committed(
            "INSERT INTO kravo_mat.integracao_log (id_integracao_recurso, identificador, chave, "
            "chave_caracter, situacao, resolve_integracao) VALUES (" +
            std::to_string(recurso) + ", '" + identificador + "', " + std::to_string(chave) + ", '" +
            std::to_string(chave) + "', 'ERRO', 1) RETURNING id_integracao_log");
    };
    const std::string pesagens = entradaRest(3, "enviarPesagensAbate (id_lote_abate)", 4001);
    const std::string recebimento = entradaRest(1, "enviarRecebimento (Ordem Compra Gado)", 1001);
    // Entries and sub-items are numbered by separate sequences: this sub-item has the other entry's id.
    committed(
        "INSERT INTO kravo_mat.integracao_log_item (id_integracao_log_item, id_integracao_log, chave, "
        "situacao, mensagem_retorno, resolve_integracao) VALUES (" +
        pesagens + ", " + recebimento + ", '1001', 'ERRO', 'Falhou', 1) RETURNING id_integracao_log_item");
    comVisualizador(1, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        periodo(w, 4);
        localiza(w);
        ASSERT_TRUE(w.grid_log->detailLevelVisible());
        ASSERT_TRUE(w.Q_Log.locate("ID_INTEGRACAO_LOG", {std::stoi(recebimento)}));
        const int linha = w.Q_Log.recNo() - 1;
        ASSERT_TRUE(w.grid_log->rowExpanded(linha));
        cliqueNoSubitem(w, linha, 0, "view_log_itemSELECIONADO");
        EXPECT_THAT(idsMarcados(w.Q_Log_Item, "ID_INTEGRACAO_LOG_ITEM"), ElementsAre(pesagens));
        codeClick(w.b_Executar);
    });
    std::vector<std::string> enviados;
    for (const sim::ReceivedRequest& pedido : simulador.receivedRequests())
        enviados.push_back(pedido.method + " " + pedido.target);
    EXPECT_THAT(enviados, ElementsAre(testing::EndsWith("/recebimento"))) << "the order's receipt only";
}

TEST_F(LogViewerTest, OnASaturdayTheWeekPresetsAreThatWeekAndTheOneBefore) {
    comVisualizador(novoRecurso(3), [&](TF_ConsoleIntegracaoDetalheLog& w) {
        // The presets' own statement with the server's clock read on Saturday 19/12/2026.
        platform::db::Query datas{"Data_Base"};
        for (std::string linha : w.Q_Datas.sql().lines()) {
            for (size_t at = linha.find("SYSDATE"); at != std::string::npos; at = linha.find("SYSDATE"))
                linha.replace(at, 7, "TIMESTAMP '2026-12-19 10:00:00'");
            datas.sql().add(linha);
        }
        datas.open();
        const auto dias = [&](const char* inicial, const char* final) {
            return datas.fieldByName(inicial).asDateTime().shortDate() + " " +
                   datas.fieldByName(final).asDateTime().shortDate();
        };
        EXPECT_EQ(dias("ESTA_SEMANA_INICIAL", "ESTA_SEMANA_FINAL"), "13/12/2026 19/12/2026");
        EXPECT_EQ(dias("SEMANA_PASSADA_INICIAL", "SEMANA_PASSADA_FINAL"), "06/12/2026 12/12/2026");
    });
}

TEST_F(LogViewerTest, WeekEndsOnSaturday) {
    // 15/12/2026 is a Tuesday: its week runs from Sunday 13 to Saturday 19.
    EXPECT_EQ(committed("SELECT to_char(trunc(next_day(date '2026-12-15', 7)) - 6, 'DD/MM/YYYY') || ' ' || "
                        "to_char(trunc(next_day(date '2026-12-15', 7)), 'DD/MM/YYYY')"),
              "13/12/2026 19/12/2026");
}

}  // namespace

TEST_F(LogViewerTest, TheWaitingPanelIsCentredOverTheGridAndGoesWhenTheSearchFails) {
    const int r = novoRecurso(3);
    comVisualizador(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        ASSERT_EQ(w.pnlAguarde->parentWidget(), w.grid_log);
        w.pnlAguarde->showWhileWorking();
        const QPoint offset = w.pnlAguarde->geometry().center() - w.grid_log->rect().center();
        EXPECT_LE(offset.manhattanLength(), 2);
        EXPECT_GE(w.pnlAguarde->width(), w.pnlAguarde->fontMetrics().horizontalAdvance(w.pnlAguarde->text()));
        screenshot(w, "log-viewer-waiting");
        w.pnlAguarde->hide();

        elsewhere("ALTER TABLE kravo_mat.integracao_log RENAME COLUMN informacoes TO informacoes_antigas");
        localiza(w);
        EXPECT_EQ(errors.size(), 1u) << "the server's refusal reaches the error dialog";
        EXPECT_FALSE(w.pnlAguarde->isVisibleTo(&w));
        errors.clear();
    });
}

TEST_F(LogViewerTest, OpensWithTheFocusOnTheFirstFilterNotOnSair) {
    const struct {
        int recurso;
        const char* focused;
    } cases[] = {{novoRecurso(3), "combo_periodos"}, {novoRecurso(2), "ComboEmpresa"}};
    TF_ConsoleIntegracao& console = openConsole();
    console.MainTable.close();
    console.MainTable.open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.focused);
        selectResource(c.recurso);
        std::string focused;
        script.onModal = [&](Form& window) {
            auto& w = dynamic_cast<TF_ConsoleIntegracaoDetalheLog&>(window);
            focused = w.activeControl() ? w.activeControl()->objectName().toStdString() : "";
            window.closeForm();
        };
        codeClick(console.B_Detalhe);
        EXPECT_EQ(focused, c.focused);
    }
    EXPECT_THAT(errors, IsEmpty());
}

TEST_F(LogViewerTest, RunningMarkedEntriesShowsItsProgressAndCancelStopsAfterTheCurrentOne) {
    const int r = novoRecurso(3);
    for (int i = 1; i <= 4; ++i)
        entrada(r, "current_date::timestamp + interval '" + std::to_string(i) + " seconds'", "'ERRO'",
                "'CHAVE" + std::to_string(i) + "'");
    comVisualizador(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        periodo(w, 4);
        localiza(w);
        codeClick(w.b_SelecionarTodos);
        std::vector<std::string> shown;
        script.onProgress = [&](platform::ui::WorkProgress& progress) {
            shown.push_back(progress.text().toStdString());
            EXPECT_TRUE(progress.isVisible());
            EXPECT_TRUE(progress.cancelButton()->isVisible());
            EXPECT_FALSE(w.B_Localiza->isEnabled()) << "only Cancelar acts while it runs";
            EXPECT_EQ(progress.bar()->maximum(), 4);
            EXPECT_EQ(progress.bar()->value(), static_cast<int>(shown.size()) - 1);
            if (shown.size() == 1)
                screenshot(w, "log-viewer-running");
            if (shown.size() == 2)
                QTest::mouseClick(progress.cancelButton(), Qt::LeftButton);
        };
        codeClick(w.b_Executar);
        EXPECT_THAT(shown, ElementsAre("Executando 1 de 4", "Executando 2 de 4"));
        EXPECT_EQ(committed("SELECT count(*) FROM pkg_teste_log.resolvidos"), "1")
            << "the entry that ran ended; none after it ran";
        EXPECT_EQ(script.shownTexts().back(), "Execução das integrações concluida.");
        EXPECT_FALSE(w.pnlProgresso->isVisibleTo(&w));
        EXPECT_TRUE(w.B_Localiza->isEnabled());

        shown.clear();
        script.onProgress = [&](platform::ui::WorkProgress& progress) {
            shown.push_back(progress.text().toStdString());
        };
        codeClick(w.b_SelecionarTodos);
        codeClick(w.b_Executar);
        EXPECT_EQ(shown.size(), 4u) << "a new run starts without the old cancellation";
    });
}

TEST_F(LogViewerTest, CaptionsFollowTheModulesLanguage) {
    const struct {
        int language;
        const char* title;
        const char* executar;
        const char* situacao;
        const char* todos;
        const char* erro;
        const char* aguarde;
        const char* restaurar;
    } cases[] = {
        {2, "Consola de Integración - LOG", "E&jecutar", "Situación", "Todos", "Integración con error",
         "...Espere, cargando datos", "Restaurar &filtro"},
        {3, "Integration Console - LOG", "&Run", "Status", "All", "Integration with errors",
         "...Please wait, loading data", "Restore &filter"},
        {1, "Console de Integração - LOG", "E&xecutar", "Situação", "Todos", "Integração com erro",
         "...Aguarde Carregando dados", "Restaurar &filtro"},
    };
    comVisualizador(novoRecurso(3), [&](TF_ConsoleIntegracaoDetalheLog& w) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.language);
            DataModule_Library->siLangDispatcher_Main.setActiveLanguage(c.language);
            EXPECT_EQ(w.windowTitle().toStdString(), c.title);
            EXPECT_EQ(w.b_Executar->text().toStdString(), c.executar);
            EXPECT_EQ(w.findChild<QLabel*>("lblSituacao")->text().toStdString(), c.situacao);
            EXPECT_EQ(w.RbSituacaoTodos->text().toStdString(), c.todos);
            EXPECT_EQ(w.findChild<QLabel*>("lblIntegracaoErro")->text().toStdString(), c.erro);
            EXPECT_EQ(w.pnlAguarde->text().toStdString(), c.aguarde);
            EXPECT_EQ(w.b_RestaurarFiltro->text().toStdString(), c.restaurar);
            screenshot(w, QString("log-viewer-language-%1").arg(c.language));
        }
    });
}

TEST_F(LogViewerTest, ColumnsPeriodsAndTheNewCommandsFollowTheModulesLanguage) {
    const struct {
        int language;
        const char* enviado;
        const char* retornoDoItem;
        const char* mesAtual;
        const char* semDados;
        const char* preview;
        const char* exportar;
        const char* abrir;
    } cases[] = {
        {2, "Archivo (enviado)", "Archivo de respuesta", "Mes actual",
         "Sin datos, haga clic en el botón Encontra", "&Vista previa", "Exportar a &CSV", "Abrir"},
        {3, "File (sent)", "Response file", "This month", "No data, click the Find button", "Pre&view",
         "Export to &CSV", "Open"},
        {1, "Arquivo (Enviado)", "Arquivo Retorno", "Mês Atual", "Sem dados, clique no botão Localiza",
         "&Pré-visualizar", "Exportar &CSV", "Abrir"},
    };
    comVisualizador(novoRecurso(3), [&](TF_ConsoleIntegracaoDetalheLog& w) {
        w.combo_periodos->setCurrentIndex(4);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.language);
            DataModule_Library->siLangDispatcher_Main.setActiveLanguage(c.language);
            EXPECT_EQ(w.view_log->columnByName("view_logJSON_ENVIO")->caption.toStdString(), c.enviado);
            EXPECT_EQ(w.view_log_item->columnByName("view_log_itemARQUIVO_RETORNO")->caption.toStdString(),
                      c.retornoDoItem);
            EXPECT_EQ(w.combo_periodos->currentIndex(), 4) << "the chosen period stays chosen";
            EXPECT_EQ(w.combo_periodos->currentText().toStdString(), c.mesAtual);
            EXPECT_EQ(w.combo_periodos->count(), 7);
            EXPECT_EQ(w.grid_log->emptyText().toStdString(), c.semDados);
            EXPECT_EQ(w.b_PreVisualizar->text().toStdString(), c.preview);
            EXPECT_EQ(w.b_ExportarCsv->text().toStdString(), c.exportar);
            ASSERT_TRUE(w.grid_log->memoPopup());
            EXPECT_EQ(w.grid_log->memoPopup()->findChild<QPushButton*>("MemoPopupOpen")->text().toStdString(),
                      c.abrir);
            screenshot(w, QString("log-viewer-columns-language-%1").arg(c.language));
        }
    });
}

TEST_F(LogViewerTest, TheDocumentAndPreviewWindowsFollowTheModulesLanguage) {
    const struct {
        int language;
        const char* documento;
        const char* previa;
        const char* atual;
        const char* arvore;
        const char* palavra;
        const char* chave;
        const char* nenhuma;
    } cases[] = {
        {2, "Consola de Integración - Json", "Consola de Integración - Vista previa del reenvío",
         "Documento que se enviaría ahora", "Árbol", "Palabra completa", "Clave", "Ninguna coincidencia"},
        {3, "Integration Console - Json", "Integration Console - Resend preview",
         "Document that would be sent now", "Tree", "Whole word", "Key", "No matches"},
        {1, "Console de Integração - Json", "Console de Integração - Pré-visualização do reenvio",
         "Documento que seria enviado agora", "Árvore", "Palavra inteira", "Chave", "Nenhuma ocorrência"},
    };
    TF_ConsoleIntegracaoDetalheLogJson documento;
    documento.Memo1->setDocument(R"({"recebimento": [{"peso": 250.5}]})");
    documento.Memo1->findBar()->textBox()->setText("nada disso");
    ResendPreviewWindow previa;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        DataModule_Library->siLangDispatcher_Main.setActiveLanguage(c.language);
        EXPECT_EQ(documento.windowTitle().toStdString(), c.documento);
        EXPECT_EQ(documento.findChild<QToolButton*>("TreeButton")->text().toStdString(), c.arvore);
        EXPECT_EQ(documento.findChild<QCheckBox*>("FindWholeWord")->text().toStdString(), c.palavra);
        EXPECT_EQ(documento.Memo1->tree()->model()->headerData(0, Qt::Horizontal).toString().toStdString(),
                  c.chave);
        EXPECT_EQ(documento.Memo1->findBar()->countLabel()->text().toStdString(), c.nenhuma)
            << "the count shown follows the language";
        EXPECT_EQ(previa.windowTitle().toStdString(), c.previa);
        EXPECT_EQ(previa.findChild<QLabel*>("currentViewTitle")->text().toStdString(), c.atual);
        // Each of the two document views, not only the first one found.
        for (QToolButton* arvore : previa.findChildren<QToolButton*>("TreeButton"))
            EXPECT_EQ(arvore->text().toStdString(), c.arvore);
        EXPECT_EQ(previa.findChildren<QToolButton*>("TreeButton").size(), 2);
    }
}

TEST_F(LogViewerTest, TheTimeStripKeepsItsPositionsWhateverTheWindowsWidth) {
    comVisualizador(novoRecurso(3), [&](TF_ConsoleIntegracaoDetalheLog& w) {
        QApplication::processEvents();
        ASSERT_TRUE(w.PNLHorario->isVisibleTo(&w));
        const auto posicoes = [&] {
            return std::vector<int>{w.PNLHorario->x(), w.PNLHorario->width(), w.edtHorarioInicial->x(),
                                    w.edtHorarioFinal->x()};
        };
        const std::vector<int> maximizada = posicoes();
        EXPECT_EQ(w.PNLHorario->width(), w.PNLHorario->sizeHint().width());
        EXPECT_LT(w.edtHorarioFinal->x() - (w.edtHorarioInicial->x() + w.edtHorarioInicial->width()), 30)
            << "only the label \"a\" between the two time boxes";
        screenshot(w, "log-viewer-time-strip");
        w.setWindowState(Qt::WindowNoState);
        w.resize(900, 600);
        QApplication::processEvents();
        EXPECT_EQ(posicoes(), maximizada);
    });
}

namespace {

// A failed exchange of the plant API run again through the simulator, and the ties that run leaves
// between the entries.
class LogLinksTest : public LogViewerTest {
  protected:
    LogLinksTest() {
        // The demo's own failures of the same order would be settled by the same runs.
        elsewhere("DELETE FROM kravo_mat.integracao_log WHERE id_integracao_recurso = 1");
        porta = simulador.start();
        elsewhere("UPDATE kravo_mat.integracao_api SET url = 'http://127.0.0.1:" + std::to_string(porta) +
                  "', senha = 'senha-do-teste' WHERE nome = 'QUILLORYAPI'");
    }
    // Order 1001 goes through production line 1, which sends online.
    std::string recebimentoComFalha() {
        return committed(
            "INSERT INTO kravo_mat.integracao_log (id_integracao_recurso, identificador, chave, "
            "chave_caracter, "
            "situacao, mensagem_retorno, resolve_integracao) VALUES (1, 'enviarRecebimento (Ordem Compra "
            "Gado)', 1001, '1001', 'ERRO', 'Ordem recusada', 1) RETURNING id_integracao_log");
    }
    void recusaRecebimentos() {
        simulador.setAnswer("/recebimento", {200, R"({"result":0,"status":"Ordem inexistente"})"});
    }
    void aceitaRecebimentos() { simulador.setAnswer("/recebimento", {}); }
    // The user marks the entry and runs it again; the viewer searches again afterwards.
    static void executaDeNovo(TF_ConsoleIntegracaoDetalheLog& w, const std::string& id) {
        ASSERT_TRUE(w.Q_Log.locate("ID_INTEGRACAO_LOG", {std::stoi(id)}));
        const int linha = w.grid_log->gridModel().shownRow(w.Q_Log.recNo() - 1);
        w.grid_log->model()->setData(w.grid_log->masterIndex(linha, 0), Qt::Checked, Qt::CheckStateRole);
        codeClick(w.b_Executar);
    }
    static std::string atual(TF_ConsoleIntegracaoDetalheLog& w) {
        return w.Q_Log.fieldByName("ID_INTEGRACAO_LOG").asString();
    }
    // The shown row of a listed entry; -1 when the filter hides it.
    static int linhaDe(TF_ConsoleIntegracaoDetalheLog& w, const std::string& id) {
        const int f = w.Q_Log.fieldByName("ID_INTEGRACAO_LOG").index();
        for (int row = 0; row < w.Q_Log.recordCount(); ++row)
            if (w.Q_Log.rowValue(row, f).toString() == id)
                return w.grid_log->gridModel().shownRow(row);
        return -1;
    }
    static void ctrlEnter(TF_ConsoleIntegracaoDetalheLog& w, const std::string& id) {
        const int linha = linhaDe(w, id);
        ASSERT_GE(linha, 0);
        w.grid_log->setCurrentIndex(w.grid_log->masterIndex(linha, 1));
        QCoreApplication::processEvents();
        QTest::keyClick(w.grid_log, Qt::Key_Return, Qt::ControlModifier);
    }
    static QString celula(TF_ConsoleIntegracaoDetalheLog& w, const std::string& id, const char* coluna) {
        return w.view_log->cellText(w.grid_log->gridModel().masterRow(linhaDe(w, id)),
                                    w.view_log->columnIndex(coluna));
    }
    // The tooltip the user sees resting the mouse over a cell of the entry.
    static QString dica(TF_ConsoleIntegracaoDetalheLog& w, const std::string& id) {
        const QRect celula = w.grid_log->visualRect(
            w.grid_log->masterIndex(linhaDe(w, id), w.view_log->columnIndex("view_logCHAVE")));
        QHelpEvent evento(QEvent::ToolTip, celula.center(),
                          w.grid_log->viewport()->mapToGlobal(celula.center()));
        QApplication::sendEvent(w.grid_log->viewport(), &evento);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
    std::string horaDe(const std::string& id) {
        return committed(
            "SELECT to_char(data_criacao_log, 'HH24:MI:SS') FROM kravo_mat.integracao_log "
            "WHERE id_integracao_log = " +
            id);
    }
    std::string ultimaEntrada() {
        return committed("SELECT max(id_integracao_log) FROM kravo_mat.integracao_log");
    }

    sim::PlantApiSimulator simulador{"api", "senha-do-teste"};
    int porta = 0;
};

}  // namespace

TEST_F(LogLinksTest, AResolvedFailureLeadsToTheEntryItsRunWroteAndThatEntryBackToIt) {
    const std::string falha = recebimentoComFalha();
    comVisualizador(1, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        periodo(w, 4);
        localiza(w);
        ASSERT_TRUE(w.rbSituacaoErro->isChecked());
        executaDeNovo(w, falha);
        const std::string novo = ultimaEntrada();
        ASSERT_NE(novo, falha);
        EXPECT_EQ(committed("SELECT situacao || ' ' || id_resolve_integracao FROM kravo_mat.integracao_log l "
                            "WHERE id_integracao_log = " +
                            falha),
                  "ERRO " + novo);
        // Only errors are listed: the entry the run wrote is not.
        EXPECT_EQ(linhaDe(w, novo), -1);
        ASSERT_GE(linhaDe(w, falha), 0);
        EXPECT_EQ(celula(w, falha, "view_logID_RESOLVE_INTEGRACAO").toStdString(), novo);

        duploClique(w, linhaDe(w, falha), "view_logID_RESOLVE_INTEGRACAO");
        EXPECT_EQ(atual(w), novo);
        EXPECT_TRUE(w.RbSituacaoTodos->isChecked());
        EXPECT_TRUE(w.pnlVinculo->isVisibleTo(&w));
        EXPECT_EQ(w.lblVinculo->text().toStdString(), "Registro " + novo +
                                                          ", cuja execução resolveu o registro " + falha +
                                                          ". O filtro foi ampliado para mostrá-lo.");
        EXPECT_TRUE(w.b_RestaurarFiltro->isVisibleTo(&w));
        // The run that settled the failure was its second try.
        EXPECT_EQ(celula(w, novo, "view_logVINCULOS").toStdString(), "Resolveu 1; 2 tentativas");
        EXPECT_EQ(dica(w, novo).toStdString(),
                  "2 tentativas; última às " + horaDe(novo) + "\nResolveu 1 registro(s) com falha");
        w.resize(1366, 768);  // as maximized on the users' screens
        screenshot(w, "log-viewer-after-following-a-link");

        // Back: the entry the run wrote lists the one failure it settled, which becomes current.
        ctrlEnter(w, novo);
        EXPECT_EQ(atual(w), falha);
        EXPECT_EQ(w.lblVinculo->text().toStdString(),
                  "Registro " + falha + ", com falha, resolvido pelo registro " + novo + ".");

        codeClick(w.b_RestaurarFiltro);
        EXPECT_TRUE(w.rbSituacaoErro->isChecked());
        EXPECT_EQ(linhaDe(w, novo), -1);
        EXPECT_EQ(atual(w), falha);
        EXPECT_FALSE(w.b_RestaurarFiltro->isVisibleTo(&w));
        EXPECT_EQ(w.lblVinculo->text().toStdString(), "Filtro restaurado.");
    });
    EXPECT_THAT(errors, IsEmpty());
    EXPECT_EQ(simulador.receivedRequests().size(), 1u);
}

TEST_F(LogLinksTest, AFailureRunAgainAndFailingAgainListsItsAttemptsInOrder) {
    recusaRecebimentos();
    const std::string falha = recebimentoComFalha();
    std::vector<std::string> listadas;
    std::string escolhida;
    onLinks = [&](LogLinksWindow& lista) {
        EXPECT_EQ(lista.windowTitle().toStdString(), "Tentativas do registro " + falha);
        listadas.clear();
        for (int i = 0; i < lista.list->topLevelItemCount(); ++i)
            listadas.push_back(lista.list->topLevelItem(i)->text(0).toStdString() + " " +
                               lista.list->topLevelItem(i)->text(2).toStdString());
        screenshot(lista, "log-viewer-attempts-list");
        lista.choose(lista.list->topLevelItemCount() - 1);
    };
    comVisualizador(1, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        periodo(w, 4);
        localiza(w);
        executaDeNovo(w, falha);
        const std::string segunda = ultimaEntrada();
        // The second attempt is run from the first one's own failed entry: still one list of attempts.
        executaDeNovo(w, segunda);
        const std::string terceira = ultimaEntrada();
        ASSERT_NE(segunda, terceira);
        for (const std::string& id : {falha, segunda, terceira}) {
            SCOPED_TRACE(id);
            EXPECT_EQ(celula(w, id, "view_logVINCULOS").toStdString(), "3 tentativas");
            EXPECT_EQ(dica(w, id).toStdString(), "3 tentativas; última às " + horaDe(terceira));
        }
        ctrlEnter(w, falha);
        EXPECT_THAT(listadas, ElementsAre(falha + " ERRO", segunda + " ERRO", terceira + " ERRO"));
        EXPECT_EQ(atual(w), terceira);
        EXPECT_EQ(w.lblVinculo->text().toStdString(),
                  "Registro " + terceira + ": tentativa 3 de 3 do registro " + falha + ".");

        // The plant accepts it now: the fourth attempt settles the failure and both failed attempts.
        aceitaRecebimentos();
        executaDeNovo(w, terceira);
        const std::string resolvido = ultimaEntrada();
        EXPECT_EQ(committed("SELECT string_agg(id_integracao_log::text, ',' ORDER BY id_integracao_log) "
                            "FROM kravo_mat.integracao_log WHERE id_resolve_integracao = " +
                            resolvido),
                  falha + "," + segunda + "," + terceira);
        w.RbSituacaoTodos->setChecked(true);
        localiza(w);
        EXPECT_EQ(celula(w, resolvido, "view_logVINCULOS").toStdString(), "Resolveu 3; 4 tentativas");
    });
    EXPECT_THAT(errors, IsEmpty());
    EXPECT_EQ(simulador.receivedRequests().size(), 3u);
}

TEST_F(LogLinksTest, AnEntryWithoutTiesSaysSoAndLeavesTheFilterAlone) {
    const std::string falha = recebimentoComFalha();
    comVisualizador(1, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        periodo(w, 4);
        localiza(w);
        ctrlEnter(w, falha);
        EXPECT_EQ(atual(w), falha);
        EXPECT_EQ(w.lblVinculo->text().toStdString(),
                  "O registro " + falha +
                      " não foi resolvido nem executado novamente, e não resolveu outros registros.");
        EXPECT_FALSE(w.b_RestaurarFiltro->isVisibleTo(&w));
        EXPECT_TRUE(w.rbSituacaoErro->isChecked());
        EXPECT_TRUE(celula(w, falha, "view_logVINCULOS").isEmpty());
    });
    EXPECT_TRUE(simulador.receivedRequests().empty());
}

TEST_F(LogLinksTest, FollowingWidensPeriodSituationAndTheGridsFilterAndRestoreGivesThemBack) {
    if (pertoDaMeiaNoite())
        GTEST_SKIP() << "the hour window crosses midnight";
    const std::string resolvedor = committed(
        "INSERT INTO kravo_mat.integracao_log (id_integracao_recurso, identificador, chave_caracter, "
        "situacao) "
        "VALUES (1, 'enviarRecebimento (Ordem Compra Gado)', '1001', 'OK') RETURNING id_integracao_log");
    const std::string falha = committed(
        "INSERT INTO kravo_mat.integracao_log (id_integracao_recurso, data_criacao_log, identificador, "
        "chave_caracter, situacao, resolve_integracao, id_resolve_integracao) VALUES (1, "
        "date_trunc('day', localtimestamp(0)) - interval '14 hours', 'enviarRecebimento (Ordem Compra "
        "Gado)', "
        "'1001', 'ERRO', 0, " +
        resolvedor + ") RETURNING id_integracao_log");
    comVisualizador(1, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        periodo(w, 1);  // yesterday, from 08:00 to 18:00
        w.edtHorarioInicial->setText("08:00");
        w.edtHorarioFinal->setText("18:00");
        localiza(w);
        filtra(w, "view_logSITUACAO", "ERRO");
        ASSERT_GE(linhaDe(w, falha), 0);

        duploClique(w, linhaDe(w, falha), "view_logID_RESOLVE_INTEGRACAO");
        EXPECT_EQ(atual(w), resolvedor);
        EXPECT_EQ(w.combo_periodos->currentIndex(), 6) << "Personalizado";
        EXPECT_TRUE(w.PNLData->isVisibleTo(&w));
        EXPECT_FALSE(w.PNLHorario->isVisibleTo(&w));
        EXPECT_TRUE(w.RbSituacaoTodos->isChecked());
        EXPECT_FALSE(w.grid_log->filterRowVisible());
        EXPECT_GE(linhaDe(w, falha), 0) << "the widened period still holds the entry followed from";

        codeClick(w.b_RestaurarFiltro);
        EXPECT_EQ(w.combo_periodos->currentIndex(), 1);
        EXPECT_TRUE(w.PNLHorario->isVisibleTo(&w));
        EXPECT_EQ(w.edtHorarioInicial->text().toStdString(), "08:00");
        EXPECT_TRUE(w.rbSituacaoErro->isChecked());
        EXPECT_TRUE(w.grid_log->filterRowVisible());
        EXPECT_EQ(w.grid_log->filterBox(w.view_log->columnIndex("view_logSITUACAO"))->text().toStdString(),
                  "ERRO");
        EXPECT_EQ(linhaDe(w, resolvedor), -1);
        EXPECT_EQ(atual(w), falha);
    });
}
