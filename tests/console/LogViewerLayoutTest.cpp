// The log viewer's look: the positions of its strips, the focus and its mark, the tool buttons'
// glyphs and the waiting panel.
#include <QApplication>
#include <QImage>

#include "tests/console/LogViewerTest.h"

using platform::ui::Form;
using platform::ui::SpeedButton;
using ::testing::IsEmpty;

// Takes the strip's positions in the state the window opens in, then again at 900 by 600, and
// wants them equal. A layout that shares out spare width would move or stretch the strip between
// the two.
TEST_F(LogViewerTest, TheTimeStripKeepsItsPositionsWhateverTheWindowsWidth) {
    withViewer(newResource({.api = 3}), [&](TF_ConsoleIntegracaoDetalheLog& w) {
        // Geometry is only settled once pending layout events have run, so they are processed
        // before each measurement.
        QApplication::processEvents();
        ASSERT_TRUE(w.PNLHorario->isVisibleTo(&w));
        const auto positions = [&] {
            return std::vector<int>{w.PNLHorario->x(), w.PNLHorario->width(), w.edtHorarioInicial->x(),
                                    w.edtHorarioFinal->x()};
        };
        const std::vector<int> maximized = positions();
        // A strip exactly as wide as its size hint has been given no spare width to spread its
        // boxes over.
        EXPECT_EQ(w.PNLHorario->width(), w.PNLHorario->sizeHint().width());
        // The gap runs from the right edge of the first box to the left edge of the second: a box
        // at 60 that is 70 wide, followed by one at 150, leaves 20 and passes.
        EXPECT_LT(w.edtHorarioFinal->x() - (w.edtHorarioInicial->x() + w.edtHorarioInicial->width()), 30)
            << "only the label \"a\" between the two time boxes";
        screenshot(w, "log-viewer-time-strip");
        // The window leaves its opening state first, so that the size asked for next is the one it
        // takes.
        w.setWindowState(Qt::WindowNoState);
        w.resize(900, 600);
        QApplication::processEvents();
        EXPECT_EQ(positions(), maximized);
    });
}

// Opens the viewer from the console for two resources with different api values, since the first
// filter differs between them. The focus has to be read while the window is open, so the modal
// handler records it and then closes the window.
TEST_F(LogViewerTest, OpensWithTheFocusOnTheFirstFilterNotOnSair) {
    const struct {
        int resource;
        const char* focused;
    } cases[] = {{newResource({.api = 3}), "combo_periodos"}, {newResource({.api = 2}), "ComboEmpresa"}};
    TF_ConsoleIntegracao& console = openConsole();
    // Reopening the table reads its rows again, so that selectResource can find the resources
    // created above.
    console.MainTable.close();
    console.MainTable.open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.focused);
        selectResource(c.resource);
        std::string focused;
        // Set before the click, because the window opens and closes within it. The cast is to a
        // reference and throws if some other window appears. A handler that never runs leaves the
        // string empty, which fails the comparison below.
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

namespace {

// How many pixels of the control change when the focus moves to it from elsewhere; none change
// back once the focus leaves again.
int pixelsMarkingTheFocus(QWidget& control, QWidget& elsewhere) {
    // The focus starts elsewhere so that the first image is surely without the mark. The Tab
    // reason matters because a style may draw its focus mark only when the focus came from the
    // keyboard.
    elsewhere.setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    const QImage before = control.grab().toImage();
    control.setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    // Tells a control that did not get the focus apart from one that has it but shows no mark.
    EXPECT_TRUE(control.hasFocus()) << control.objectName().toStdString();
    const QImage focused = control.grab().toImage();
    elsewhere.setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(control.grab().toImage(), before) << "the mark goes with the focus";
    // Each comparison adds 1 for a differing pixel and 0 for an equal one.
    int changed = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            changed += before.pixel(x, y) != focused.pixel(x, y);
    return changed;
}

}  // namespace

TEST_F(LogViewerTest, TheDropDownListsShowWhenTheyHaveTheFocus) {
    // A frame around the box's text: at least one of its long sides.
    withViewer(newResource({.api = 3}), [&](TF_ConsoleIntegracaoDetalheLog& w) {
        // For a box 120 pixels wide more than 60 must change, which a line along one long side
        // reaches.
        EXPECT_GT(pixelsMarkingTheFocus(*w.combo_periodos, *w.edtChave), w.combo_periodos->width() / 2);
        // The helper hands the focus back to the other control, so it is given again for the
        // screenshot.
        w.combo_periodos->setFocus(Qt::TabFocusReason);
        screenshot(w, "log-viewer-period-box-focused");
    });
    EXPECT_THAT(errors, IsEmpty());
}

TEST_F(LogViewerTest, TheConsolesApiListShowsWhenItHasTheFocus) {
    TF_ConsoleIntegracao& console = openConsole();
    EXPECT_GT(pixelsMarkingTheFocus(*console.cxApi, *console.view_Recurso), console.cxApi->width() / 2);
    EXPECT_THAT(errors, IsEmpty());
}

TEST_F(LogViewerTest, ToolButtonGlyphsLeaveTheCaptionsWholeAndTheStripsHeight) {
    // The shown buttons that carry a glyph, checked in each language: each caption fits beside its
    // glyph, and the strip keeps its height.
    const auto glyphed = [](QWidget& window) {
        EXPECT_EQ(window.findChild<QWidget*>("Panel_ToolBar")->height(), 37);
        QStringList names;
        for (const SpeedButton* button : window.findChildren<SpeedButton*>()) {
            // isVisibleTo asks whether the button would show with its window, so one hidden on
            // purpose is passed over.
            if (!button->isVisibleTo(&window) || button->icon().isNull())
                continue;
            names << button->objectName();
            // A size hint wider than the button means that glyph and caption do not fit and the
            // text would be cut.
            EXPECT_LE(button->sizeHint().width(), button->width()) << button->text().toStdString();
        }
        // Sorted so that the result does not hang on the order of the children. The sort is
        // case-sensitive, so "B_Sair" comes before "b_ExportarCsv".
        names.sort();
        return names.join(' ').toStdString();
    };
    withViewer(newResource({.api = 3}), [&](TF_ConsoleIntegracaoDetalheLog& w) {
        TF_ConsoleIntegracao& console = *F_ConsoleIntegracao;
        for (const int language : {2, 3, 1}) {
            SCOPED_TRACE(language);
            DataModule_Library->siLangDispatcher_Main.setActiveLanguage(language);
            // New captions change the size hints, and the layout follows only when its events are
            // processed.
            QApplication::processEvents();
            EXPECT_EQ(glyphed(console), "B_Exclui B_Novo B_Sair");
            EXPECT_EQ(glyphed(w), "B_Sair b_ExportarCsv");
        }
        screenshot(w, "log-viewer-tool-glyphs");
    });
    EXPECT_THAT(errors, IsEmpty());
}

TEST_F(LogViewerTest, TheWaitingPanelIsCentredOverTheGridAndGoesWhenTheSearchFails) {
    const int r = newResource({.api = 3});
    withViewer(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        // As a child of the grid the panel has its geometry in the grid's coordinates, so the two
        // centres below can be subtracted directly.
        ASSERT_EQ(w.pnlAguarde->parentWidget(), w.grid_log);
        w.pnlAguarde->showWhileWorking();
        const QPoint offset = w.pnlAguarde->geometry().center() - w.grid_log->rect().center();
        // The sum of both distances, with room for the rounding of odd sizes: one pixel off each
        // way passes, two and one do not.
        EXPECT_LE(offset.manhattanLength(), 2);
        EXPECT_GE(w.pnlAguarde->width(), w.pnlAguarde->fontMetrics().horizontalAdvance(w.pnlAguarde->text()));
        screenshot(w, "log-viewer-waiting");
        // Hidden by hand so that the search below starts without the panel.
        w.pnlAguarde->hide();

        // Renaming the column under the open viewer makes the server refuse the next search, which
        // takes the path where the panel could be left standing.
        execAsOwner("ALTER TABLE kravo_mat.integracao_log RENAME COLUMN informacoes TO informacoes_antigas");
        search(w);
        EXPECT_EQ(errors.size(), 1u) << "the server's refusal reaches the error dialog";
        EXPECT_FALSE(w.pnlAguarde->isVisibleTo(&w));
        // The one error was expected; it is taken off the list so that it does not count as a
        // surprise later.
        errors.clear();
    });
}
