#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <cmath>
#include <functional>
#include <string>

#include "platform/csv/CsvWriter.h"
#include "platform/ui/Dialogs.h"
#include "tests/testkit/Spreadsheets.h"

// One export saved both ways through the save dialog, and what spreadsheets read of it: the workbook
// as openpyxl and Calc read it, the CSV as Calc's default pt-BR import (comma, semicolon and tab) reads it.
struct ExportReadBack {
    std::string csv;
    testkit::Workbook workbook, workbookInCalc, csvInCalc;
    std::string suggestedName;
    std::string message;  // what the user was told after saving the workbook

    ExportReadBack(platform::ui::DialogScript& script, const std::string& name,
                   const std::function<void()>& exportNow) {
        // A folder of this process's own: the window tests also run a second time beside this run, and
        // two Calcs on one profile fail.
        const std::string dir =
            QDir(QString(EXPORT_WORK_DIR) + "/" + QString::number(QCoreApplication::applicationPid()) + "/" +
                 QString::fromStdString(name))
                .absolutePath()
                .toStdString();
        QDir(QString::fromStdString(dir)).removeRecursively();
        QDir().mkpath(QString::fromStdString(dir + "/calc"));
        dir_ = dir;
        workbookPath_ = dir + "/" + name + "_planilha.xlsx";
        const std::string& workbookPath = workbookPath_;
        const std::string csvPath = dir + "/" + name + ".csv";
        script.onSaveFile = [&](const std::string& suggested) {
            suggestedName = suggested;
            return workbookPath;
        };
        exportNow();
        message = script.shownTexts().empty() ? "" : script.shownTexts().back();
        script.onSaveFile = [&](const std::string&) { return csvPath; };
        exportNow();
        QFile file(QString::fromStdString(csvPath));
        if (file.open(QIODevice::ReadOnly))
            csv = file.readAll().toStdString();
        const testkit::Calc calc(dir);
        calc.convert({csvPath}, "xlsx", dir + "/calc", testkit::Calc::csvImport("44/59/9", false, false));
        calc.convert({workbookPath}, "xlsx", dir + "/calc");
        const auto books = testkit::readWorkbooks(
            {workbookPath, dir + "/calc/" + name + "_planilha.xlsx", dir + "/calc/" + name + ".xlsx"});
        workbook = books.at(0);
        workbookInCalc = books.at(1);
        csvInCalc = books.at(2);
    }

    // The workbook's first page as Calc prints it, as <pngPath>.png.
    void screenshot(const QString& pngPath) const {
        testkit::Calc(dir_).convert({workbookPath_}, "pdf", dir_ + "/calc");
        const QString pdf =
            QString::fromStdString(workbookPath_)
                .replace(".xlsx", ".pdf")
                .replace(QString::fromStdString(dir_), QString::fromStdString(dir_ + "/calc"));
        EXPECT_EQ(QProcess::execute("pdftoppm",
                                    {"-png", "-r", "80", "-f", "1", "-l", "1", "-singlefile", pdf, pngPath}),
                  0);
    }

    // The column under the title in the header row, or -1.
    static int column(const testkit::Workbook& book, const std::string& title) {
        if (book.rows.empty())
            return -1;
        for (std::size_t c = 0; c < book.rows[0].size(); ++c)
            if (book.rows[0][c].text == title)
                return static_cast<int>(c);
        return -1;
    }
    static const testkit::SheetCell& cell(const testkit::Workbook& book, int row, const std::string& title) {
        static const testkit::SheetCell empty;
        const int c = column(book, title);
        if (c < 0 || row >= static_cast<int>(book.rows.size()) ||
            c >= static_cast<int>(book.rows[row].size()))
            return empty;
        return book.rows[row][c];
    }

    // The three readings of one cell hold the text, with nothing in front (the CSV's invisible mark aside),
    // never as a formula.
    void expectText(int row, const std::string& title, const std::string& text) const {
        for (const auto* book : {&workbook, &workbookInCalc, &csvInCalc}) {
            SCOPED_TRACE(title + " of row " + std::to_string(row) +
                         (book == &csvInCalc ? " in the CSV" : ""));
            const testkit::SheetCell& c = cell(*book, row, title);
            ASSERT_EQ(c.type, "s") << c.text.substr(0, 200);
            std::string read = c.text;
            if (book == &csvInCalc && read.starts_with(platform::csv::kTextMark))
                read.erase(0, platform::csv::kTextMark.size());
            EXPECT_TRUE(read == text)
                << "read: " << read.substr(0, 120) << "\nmeant: " << text.substr(0, 120);
            EXPECT_FALSE(c.quotePrefix);
        }
    }
    void expectNumber(int row, const std::string& title, double number) const {
        for (const auto* book : {&workbook, &workbookInCalc, &csvInCalc}) {
            SCOPED_TRACE(title + " of row " + std::to_string(row) +
                         (book == &csvInCalc ? " in the CSV" : ""));
            const testkit::SheetCell& c = cell(*book, row, title);
            ASSERT_EQ(c.type, "n") << c.text;
            ASSERT_FALSE(c.empty);
            EXPECT_NEAR(c.number, number, std::fabs(number) * 1e-12);
        }
    }
    // A date cell at the time given as ISO text, to the second or the millisecond.
    void expectDate(int row, const std::string& title, const std::string& iso) const {
        for (const auto* book : {&workbook, &workbookInCalc, &csvInCalc}) {
            SCOPED_TRACE(title + " of row " + std::to_string(row) +
                         (book == &csvInCalc ? " in the CSV" : ""));
            const testkit::SheetCell& c = cell(*book, row, title);
            ASSERT_EQ(c.type, "d") << c.text;
            const std::string read = c.text;
            EXPECT_EQ(read.substr(0, 19), iso.substr(0, 19));
            if (iso.size() > 19) {
                EXPECT_NEAR(std::stod("0" + read.substr(19)), std::stod("0" + iso.substr(19)), 0.0015)
                    << read;
            }
        }
    }
    // No formula anywhere, no apostrophe in front, and the header bold above a frozen pane.
    void expectPlainCellsUnderAFrozenHeader() const {
        for (const auto* book : {&workbook, &workbookInCalc, &csvInCalc})
            for (const auto& row : book->rows)
                for (const testkit::SheetCell& c : row) {
                    EXPECT_NE(c.type, "f") << c.text;
                    EXPECT_FALSE(c.quotePrefix) << c.text;
                }
        EXPECT_EQ(workbook.frozenAt, "A2");
        for (const testkit::SheetCell& title : workbook.rows.at(0))
            EXPECT_TRUE(title.bold) << title.text;
    }
    // The header's titles, as the workbook has them.
    std::vector<std::string> titles() const {
        std::vector<std::string> names;
        for (const testkit::SheetCell& c : workbook.rows.at(0))
            names.push_back(c.text);
        return names;
    }

  private:
    std::string dir_, workbookPath_;
};
