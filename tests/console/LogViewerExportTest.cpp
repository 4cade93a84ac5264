// The log viewer's export of the listed entries, read back as spreadsheets read it, in each language.
#include <QDate>
#include <QDir>
#include <QFile>

#include "tests/console/ExportReadBack.h"
#include "tests/console/LogViewerTest.h"

using platform::ui::ModalResult;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST_F(LogViewerTest, ExportsTheListedEntriesInDisplayOrderAsSpreadsheetsReadThem) {
    const int r = newResource({.api = 3});
    // Fixed times on today's date give the entries a known order and keep them within the current
    // month.
    const auto at = [](const char* time) { return std::string("current_date + time '") + time + "'"; };
    // A spreadsheet left to guess would read "007" as the number 7 and "=1+1" as a formula. The
    // comma in the last field would split it if commas separated the columns.
    const std::string e1 = entry({.resource = r,
                                  .created = at("01:00:00"),
                                  .key = "007",
                                  .document = "xxxxxxxxxx",
                                  .message = "=1+1",
                                  .information = "a,=1+1"});
    // The text around the sevens takes 18 characters, 16 before and 2 after, so the document has
    // exactly 70000, the length the cut text must report. The message has the separator, quotes, a
    // tab and a line break, each of which the CSV has to carry within one cell.
    const std::string e2 = entry({.resource = r,
                                  .created = at("02:00:00"),
                                  .key = "12345678000195",
                                  .document = "{\"recebimento\":[" + std::string(70000 - 18, '7') + "]}",
                                  .answer = R"({"result":1})",
                                  .message = "peso; tara \"líquida\"\ttab\r\nlinha 2",
                                  .information = "＝SUM(A1) 🐂 ação"});
    // Here "1.234" could turn into a number, and a leading "-" or "@" could start a formula.
    const std::string e3 = entry(
        {.resource = r, .created = at("03:04:05"), .key = "1.234", .message = "-5 kg", .information = "@x"});
    // A key that looks like a date and an amount that looks like a number must both stay text.
    const std::string e4 =
        entry({.resource = r, .created = at("04:00:00"), .key = "2024-03-05", .message = "R$ 1.234,56"});
    // Left out by the grid's filter on the identifier.
    entry({.resource = r, .created = at("05:00:00"), .identifier = "outro", .key = "10"});
    const std::string today = QDate::currentDate().toString("yyyy-MM-dd").toStdString();
    // The grid lists the newest first, so the arrays run from e4 to e1. They go in step: row n of
    // the file is element n - 1, since row 0 is the header.
    const std::string ids[] = {e4, e3, e2, e1};
    const char* times[] = {"04:00:00", "03:04:05", "02:00:00", "01:00:00"};
    const char* keys[] = {"2024-03-05", "1.234", "12345678000195", "007"};
    // The message was written with "\r\n" but is expected back with "\n" alone.
    const char* messages[] = {"R$ 1.234,56", "-5 kg", "peso; tara \"líquida\"\ttab\nlinha 2", "=1+1"};
    // Both exports go through these checks, so adding the documents must not change the other
    // columns.
    const auto expectEntries = [&](const ExportReadBack& read) {
        read.expectPlainCellsUnderAFrozenHeader();
        // Four entries and the header; the entry with identifier "outro" is left out.
        ASSERT_EQ(read.workbook.rows.size(), 5u) << "the filtered rows";
        ASSERT_EQ(read.csvInCalc.rows.size(), 5u);
        for (int row = 1; row <= 4; ++row) {
            read.expectNumber(row, "Id", std::stod(ids[row - 1]));
            read.expectText(row, "Situação", "ERRO");
            read.expectDate(row, "Data/Hora do envio", today + "T" + times[row - 1]);
            read.expectText(row, "Chave", keys[row - 1]);
            read.expectText(row, "Mensagem Retorno", messages[row - 1]);
        }
        // Row 3 is e2 and row 4 is e1, counting from the newest.
        read.expectText(3, "Informações Adicionais", "＝SUM(A1) 🐂 ação");
        read.expectText(4, "Informações Adicionais", "a,=1+1");
        // An entry without information gives a truly empty cell, not one with an empty text.
        EXPECT_TRUE(ExportReadBack::cell(read.workbook, 1, "Informações Adicionais").empty);
    };
    withViewer(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        choosePeriod(w, 4);
        search(w);
        filterBy(w, "view_logIDENTIFICADOR", "teste");

        // The answer is given before the click, because the question about the documents comes up
        // while the click is still being handled.
        const ExportReadBack listed(script, "log", [&] {
            script.answer(ModalResult::No);  // without the documents
            codeClick(w.b_ExportarCsv);
        });
        const QDate now = QDate::currentDate();
        // The name takes the period's limits, from the 1st of the month to today: run on the 15th,
        // it reads from the 1st to the 15th.
        EXPECT_EQ(listed.suggestedName,
                  "log_Teste_do_log_" +
                      QDate(now.year(), now.month(), 1).toString("dd-MM-yyyy").toStdString() + "_a_" +
                      now.toString("dd-MM-yyyy").toStdString() + ".xlsx")
            << "the resource and the period";
        EXPECT_THAT(listed.titles(),
                    ElementsAre("Id", "Situação", "Data/Hora do envio", "Identificador", "Chave",
                                "Id Resolve", "Mensagem Retorno", "Informações Adicionais", "Vínculos"))
            << "no mark column, no documents";
        EXPECT_THAT(listed.message, HasSubstr("Exportação concluída: 4 registro(s) gravado(s) em "));
        expectEntries(listed);
        listed.screenshot(outputPath("log-export-in-calc"));

        const ExportReadBack whole(script, "log_documentos", [&] {
            script.answer(ModalResult::Yes);  // with the documents, read whole
            codeClick(w.b_ExportarCsv);
        });
        EXPECT_THAT(whole.titles(),
                    ElementsAre("Id", "Situação", "Data/Hora do envio", "Identificador", "Chave",
                                "Arquivo (Enviado)", "Arquivo (Retorno)", "Id Resolve", "Mensagem Retorno",
                                "Informações Adicionais", "Vínculos"));
        expectEntries(whole);
        whole.expectText(3, "Arquivo (Retorno)", "{\"result\":1}");
        whole.expectText(4, "Arquivo (Enviado)", "xxxxxxxxxx");
        // The CSV doubles the quotes inside a field, so the search text doubles them too. A CSV
        // field has no cell limit and keeps the full length.
        EXPECT_NE(whole.csv.find("{\"\"recebimento\"\":[" + std::string(70000 - 18, '7') + "]}"),
                  std::string::npos)
            << "the CSV has the whole document";
        // A workbook cell holds at most 32767 characters, so the 70000 are cut there and the
        // cell's end says where the whole text is.
        const std::string cut = ExportReadBack::cell(whole.workbook, 3, "Arquivo (Enviado)").text;
        EXPECT_TRUE(cut.starts_with("{\"recebimento\":[777"));
        EXPECT_TRUE(
            cut.ends_with(" [… texto cortado: o texto inteiro tem 70000 caracteres e está inteiro na "
                          "exportação CSV]"))
            << cut.substr(cut.size() - 100);
        // One text is counted, as only the document of e2 exceeds a cell.
        EXPECT_THAT(whole.message, HasSubstr("1 texto(s) maior(es) que uma célula comporta foram cortados"));

        // The columns are named in the interface language, as the grid names them.
        DataModule_Library->siLangDispatcher_Main.setActiveLanguage(3);
        // The name ending in .csv is what makes this export a CSV, in place of the suggested
        // .xlsx.
        const std::string englishPath = (QDir::tempPath() + "/kravo_log_english.csv").toStdString();
        script.onSaveFile = [&](const std::string&) { return englishPath; };
        script.answer(ModalResult::No);
        codeClick(w.b_ExportarCsv);
        QFile english(QString::fromStdString(englishPath));
        ASSERT_TRUE(english.open(QIODevice::ReadOnly));
        // The file opens with the UTF-8 byte order mark, by which spreadsheets recognise the
        // encoding. Semicolons separate the titles.
        EXPECT_TRUE(
            english.readAll().startsWith("\xEF\xBB\xBFId;Status;Sent at;Identifier;Key;Resolve Id;Response "
                                         "message;Additional information;Links\r\n"));
        english.remove();
        // The dispatcher is shared, so the language is put back for what follows.
        DataModule_Library->siLangDispatcher_Main.setActiveLanguage(1);

        // The question about the documents can call the export off.
        const std::size_t asked = script.suggestedFileNames.size();
        script.answer(ModalResult::Cancel);
        codeClick(w.b_ExportarCsv);
        EXPECT_EQ(script.shown().back().buttons, platform::ui::MessageButtons::YesNoCancel);
        EXPECT_EQ(script.suggestedFileNames.size(), asked) << "no save dialog after Cancel";
    });
}

TEST_F(LogViewerTest, TheExportSpeaksTheModulesLanguage) {
    // Each case has the texts in the order the user meets them. Language 1 is last, which leaves
    // the shared dispatcher in it.
    const struct {
        int language;
        const char* nothingListed;
        const char* question;
        const char* filters;
        const char* done;
        const char* cut;
    } cases[] = {
        {2, "No hay registros listados para exportar.",
         "¿Incluir los documentos enteros (Archivo enviado y Archivo de respuesta)? Pueden ser muy largos.",
         "Libro de trabajo (*.xlsx);;Archivos CSV (*.csv)",
         "Exportación concluida: 1 registro(s) grabado(s) en ",
         "1 texto(s) más largo(s) de lo que cabe en una celda se cortaron"},
        {3, "There are no listed entries to export.",
         "Include the whole documents (File sent and File response)? They can be very long.",
         "Workbook (*.xlsx);;CSV files (*.csv)", "Export finished: 1 row(s) written to ",
         "1 text(s) longer than a cell holds were cut"},
        {1, "Não há registros listados para exportar.",
         "Incluir os documentos inteiros (Arquivo Enviado e Arquivo Retorno)? Eles podem ser muito longos.",
         "Pasta de trabalho (*.xlsx);;Arquivos CSV (*.csv)",
         "Exportação concluída: 1 registro(s) gravado(s) em ",
         "1 texto(s) maior(es) que uma célula comporta foram cortados"},
    };
    const int r = newResource({.api = 3});
    // The document has 40011 characters, more than a workbook cell holds, so each export also
    // brings out the note about cut texts.
    entry({.resource = r,
           .created = "current_date + time '01:00:00'",
           .document = "{\"peso\":\"" + std::string(40000, '7') + "\"}"});
    // A "%1" in the folder's name stays as it is in the message.
    const QString path = QDir::tempPath() + "/kravo_%1_export.xlsx";
    script.onSaveFile = [&](const std::string&) { return path.toStdString(); };
    withViewer(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.language);
            DataModule_Library->siLangDispatcher_Main.setActiveLanguage(c.language);
            // With the query closed nothing is listed, and the export stops at this message
            // without asking about the documents.
            w.Q_Log.close();
            codeClick(w.b_ExportarCsv);
            EXPECT_EQ(script.shownTexts().back(), c.nothingListed);

            choosePeriod(w, 4);
            // Lists the entry again, since the query was closed above.
            search(w);
            script.answer(ModalResult::Yes);
            codeClick(w.b_ExportarCsv);
            const auto& shown = script.shown();
            // Guards the subtraction below: size() is unsigned, so with fewer than two messages
            // the index would wrap round to a huge one.
            ASSERT_GE(shown.size(), 2u);
            // The last two messages are the question about the documents and then the result.
            EXPECT_EQ(shown[shown.size() - 2].text, c.question);
            EXPECT_EQ(script.saveFileFilters.back(), c.filters);
            // Only the opening is compared here, because the path follows it; the next check
            // covers the path and the note on the cut text.
            EXPECT_EQ(shown.back().text.substr(0, std::string(c.done).size()), c.done);
            EXPECT_THAT(shown.back().text, HasSubstr(path.toStdString() + ".\n" + c.cut));
        }
    });
    // The rounds all write to this same path, so one removal at the end is enough.
    QFile::remove(path);
}
