// The log viewer and the windows it opens in each of the module's languages.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "tests/console/LogViewerTest.h"

// The viewer is opened once and the language is switched while it stays open, so the captions have
// to be rewritten on the living window and not merely set when it is built. Language 1 stands last
// in the table, which leaves the shared dispatcher on Portuguese when the test ends; keep it last
// when adding a language.
TEST_F(LogViewerTest, CaptionsFollowTheModulesLanguage) {
    const struct {
        int language;
        const char* title;
        // The ampersand belongs to the text that text() returns, so the access key is compared
        // along with the word: "E&jecutar" answers to J, "&Run" to R and "E&xecutar" to X.
        const char* runCaption;
        const char* situation;
        const char* all;
        const char* error;
        const char* waitCaption;
        const char* restoreCaption;
    } cases[] = {
        {2, "Consola de Integración - LOG", "E&jecutar", "Situación", "Todos", "Integración con error",
         "...Espere, cargando datos", "Restaurar &filtro"},
        {3, "Integration Console - LOG", "&Run", "Status", "All", "Integration with errors",
         "...Please wait, loading data", "Res&tore filter"},
        {1, "Console de Integração - LOG", "E&xecutar", "Situação", "Todos", "Integração com erro",
         "...Aguarde Carregando dados", "Restaurar &filtro"},
    };
    withViewer(newResource({.api = 3}), [&](TF_ConsoleIntegracaoDetalheLog& w) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.language);
            // The texts are read straight after this call, with no event processing between, so
            // the windows must take the new language before it returns.
            DataModule_Library->siLangDispatcher_Main.setActiveLanguage(c.language);
            EXPECT_EQ(w.windowTitle().toStdString(), c.title);
            EXPECT_EQ(w.b_Executar->text().toStdString(), c.runCaption);
            // Labels without a member to reach them by are found by object name. findChild gives
            // null for an unknown name, so renaming the label in the window means renaming it here
            // too.
            EXPECT_EQ(w.findChild<QLabel*>("lblSituacao")->text().toStdString(), c.situation);
            EXPECT_EQ(w.RbSituacaoTodos->text().toStdString(), c.all);
            EXPECT_EQ(w.findChild<QLabel*>("lblIntegracaoErro")->text().toStdString(), c.error);
            EXPECT_EQ(w.pnlAguarde->text().toStdString(), c.waitCaption);
            EXPECT_EQ(w.b_RestaurarFiltro->text().toStdString(), c.restoreCaption);
            screenshot(w, QString("log-viewer-language-%1").arg(c.language));
        }
    });
}

// Covers texts that are not plain captions of the window: column headings, the items of a list,
// the text of an empty grid and a button inside the grid's popup.
TEST_F(LogViewerTest, ColumnsPeriodsAndTheNewCommandsFollowTheModulesLanguage) {
    const struct {
        int language;
        const char* sent;
        const char* itemAnswer;
        const char* currentMonth;
        const char* noData;
        const char* previewCaption;
        const char* exportCaption;
        const char* openCaption;
    } cases[] = {
        {2, "Archivo (enviado)", "Archivo de respuesta", "Mes actual",
         "Sin datos, haga clic en el botón Encontra", "&Vista previa", "E&xportar a CSV", "Abrir"},
        {3, "File (sent)", "Response file", "This month", "No data, click the Find button", "Pre&view",
         "Export to &CSV", "Open"},
        {1, "Arquivo (Enviado)", "Arquivo Retorno", "Mês Atual", "Sem dados, clique no botão Localiza",
         "Pré-&visualizar", "Exportar &CSV", "Abrir"},
    };
    withViewer(newResource({.api = 3}), [&](TF_ConsoleIntegracaoDetalheLog& w) {
        // Picked before the loop so that each switch meets a list with a choice already made.
        // Index 4 is the current month, as the currentMonth texts show.
        w.combo_periodos->setCurrentIndex(4);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.language);
            DataModule_Library->siLangDispatcher_Main.setActiveLanguage(c.language);
            EXPECT_EQ(w.view_log->columnByName("view_logJSON_ENVIO")->caption.toStdString(), c.sent);
            EXPECT_EQ(w.view_log_item->columnByName("view_log_itemARQUIVO_RETORNO")->caption.toStdString(),
                      c.itemAnswer);
            // Rewriting the items by clearing and refilling the list would lose the selection,
            // which is why the index is checked as well as the text.
            EXPECT_EQ(w.combo_periodos->currentIndex(), 4) << "the chosen period stays chosen";
            EXPECT_EQ(w.combo_periodos->currentText().toStdString(), c.currentMonth);
            // Catches items that are added instead of replaced: seven more on the first switch
            // would make 14.
            EXPECT_EQ(w.combo_periodos->count(), 7);
            EXPECT_EQ(w.grid_log->emptyText().toStdString(), c.noData);
            EXPECT_EQ(w.b_PreVisualizar->text().toStdString(), c.previewCaption);
            EXPECT_EQ(w.b_ExportarCsv->text().toStdString(), c.exportCaption);
            // The popup is dereferenced next, so a missing one must end the lambda here. ASSERT
            // leaves only the lambda, not the whole test.
            ASSERT_TRUE(w.grid_log->memoPopup());
            EXPECT_EQ(w.grid_log->memoPopup()->findChild<QPushButton*>("MemoPopupOpen")->text().toStdString(),
                      c.openCaption);
            screenshot(w, QString("log-viewer-columns-language-%1").arg(c.language));
        }
    });
}

// Both windows are built once, ahead of the loop, and never rebuilt, so each title and caption
// read below comes from a switch of language on an existing window.
TEST_F(LogViewerTest, TheDocumentAndPreviewWindowsFollowTheModulesLanguage) {
    const struct {
        int language;
        const char* document;
        const char* preview;
        const char* current;
        const char* treeCaption;
        const char* wholeWordCaption;
        const char* key;
        const char* noMatches;
    } cases[] = {
        {2, "Consola de Integración - Json", "Consola de Integración - Vista previa del reenvío",
         "Documento que se enviaría ahora", "Árbol", "Palabra completa", "Clave", "Ninguna coincidencia"},
        {3, "Integration Console - Json", "Integration Console - Resend preview",
         "Document that would be sent now", "Tree", "Whole word", "Key", "No matches"},
        {1, "Console de Integração - Json", "Console de Integração - Pré-visualização do reenvio",
         "Documento que seria enviado agora", "Árvore", "Palavra inteira", "Chave", "Nenhuma ocorrência"},
    };
    TF_ConsoleIntegracaoDetalheLogJson document;
    document.Memo1->setDocument(R"({"recebimento": [{"peso": 250.5}]})");
    // This text does not occur in the document set above, so the find bar shows its message for no
    // matches. It is typed once only: in later rounds the label must be reworded by the switch
    // itself, without a new search.
    document.Memo1->findBar()->textBox()->setText("nada disso");
    ResendPreviewWindow preview;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        DataModule_Library->siLangDispatcher_Main.setActiveLanguage(c.language);
        EXPECT_EQ(document.windowTitle().toStdString(), c.document);
        EXPECT_EQ(document.findChild<QToolButton*>("TreeButton")->text().toStdString(), c.treeCaption);
        EXPECT_EQ(document.findChild<QCheckBox*>("FindWholeWord")->text().toStdString(), c.wholeWordCaption);
        // The heading comes from the tree's model, not from a widget, so the model too has to
        // answer in the new language.
        EXPECT_EQ(document.Memo1->tree()->model()->headerData(0, Qt::Horizontal).toString().toStdString(),
                  c.key);
        EXPECT_EQ(document.Memo1->findBar()->countLabel()->text().toStdString(), c.noMatches)
            << "the count shown follows the language";
        EXPECT_EQ(preview.windowTitle().toStdString(), c.preview);
        EXPECT_EQ(preview.findChild<QLabel*>("currentViewTitle")->text().toStdString(), c.current);
        // Each of the two document views, not only the first one found.
        for (QToolButton* treeButton : preview.findChildren<QToolButton*>("TreeButton"))
            EXPECT_EQ(treeButton->text().toStdString(), c.treeCaption);
        // The loop above passes without checking anything if no button is found; the exact count
        // rules that out.
        EXPECT_EQ(preview.findChildren<QToolButton*>("TreeButton").size(), 2);
    }
}
