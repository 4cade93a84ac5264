// The document window of a log entry at its designed size, in each language.
#include <Qsci/qsciscintilla.h>
#include <QApplication>
#include <QHeaderView>
#include <QTreeView>

#include "console/U_ConsoleIntegracaoDetalheLogJson.h"
#include "tests/console/ConsoleWindowTest.h"

using DocumentWindow = ConsoleWindowTest;

// Logs one entry with a long text value, then opens the document window on it once per language
// and checks its size, its caption, the tree's value column and the text's wrapping. The size is
// measured before the find bar opens and compared afterwards, so the bar must fit without
// enlarging the window.
TEST_F(DocumentWindow, AtItsDesignedSizeItSaysWhichEntryAndShowsValuesAndLongLinesWithoutGrowing) {
    // The text has two unbroken runs of 30 letters with a space between them, so word wrapping has
    // somewhere to break the line.
    const std::string id = logEntry({.resource = 1,
                                     .key = std::nullopt,
                                     .situation = "OK",
                                     .document = "{\"observacao\": \"" + std::string(30, 'a') + " " +
                                                 std::string(30, 'b') + " fim\", \"peso\": 250.5}"});
    const struct {
        int language;
        const char* entry;
    } cases[] = {{1, "Registro %1 - Arquivo (Enviado)"},
                 {2, "Registro %1 - Archivo (enviado)"},
                 {3, "Entry %1 - File (sent)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        DataModule_Library->siLangDispatcher_Main.setActiveLanguage(c.language);
        // A new window for each language, built after the switch, so its size cannot carry over
        // from the previous round.
        TF_ConsoleIntegracaoDetalheLogJson window;
        window.carregar_json(std::stoi(id));
        window.showModeless();
        QApplication::processEvents();
        const QSize designed = window.size();
        EXPECT_EQ(designed, QSize(583, 385));
        EXPECT_EQ(window.entryLabel->text(), QString(c.entry).arg(id.c_str()));

        // The tree shows each value beside its key, within its pane.
        QTreeView& tree = *window.Memo1->tree();
        // Logical column 2 is expected at visual position 1, so the header's sections have been
        // reordered.
        EXPECT_EQ(tree.header()->visualIndex(2), 1) << "the value column second";
        // Compares the column's left edge with the pane's width: the values must at least begin
        // inside the visible part.
        EXPECT_LT(tree.header()->sectionViewportPosition(2), tree.viewport()->width());
        // A line longer than the text's pane wraps instead of running out of sight.
        EXPECT_EQ(window.Memo1->editor()->wrapMode(), QsciScintilla::WrapWord);

        window.Memo1->openFind();
        QApplication::processEvents();
        EXPECT_EQ(window.size(), designed) << "the find bar fits the window";
        screenshot(window, QString("document-window-find-%1").arg(c.language));
        window.closeForm();
    }
}
