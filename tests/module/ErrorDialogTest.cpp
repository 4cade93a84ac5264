// The error dialog as the module installs it: errors escaping window events, the server's translation,
// the technical text on the clipboard, and the accounting posting's inconsistency report.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "frame/U_Datamodule_Library.h"
#include "module/Exports.h"
#include "module/U_Erro.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"
#include "reports/U_ProcessarContabilizacaoInconsistencia.h"
#include "tests/testkit/ModuleTest.h"

using platform::ui::DialogScript;
using platform::ui::Form;

namespace {

// Each test sets script.onModal before it raises an error, since the dialog opens inside the click
// itself. The handler plays the user: it reads the open window, then closes it so that the click
// can return.
class ErrorDialog : public testkit::ModuleTest {
  protected:
    ErrorDialog() : ModuleTest("postgres", WindowErrors::ShownByTheModule) {}

    // A user's click on a button whose handler runs the action, as any window event runs.
    static void clickRunning(const std::function<void()>& action) {
        // The button has no parent and lives on the stack, so it is gone when the click returns.
        // The cast selects QAbstractButton's own click(), which emits the signals a real click
        // does.
        platform::ui::SpeedButton button(nullptr, "B_Teste", "Teste");
        button.onClick = action;
        static_cast<QAbstractButton&>(button).click();
    }
    // Throws a plain std::runtime_error, so the message text is all the module has to go by when
    // it chooses a window and a translation.
    static void failWith(const std::string& message) {
        clickRunning([message] { throw std::runtime_error(message); });
    }
    // What the dialog showed, after copying its technical information.
    struct Shown {
        std::string memo, clipboard;
    };
    // Call this before the failing action. The handler outlives this function, so it shares the
    // list with the fixture through a shared_ptr. A test then sees one entry for each dialog that
    // was answered.
    void answerDialogs(const char* screenshotName = nullptr) {
        auto shown = std::make_shared<std::vector<Shown>>();
        script.onModal = [shown, screenshotName](Form& window) {
            // A failed ASSERT leaves only this lambda, before anything is recorded, so the test's
            // own check of the list size fails as well.
            ASSERT_EQ(&window, F_Erro);
            // The copy button comes first, because the clipboard is read in the next statement.
            // Closing comes last, while memo, clipboard and screenshot still need the open window.
            F_Erro->Copiarinformaestcnicas1->click();
            shown->push_back({F_Erro->Memo1->toPlainText().toStdString(), platform::ui::clipboardText()});
            if (screenshotName)
                screenshot(window, screenshotName);
            F_Erro->SpeedButton1->runClickHandler();
        };
        shownDialogs = shown;
    }
    // Null until answerDialogs() runs, so only tests that call it may dereference this.
    std::shared_ptr<std::vector<Shown>> shownDialogs;
};

TEST_F(ErrorDialog, DatabaseErrorFromAWindowEventShowsTheServersTextAndCopiesTheFiveLines) {
    answerDialogs("error_dialog");
    clickRunning([] {
        platform::db::Query q;
        // Company 1 already exists in the test data, so the insert violates empresa_pkey and gives
        // a genuine server error with a detail line.
        q.sql().add("insert into kravo_fis.empresa (codigo_empresa, razao_social) values (1, 'Outra')");
        q.execSql();
    });

    // ASSERT rather than EXPECT, since front() on an empty list would be undefined.
    ASSERT_EQ(shownDialogs->size(), 1u);
    const Shown& shown = shownDialogs->front();
    EXPECT_EQ(shown.memo, "Registro duplicado: já existe um registro com a mesma chave (empresa_pkey).");
    const std::string technical =
        "duplicate key value violates unique constraint \"empresa_pkey\"\nKey (codigo_empresa)=(1) already "
        "exists.";
    EXPECT_EQ(shown.clipboard, "****** Mensagem Exibida ******\n" + shown.memo +
                                   "\n\n****** Mensagem Técnica ******\n" + technical + "\n");
    EXPECT_TRUE(script.shown().empty()) << "no other message box";
}

TEST_F(ErrorDialog, EachErrorReplacesTheMessageOfTheLast) {
    answerDialogs();
    failWith("ORA-20001: Lote já encerrado");
    // Two stacked ORA lines: the memo keeps only the text of the first, without its code, while
    // the clipboard keeps both lines whole.
    failWith("ORA-20002: Balança sem comunicação\nORA-06512: em linha 4");

    ASSERT_EQ(shownDialogs->size(), 2u);
    EXPECT_EQ((*shownDialogs)[0].memo, "Lote já encerrado");
    EXPECT_EQ((*shownDialogs)[1].memo, "Balança sem comunicação");
    EXPECT_EQ((*shownDialogs)[1].clipboard,
              "****** Mensagem Exibida ******\nBalança sem comunicação\n\n****** Mensagem Técnica ******\n"
              "ORA-20002: Balança sem comunicação\nORA-06512: em linha 4\n");
}

TEST_F(ErrorDialog, FailedTranslationStillShowsTheRawTextAndTellsWhyInTheTechnicalText) {
    // Without this function the translation itself fails while the first error is being handled.
    // The memo then falls back to the raw text, with its "ORA-20001: " prefix.
    testkit::exec(host.get(), "drop function pkg_erro.mensagem_erro(text)");
    answerDialogs();
    failWith("ORA-20001: Lote já encerrado");

    ASSERT_EQ(shownDialogs->size(), 1u);
    EXPECT_EQ(shownDialogs->front().memo, "ORA-20001: Lote já encerrado");
    const std::string& copied = shownDialogs->front().clipboard;
    // Only the start of the explanation is compared, because the server's own wording follows it.
    // The next check asks just that the missing function is named.
    EXPECT_NE(copied.find("****** Mensagem Técnica ******\nORA-20001: Lote já encerrado\n\n"
                          "A mensagem não pôde ser traduzida pelo servidor: "),
              std::string::npos)
        << copied;
    EXPECT_NE(copied.find("mensagem_erro"), std::string::npos) << copied;
}

// The warning is the only thing the user sees: the abort that follows ends the handler without
// opening a window.
TEST_F(ErrorDialog, SilentAbortNeverReachesTheDialog) {
    answerDialogs();
    clickRunning([] {
        platform::ui::showWarning("Informe o nome do recurso.");
        platform::ui::abortSilently();
    });
    EXPECT_TRUE(shownDialogs->empty());
    EXPECT_EQ(script.shownTexts(), std::vector<std::string>{"Informe o nome do recurso."});
}

TEST_F(ErrorDialog, RefusedAccountingPostingShowsItsInconsistenciesAndClearsThem) {
    // Starts at -1 so that a window that never opened can be told from one that opened with no
    // rows.
    int rowsShown = -1;
    std::string footer;
    // Grid and footer must be read in here: the window is released before the click returns, and
    // its global pointer is null by then.
    script.onModal = [&](Form& window) {
        ASSERT_EQ(&window, F_ProcessarContabilizacaoInconsistencia);
        rowsShown = F_ProcessarContabilizacaoInconsistencia->Q_Inconsistencia.recordCount();
        footer = F_ProcessarContabilizacaoInconsistencia->cxGrid1DBTableView1Footer
                     ->summaryText("cxGrid1DBTableView1CODIGO_EMPRESA")
                     .toStdString();
        F_ProcessarContabilizacaoInconsistencia->B_Sair->runClickHandler();
    };
    clickRunning([] {
        platform::db::Query posting;
        posting.sql().add("BEGIN KRAVO_FIS.PKG_INCONSISTENCIA_CONTABIL.CONTABILIZAR(1); END;");
        posting.execSql();
    });

    EXPECT_EQ(script.modalWindows, std::vector<std::string>{"F_ProcessarContabilizacaoInconsistencia"});
    EXPECT_EQ(rowsShown, 1);
    EXPECT_EQ(footer, "Total:1");
    EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, nullptr) << "the window is released";
    EXPECT_EQ(onHost("select count(*) from kravo_fis.inconsistencia_contabilizacao"), "0");
}

TEST_F(ErrorDialog, ReportThatFailsToShowIsStillReleasedAndTheInconsistenciesCleared) {
    // A second error, raised while the report is being shown. It has to reach the user as a plain
    // message, and must not skip releasing the window or clearing the table.
    script.onModal = [](Form&) { throw std::runtime_error("Falha ao desenhar a janela"); };
    failWith("ORA-20500: CTB_ONLINE - Contabilização online recusada");

    EXPECT_EQ(script.modalWindows, std::vector<std::string>{"F_ProcessarContabilizacaoInconsistencia"});
    EXPECT_EQ(script.shownTexts(), std::vector<std::string>{"Falha ao desenhar a janela"});
    EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, nullptr);
    EXPECT_EQ(onHost("select count(*) from kravo_fis.inconsistencia_contabilizacao"), "0");
}

TEST_F(ErrorDialog, OnlyTheUpperCaseMarkerTakesTheAccountingPath) {
    // Both messages carry the same ORA-20500 code and differ only in the case of the marker, so
    // the marker alone decides which window opens.
    const struct {
        const char* message;
        std::vector<std::string> windows;
    } cases[] = {
        {"ORA-20500: falha CTB_ONLINE na contabilização", {"F_ProcessarContabilizacaoInconsistencia"}},
        {"ORA-20500: falha ctb_online na contabilização", {"F_Erro"}},
    };
    for (const auto& c : cases) {
        // A new script for each case starts with an empty window list, so the second case doesn't
        // see the first one's window.
        DialogScript caseScript;
        caseScript.onModal = [](Form& window) { window.setModalResult(platform::ui::ModalResult::Ok); };
        failWith(c.message);
        EXPECT_EQ(caseScript.modalWindows, c.windows) << c.message;
    }
}

TEST_F(ErrorDialog, AccountingPathWithoutInconsistenciesShowsNothingAndStillClears) {
    // With this account on the documents the report finds nothing to list, so no window opens even
    // though the message carries the marker.
    testkit::exec(host.get(), "update kravo_fis.documento_contabil set conta_contabil = '1.1.2.02'");
    script.onModal = [](Form& window) { FAIL() << "shown: " << window.objectName().toStdString(); };
    failWith("ORA-20500: CTB_ONLINE - Contabilização online recusada");

    EXPECT_TRUE(script.modalWindows.empty());
    EXPECT_TRUE(script.shown().empty());
    EXPECT_EQ(onHost("select count(*) from kravo_fis.inconsistencia_contabilizacao"), "0");
}

}  // namespace

TEST_F(ErrorDialog, ALongMessageBreaksBetweenWordsNeverInsideAnIdentifier) {
    std::vector<std::string> lineStarts;
    script.onModal = [&](Form& window) {
        QTextDocument& text = *F_Erro->Memo1->document();
        for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
            const QTextLayout& layout = *block.layout();
            // Starts at 1 because a block's first line follows no wrap, and start - 1 would have
            // no character to point to.
            for (int i = 1; i < layout.lineCount(); ++i) {
                const int start = layout.lineAt(i).textStart();
                // Keeps the last character before the wrap and the first one after it. If "lote
                // 4000" wraps before "4000", start is 5 and mid(4, 2) gives " 4", which begins
                // with the space expected below.
                lineStarts.push_back(block.text().mid(start - 1, 2).toStdString());
            }
        }
        window.closeForm();
    };
    failWith(
        "ORA-20001: falha ao gravar em KRAVO_MAT.PKG_INTEGRACAO_LOG.INSERIR_LOG_INTEGRACAO_DETALHADO "
        "durante a integracao do lote 4000 com a balanca");
    // Without a wrapped line the loop below would check nothing and still pass.
    ASSERT_FALSE(lineStarts.empty()) << "the message takes several lines";
    for (const std::string& around : lineStarts)
        EXPECT_EQ(around.front(), ' ') << "a line starts after a space, not within \"" << around << "\"";
}
