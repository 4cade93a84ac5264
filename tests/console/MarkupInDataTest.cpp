// Texts from the database that look like markup are shown as they are, in every window that shows
// them: a label, tooltip or message box that read "<img src=/dev/zero>" as markup would try to load
// the image and never end, so the walk runs under a watchdog and a memory limit that make such a
// regression fail in seconds. Documents of megabytes stored in the log open through the same windows.
#include <sys/resource.h>

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTreeWidget>

#include <Qsci/qsciscintilla.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "console/JobHistoryWindow.h"
#include "console/ResendPreviewWindow.h"
#include "console/U_ConsoleIntegracaoDetalheLog.h"
#include "console/U_ConsoleIntegracaoDetalheLogJson.h"
#include "tests/console/ConsoleWindowTest.h"

using platform::ui::Form;
using platform::ui::ModalResult;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

namespace {

// A text of a field that markup would change: an image that never loads, bold, a link, and a marker
// that an argument substitution would replace.
std::string markup(const std::string& field) {
    // The text holds no single quote, so the fixtures can put it inside an SQL literal unchanged.
    // The field's name in the middle tells, when a check fails, which column the window took its
    // text from.
    return "<img src=/dev/zero><b>" + field + "</b><a href=x>%1";
}

// Ends the test program when the walk outlives its time: a label reading /dev/zero never returns.
class Watchdog {
  public:
    // The thread starts while the members are being initialised and uses the mutex, the condition
    // and the flag at once, so thread_ must stay the last member declared. Moved up, it could run
    // before they exist.
    explicit Watchdog(std::chrono::seconds limit)
        : thread_([this, limit] {
              std::unique_lock lock(mutex_);
              // The predicate is tested before the wait and after each wake-up, so a stop
              // signalled early is not missed and a spurious wake-up does not end the wait. The
              // result is false only when the limit has passed with done_ still unset.
              if (!stopped_.wait_for(lock, limit, [this] { return done_; })) {
                  std::fputs("the walk did not finish: a text from the database was read as markup\n",
                             stderr);
                  // The main thread is still inside the endless read at this point. _Exit leaves
                  // without running destructors or exit handlers, which would otherwise tear down
                  // objects that thread is using.
                  std::_Exit(EXIT_FAILURE);
              }
          }) {}
    ~Watchdog() {
        {
            // Setting the flag under the mutex keeps the change from falling between the waiting
            // thread's test of it and its sleep, where the notification would be lost. The block
            // ends before the notification, so the woken thread can take the lock.
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        stopped_.notify_one();
        // The thread uses the members of this object, so it has to be over before they go.
        // Destroying a std::thread that was not joined would also terminate the program.
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

  private:
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool done_ = false;
    std::thread thread_;
};

// Caps the process's memory while it lives, so that an endless read fails at once instead of filling
// the machine.
class MemoryLimit {
  public:
    explicit MemoryLimit(rlim_t bytes) {
        // The limits found here are kept whole, so that the destructor puts back what the process
        // had before and not a default.
        getrlimit(RLIMIT_AS, &saved_);
        rlimit capped = saved_;
        // Only the soft limit changes, and it may not exceed the hard one: asking for 4 GiB under
        // a hard limit of 2 GiB gives 2 GiB, where the larger value would make setrlimit refuse.
        // The untouched hard limit is what lets the destructor raise the soft one again.
        capped.rlim_cur = std::min(bytes, saved_.rlim_max);
        setrlimit(RLIMIT_AS, &capped);
    }
    ~MemoryLimit() { setrlimit(RLIMIT_AS, &saved_); }
    MemoryLimit(const MemoryLimit&) = delete;
    MemoryLimit& operator=(const MemoryLimit&) = delete;

  private:
    rlimit saved_{};
};

// The demo's SIF resource with its job (resource 5, job 1) and its API, every text of theirs markup.
class MarkupInData : public ConsoleWindowTest {
  protected:
    MarkupInData() {
        // The procedure falhar has two forms, and both fail on purpose so that the texts come back
        // as database errors. With one argument it raises that text; with a resource and a start
        // it raises "carga de " and the name read from the resource's row. The doubled quotes
        // inside the literals are stored as single ones, which leaves calls whose argument is the
        // markup.
        execAsOwner(
            "CREATE SCHEMA teste_marcacao;"
            "GRANT USAGE ON SCHEMA teste_marcacao TO PUBLIC;"
            "CREATE PROCEDURE teste_marcacao.falhar(p_texto varchar) LANGUAGE plpgsql AS $$"
            " BEGIN RAISE EXCEPTION '%', p_texto; END $$;"
            "CREATE PROCEDURE teste_marcacao.falhar(p_recurso numeric, p_inicial varchar) LANGUAGE plpgsql "
            "AS $$"
            " BEGIN RAISE EXCEPTION 'carga de %', (SELECT nome_recurso FROM kravo_mat.integracao_recurso"
            "                                      WHERE id_integracao_recurso = p_recurso); END $$;"
            "UPDATE kravo_mat.integracao_api SET nome = '" +
            markup("api") + "', url = '" + markup("url") +
            "' WHERE id_integracao_api = 3;"
            "UPDATE kravo_mat.integracao_recurso SET nome_recurso = '" +
            markup("recurso") + "', stored_procedure = 'TESTE_MARCACAO.FALHAR(''" + markup("alvo") +
            "'')' WHERE id_integracao_recurso = 5;"
            "UPDATE dbms_job.job SET what = 'begin TESTE_MARCACAO.FALHAR(''" +
            markup("job") +
            "''); end;', failures = 1 WHERE job = 1;"
            "DELETE FROM dbms_job.execucao WHERE job = 1;");
        // The earlier runs of job 1 were deleted just above, so this failed run is the one the
        // history lists first. Its error has a second line after the markup, and for that reason
        // the tests look for the markup within the text shown and do not compare the whole.
        jobRun({.started = "localtimestamp - interval '1 minute'",
                .ended = "localtimestamp",
                .outcome = "F",
                .error = markup("job") + "\nsegunda linha"});
    }

    // The message boxes shown, each built as the user sees it; checked and saved as they come.
    void checkMessageBoxes() {
        // The handler stays in place for the rest of the test and collects the texts in the order
        // the boxes appear, which is the order the tests index them by. Each text is stored before
        // its picture is taken, so the pictures are numbered from 1.
        script.onMessageBox = [this](QMessageBox& box) {
            EXPECT_EQ(box.textFormat(), Qt::PlainText) << box.text().toStdString();
            boxTexts.push_back(box.text().toStdString());
            screenshot(box, QString("markup_message_%1").arg(boxTexts.size()));
        };
    }

    // The tooltip the user sees over a point of a widget.
    static QString toolTipAt(QWidget* widget, QPoint at) {
        // The event is sent straight to the widget, which spares the test the hover delay. It
        // needs the point twice, in the widget's coordinates and in the screen's.
        QHelpEvent event(QEvent::ToolTip, at, widget->mapToGlobal(at));
        QApplication::sendEvent(widget, &event);
        // Qt shows a tooltip as a label in a top-level window of its own, so it is found among the
        // top-level widgets by its window type. When none is visible the result is empty, and a
        // caller's search for the markup fails.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* tip = qobject_cast<QLabel*>(top);
                tip && tip->windowType() == Qt::ToolTip && tip->isVisible()) {
                EXPECT_EQ(tip->textFormat(), Qt::PlainText) << tip->text().toStdString();
                return tip->text();
            }
        return {};
    }

    static void expectPlainLabel(const QLabel* label, const std::string& shown) {
        // The text of a label reads back the same whichever way it is drawn, so comparing it alone
        // would not notice markup being interpreted. The format is the real check: under Qt's
        // automatic format a text that looks like HTML is drawn as rich text.
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
        EXPECT_THAT(label->text().toStdString(), HasSubstr(shown)) << label->objectName().toStdString();
    }

    std::vector<std::string> boxTexts;
    // Four times 1,073,741,824 is 4,294,967,296 bytes, more than a 32-bit int holds, hence the
    // rlim_t. This member and the watchdog are set up before the constructor's body runs, so both
    // already cover its database calls. Members go in reverse order: the watchdog stops first,
    // then the limit is restored.
    MemoryLimit memoryLimit{rlim_t{4} << 30};
    // Each test has a fixture of its own, so the 120 seconds count anew for each one.
    Watchdog watchdog{std::chrono::seconds(120)};
};

TEST_F(MarkupInData, TheResourceListItsCommandsAndTheirMessagesShowTheTextsAsTheyAre) {
    checkMessageBoxes();
    TF_ConsoleIntegracao& console = openConsole();
    console.resize(1366, 768);
    selectResource(5);
    // Records are counted from 1 and rows of the model from 0. The row is taken while resource 5
    // is selected and is used for the cells after the commands have run.
    const int row = console.MainTable.recNo() - 1;

    codeClick(console.B_IniciarJob);
    selectResource(5);
    codeClick(console.B_Executar);
    // The answer is queued before the click, because the click does not return until its message
    // boxes have been dealt with.
    script.answer(ModalResult::Yes);  // "the data were already sent on ...": send them again
    codeClick(console.B_CargaInicial);
    selectResource(5);
    // Four boxes come from three clicks: the job's error, the procedure's error, the question
    // answered above and the failed initial load. The size is asserted first because the lines
    // below index the vector.
    ASSERT_EQ(boxTexts.size(), 4u);
    EXPECT_THAT(boxTexts[0], HasSubstr(markup("job")));
    EXPECT_THAT(boxTexts[1], HasSubstr(markup("alvo")));
    // This text comes from the two-argument form of falhar, which reads the resource's name from
    // its row, so it shows the markup of "recurso" and not that of the stored call.
    EXPECT_THAT(boxTexts[3], HasSubstr("carga de " + markup("recurso")));

    const platform::ui::QueryModel& cells = *console.view_Recurso->model();
    const auto cell = [&](const char* column) {
        // Columns are found by name, so their order in the grid does not matter. A name that is
        // not there gives a text no expectation matches, and the failure then says what is wrong.
        for (int c = 0; c < cells.columnCount(); ++c)
            if (console.view_Recurso->columns().at(c).name == column)
                return cells.index(row, c).data().toString().toStdString();
        return std::string("(no column)");
    };
    EXPECT_EQ(cell("view_RecursoNOME_INTEGRACAO"), markup("api"));
    EXPECT_EQ(cell("view_RecursoNOME_RECURSO"), markup("recurso"));
    EXPECT_THAT(cell("view_RecursoSTORED_PROCEDURE"), HasSubstr(markup("alvo")));
    EXPECT_THAT(cell("view_RecursoURL"), HasSubstr(markup("url")));
    EXPECT_THAT(cell("view_RecursoULTIMO_ERRO"), HasSubstr(markup("job")));

    const QRect shownRow = console.view_Recurso->visualRect(cells.index(row, 1));
    // The tooltip is asked for over column 1 of the row, and it is the job's error that has to
    // appear there.
    EXPECT_THAT(toolTipAt(console.view_Recurso->viewport(), shownRow.center()).toStdString(),
                HasSubstr(markup("job")));
    screenshot(console, "markup_resource_list");
    EXPECT_THAT(errors, IsEmpty());
}

TEST_F(MarkupInData, TheJobHistoryShowsTheResourcesNameAndTheRunsErrorAsTheyAre) {
    checkMessageBoxes();
    TF_ConsoleIntegracao& console = openConsole();
    selectResource(5);
    bool shown = false;
    script.onModal = [&](Form& window) {
        // A window of another type makes the cast throw, so the test cannot pass by looking at the
        // wrong one.
        auto& history = dynamic_cast<JobHistoryWindow&>(window);
        shown = true;
        // The markup ends in %1 and more text follows it in the label. Had the name been put in
        // before a later argument substitution, its %1 would have been replaced and this text
        // would not be found.
        expectPlainLabel(history.jobLabel, "Job 1 - " + markup("recurso") + ": 1 ");
        ASSERT_GE(history.runList->topLevelItemCount(), 1);
        QTreeWidgetItem* run = history.runList->topLevelItem(0);
        EXPECT_THAT(run->text(4).toStdString(), HasSubstr(markup("job")));
        // The rectangles of rows and the positions of columns depend on the layout, so the window
        // gets its size and is shown before they are asked for.
        history.resize(1100, 600);
        history.show();
        const QRect errorCell = history.runList->visualItemRect(run);
        // The header gives the left edge of column 4, the error's, in the viewport's coordinates;
        // 8 pixels more put the point inside the column.
        const int errorX = history.runList->header()->sectionViewportPosition(4) + 8;
        EXPECT_THAT(toolTipAt(history.runList->viewport(), {errorX, errorCell.center().y()}).toStdString(),
                    HasSubstr(markup("job")));
        screenshot(history, "markup_job_history");
        history.closeForm();
    };
    codeClick(console.B_Historico);
    // The expectations above run only if the window opens. Without this flag a button that did
    // nothing would pass the test.
    EXPECT_TRUE(shown);
    EXPECT_THAT(errors, IsEmpty());
}

// A logged exchange of the resource whose every text is markup, its document not JSON.
class MarkupInTheLog : public MarkupInData {
  protected:
    // Not JSON: the line break ends the string unescaped, so that reading stops after the markup.
    const std::string kDocument = "\"" + markup("documento") + "\n\"";

    // Returns the new entry's id as text. The caller chooses the identifier because the resend
    // preview needs one that names a real exchange, while the log viewer can show markup there
    // too.
    std::string entry(int resource, const std::string& identifier) {
        return logEntry({.resource = resource,
                         .created = "localtimestamp",
                         .identifier = identifier,
                         .key = markup("chave"),
                         .document = kDocument,
                         .answer = markup("resposta"),
                         .message = markup("mensagem"),
                         .pending = 1});
    }

    void withViewer(int resource, const std::function<void(TF_ConsoleIntegracaoDetalheLog&)>& user) {
        TF_ConsoleIntegracao& console = openConsole();
        console.MainTable.close();
        console.MainTable.open();
        selectResource(resource);
        // One handler serves nested windows: the viewer opens first and goes to user, and whatever
        // user opens from it comes back here while that call is still running, to reach onJson or
        // onPreview. A window of none of the three types makes the last cast throw.
        script.onModal = [&](Form& window) {
            if (auto* json = dynamic_cast<TF_ConsoleIntegracaoDetalheLogJson*>(&window))
                onJson(*json);
            else if (auto* preview = dynamic_cast<ResendPreviewWindow*>(&window))
                onPreview(*preview);
            else
                user(dynamic_cast<TF_ConsoleIntegracaoDetalheLog&>(window));
            // An ASSERT that fails in a callback returns from that callback only, so closing here
            // still ends the modal window and the test goes on to report. A window its callback
            // has already closed is left alone.
            if (window.isShowingModal())
                window.closeForm();
        };
        codeClick(console.B_Detalhe);
        EXPECT_THAT(errors, IsEmpty());
    }

    static void findTodaysEntries(TF_ConsoleIntegracaoDetalheLog& w) {
        w.combo_periodos->setCurrentIndex(0);
        // Choosing an index in code is not the user closing the list, so the handler for that is
        // called here, before the hours are filled in.
        platform::ui::Application::instance().dispatch([&] { w.combo_periodosCloseUp(); });
        w.edtHorarioInicial->setText("00:00");
        w.edtHorarioFinal->setText("23:59");
        codeClick(w.B_Localiza);
    }

    // By default a window that opens is only closed again; a test replaces the handler of the
    // window it is about, before it calls withViewer.
    std::function<void(TF_ConsoleIntegracaoDetalheLogJson&)> onJson = [](auto&) {};
    std::function<void(ResendPreviewWindow&)> onPreview = [](auto&) {};
};

TEST_F(MarkupInTheLog, TheLogViewerAndTheDocumentWindowShowTheEntrysTextsAsTheyAre) {
    entry(5, markup("identificador"));
    bool documentShown = false;
    onJson = [&](TF_ConsoleIntegracaoDetalheLogJson& json) {
        documentShown = true;
        // The document opens with a quote and breaks the line inside the string, which JSON does
        // not allow. The view therefore gives a message that quotes the text, and that label needs
        // the same check as the others, while the editor still holds the document unchanged.
        EXPECT_FALSE(json.Memo1->isJson());
        expectPlainLabel(json.Memo1->messageLabel(), markup("documento"));
        EXPECT_EQ(json.Memo1->editor()->text().toStdString(), kDocument);
        json.resize(900, 400);
        screenshot(json, "markup_document");
    };
    withViewer(5, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        findTodaysEntries(w);
        ASSERT_EQ(w.Q_Log.recordCount(), 1);
        const auto cell = [&](const char* column) {
            return w.grid_log->masterIndex(0, w.view_log->columnIndex(column))
                .data()
                .toString()
                .toStdString();
        };
        EXPECT_EQ(cell("view_logIDENTIFICADOR"), markup("identificador"));
        EXPECT_EQ(cell("view_logCHAVE"), markup("chave"));
        EXPECT_EQ(cell("view_logJSON_RETORNO"), markup("resposta"));
        EXPECT_EQ(cell("view_logMENSAGEM_RETORNO"), markup("mensagem"));
        screenshot(w, "markup_log_viewer");
        const QModelIndex document =
            w.grid_log->masterIndex(0, w.view_log->columnIndex("view_logJSON_ENVIO"));
        // A cell scrolled out of sight has no place in the viewport to click on, so the column is
        // brought into view before its rectangle is taken.
        w.grid_log->scrollTo(document);
        QTest::mouseDClick(w.grid_log->viewport(), Qt::LeftButton, {},
                           w.grid_log->visualRect(document).center());
    });
    EXPECT_TRUE(documentShown);
}

TEST_F(MarkupInTheLog, TheResendPreviewShowsTheEntrysTextsAsTheyAre) {
    // The identifier is a real one so that the preview tries to build the document. The key is
    // markup where a lot's number belongs, so building fails and the failure label has to quote
    // the key.
    const std::string id = entry(3, "enviarPesagensAbate (id_lote_abate)");
    bool previewShown = false;
    onPreview = [&](ResendPreviewWindow& preview) {
        previewShown = true;
        expectPlainLabel(preview.exchangeLabel, ", chave " + markup("chave") + ", enviado em");
        expectPlainLabel(preview.failureLabel, "'" + markup("chave") + "'");
        EXPECT_FALSE(preview.sentView->isJson());
        expectPlainLabel(preview.sentView->messageLabel(), markup("documento"));
        screenshot(preview, "markup_resend_preview");
    };
    withViewer(3, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        findTodaysEntries(w);
        ASSERT_TRUE(w.Q_Log.locate("ID_INTEGRACAO_LOG", {std::stoi(id)}));
        codeClick(w.b_PreVisualizar);
    });
    EXPECT_TRUE(previewShown);
}

// Documents stored before the log capped their size: megabytes on one line open at once, shortened in
// the editor and whole for copying.
TEST_F(MarkupInTheLog, AStoredDocumentOfMegabytesOnOneLineOpensShortenedAndWhole) {
    const std::string id = entry(5, markup("identificador"));
    // The document becomes 10 + 6,000,000 + 2 = 6,000,012 characters of valid JSON. The answer
    // repeats 13 characters 400,000 times, 5,200,000 in all, and is not JSON. Both lie above the
    // 5,000,000 checked below, and neither holds a line break.
    execAsOwner(
        "UPDATE kravo_mat.integracao_log SET json_envio = '{\"laudo\":\"' || repeat('Q', 6000000) || "
        "'\"}', json_retorno = repeat('<p>erro ' || chr(8238) || '</p>', 400000) "
        "WHERE id_integracao_log = " +
        id);
    std::vector<std::string> shownFirstLines;
    onJson = [&](TF_ConsoleIntegracaoDetalheLogJson& json) {
        platform::jsonview::JsonDocumentView& view = *json.Memo1;
        // JSON is laid out over several lines, so the long value is on the line of its node; a
        // text that is not JSON keeps its single line, number 0.
        const int longLine = view.isJson() ? view.lineOfNode(view.outline()->findPath("laudo")) : 0;
        // The editor's own count of the line is compared, with 200 characters allowed beyond the
        // longest shown line. The document's text, checked below, must still exceed five million.
        EXPECT_LT(view.editor()->SendScintilla(QsciScintillaBase::SCI_LINELENGTH, longLine),
                  static_cast<long>(platform::jsonview::JsonDocumentView::kLongestShownLine + 200));
        shownFirstLines.push_back(view.editor()->text(longLine).left(60).toStdString());
        EXPECT_GT(view.documentText().size(), 5'000'000u) << "the document is whole";
        json.resize(900, 400);
        screenshot(json, view.isJson() ? "stored_long_document" : "stored_long_answer");
    };
    withViewer(5, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        findTodaysEntries(w);
        ASSERT_TRUE(w.Q_Log.locate("ID_INTEGRACAO_LOG", {std::stoi(id)}));
        const QModelIndex document =
            w.grid_log->masterIndex(0, w.view_log->columnIndex("view_logJSON_ENVIO"));
        w.grid_log->scrollTo(document);
        QTest::mouseDClick(w.grid_log->viewport(), Qt::LeftButton, {},
                           w.grid_log->visualRect(document).center());
        // The answer is opened after the document, so the first line kept is the document's and
        // the second the answer's, as the last expectations assume.
        w.view_logJSON_RETORNOAbrir();
    });
    ASSERT_EQ(shownFirstLines.size(), 2u);
    EXPECT_THAT(shownFirstLines[0], StartsWith("  \"laudo\":\"QQ"));
    // chr(8238) is U+202E, which turns the direction of the text after it. It has to appear as the
    // six visible characters of its escape and not act on the line.
    EXPECT_THAT(shownFirstLines[1], StartsWith("<p>erro \\u202E</p><p>erro")) << "format controls escaped";
}

}  // namespace
