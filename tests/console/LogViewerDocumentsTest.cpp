// The log viewer's document cells: their pop-ups and the document window, each with the whole text.
#include <QPlainTextEdit>
#include <QPushButton>

#include "tests/console/LogViewerTest.h"

using platform::ui::MemoPopup;
using ::testing::ElementsAre;

TEST_F(LogViewerTest, MemoCellsOpenTheirPopUpsAndTheDocumentCellTheJsonWindow) {
    const int r = newResource({.api = 3});
    // The document has 491 characters (9 before the filler, 480 of filler, 2 after), well over the
    // 200 that the list reads. A cut text can't be mistaken for the whole one.
    const std::string document = "{\"lote\":\"" + std::string(480, 'a') + "\"}";
    const std::string answerText = "{\"result\":\"" + std::string(300, 'r') + "\"}";
    entry({.resource = r,
           .created = "current_date::timestamp + interval '1 second'",
           .document = document,
           .answer = answerText});
    std::string displayedText;
    onJson = [&](TF_ConsoleIntegracaoDetalheLogJson& json) {
        displayedText = json.Memo1->documentText();
        screenshot(json, "log_viewer_json");
    };
    withViewer(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        choosePeriod(w, 4);
        search(w);
        // The list carries the first 200 characters alone, so the window has to fetch the rest by
        // itself.
        EXPECT_EQ(w.Q_Log.fieldByName("JSON_ENVIO").asString(), document.substr(0, 200));
        doubleClick(w, 0, "view_logJSON_ENVIO");
        EXPECT_EQ(displayedText, document) << "the whole document, read for the window";
        EXPECT_FALSE(w.grid_log->memoPopup() && w.grid_log->memoPopup()->isVisible())
            << "the cell's own pop-up stays shut";
        // The waiting panel must be gone once the document has been read.
        EXPECT_FALSE(w.pnlAguarde->isVisibleTo(&w));

        doubleClick(w, 0, "view_logJSON_RETORNO");
        ASSERT_TRUE(w.grid_log->memoPopup());
        EXPECT_TRUE(w.grid_log->memoPopup()->isVisible());
        // Unlike the document window, this pop-up shows what the list holds, so it ends at 200
        // characters.
        EXPECT_EQ(w.grid_log->memoPopup()->text().toStdString(), answerText.substr(0, 200));
        // The key is sent to the editor inside the pop-up, where the user's cursor would be.
        QTest::keyClick(w.grid_log->memoPopup()->findChild<QPlainTextEdit*>(), Qt::Key_Escape);
        EXPECT_FALSE(w.grid_log->memoPopup()->isVisible()) << "Esc closes the pop-up";
    });
}

TEST_F(LogViewerTest, AnswerPopUpOpensTheWholeAnswerInTheDocumentViewer) {
    const int r = newResource({.api = 3});
    // An answer that is not JSON, with line breaks and more than 200 characters, which the window
    // must show unchanged and whole.
    const std::string answerText = "<html>\r\n<head><title>502 Bad Gateway</title></head>\r\n<body>" +
                                   std::string(300, 'r') + "</body>\r\n</html>";
    entry({.resource = r,
           .created = "current_date::timestamp + interval '1 second'",
           .document = R"({"lote":[{"id":1}]})",
           .answer = answerText});
    std::vector<std::string> displayedTexts;
    // The handler runs once for each document opened, and isJson tells which of the two it has.
    onJson = [&](TF_ConsoleIntegracaoDetalheLogJson& json) {
        displayedTexts.push_back(json.Memo1->documentText());
        EXPECT_EQ(json.windowTitle(), "Console de Integração - Json");
        if (!json.Memo1->isJson()) {
            // The text begins with "<", which can't start a JSON value, so the error is at the
            // very first character.
            EXPECT_TRUE(json.Memo1->message().contains("linha 1, coluna 1"))
                << json.Memo1->message().toStdString();
            json.resize(900, 420);
            screenshot(json, "log_viewer_answer_invalid");
        } else {
            // What is shown is indented, while documentText still gives the text as stored, on one
            // line.
            EXPECT_EQ(json.Memo1->shownText(),
                      "{\r\n  \"lote\":[\r\n    {\r\n      \"id\":1\r\n    }\r\n  ]\r\n}");
        }
    };
    withViewer(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        choosePeriod(w, 4);
        search(w);
        doubleClick(w, 0, "view_logJSON_ENVIO");
        doubleClick(w, 0, "view_logJSON_RETORNO");
        MemoPopup* popup = w.grid_log->memoPopup();
        ASSERT_TRUE(popup && popup->isVisible());
        ASSERT_TRUE(popup->openButton()->isVisible());
        EXPECT_EQ(popup->openButton()->text(), "Abrir");
        popup->openButton()->click();
        // Opening the whole answer shuts the pop-up it came from.
        EXPECT_FALSE(popup->isVisible());
        EXPECT_FALSE(w.pnlAguarde->isVisibleTo(&w));
    });
    // The order is that of the openings: the document sent first, then the answer.
    EXPECT_THAT(displayedTexts, ElementsAre("{\"lote\":[{\"id\":1}]}", answerText)) << "each document whole";
}
