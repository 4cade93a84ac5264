/*
 * Drives two outside programs for spreadsheet tests: a Python script whose JSON output is turned
 * into Workbook values, and LibreOffice, which converts files under a profile in the caller's
 * folder. The Calc constructor writes that profile's locale settings and convert later points
 * soffice at the same calc-profile folder, so the folder must stay in place between the two.
 * csvImport only builds a filter text, which a caller hands to convert as the import filter. A run
 * that fails ends in an exception.
 */
#include "tests/testkit/Spreadsheets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace testkit {

std::vector<Workbook> readWorkbooks(const std::vector<std::string>& paths) {
    // All paths go to a single run of the script, so Python and openpyxl are loaded once however
    // many workbooks there are.
    QStringList arguments{KRAVO_READ_WORKBOOK_SCRIPT};
    for (const std::string& path : paths)
        arguments << QString::fromStdString(path);
    QProcess python;
    python.start("/usr/bin/python3", arguments);
    // waitForFinished is false both when Python could not be started and when two minutes have
    // passed; the exit code is looked at only after it returned true.
    if (!python.waitForFinished(120000) || python.exitCode() != 0)
        throw std::runtime_error("openpyxl could not read the workbooks: " +
                                 python.readAllStandardError().toStdString());
    const nlohmann::json books = nlohmann::json::parse(python.readAllStandardOutput().toStdString());
    std::vector<Workbook> read;
    for (const auto& book : books) {
        // The reference stays valid because the vector does not grow again until this workbook is
        // filled; rows and cells below rely on the same.
        Workbook& w = read.emplace_back();
        w.frozenAt = book["freeze"].is_string() ? book["freeze"].get<std::string>() : "";
        for (const auto& [column, width] : book["widths"].items())
            w.widths.push_back(width.get<double>());
        for (const auto& row : book["rows"]) {
            auto& cells = w.rows.emplace_back();
            for (const auto& c : row) {
                SheetCell& cell = cells.emplace_back();
                cell.type = c["t"].get<std::string>();
                const nlohmann::json& value = c["v"];
                cell.empty = value.is_null();
                cell.number = value.is_number() ? value.get<double>() : 0;
                // A value that is not a string keeps its JSON spelling: 1.5 becomes "1.5" with
                // number 1.5, true becomes "true" with number 0, and null becomes empty text.
                cell.text = value.is_string() ? value.get<std::string>() : cell.empty ? "" : value.dump();
                cell.format = c["f"].get<std::string>();
                cell.bold = c["b"].get<bool>();
                cell.quotePrefix = c["q"].get<bool>();
            }
        }
    }
    return read;
}

Calc::Calc(std::string folder) : folder_(std::move(folder)) {
    if (folder_.empty())
        throw std::invalid_argument("Calc needs a folder of its own for its profile");
    // A Brazilian user's Calc: numbers shown with the decimal comma, dates day first.
    const QString user = QDir(QString::fromStdString(folder_)).absoluteFilePath("calc-profile/user");
    // QFile creates the file but not its folders, so the path has to exist before the open.
    QDir().mkpath(user);
    QFile settings(user + "/registrymodifications.xcu");
    // Settings already there are kept, so a second Calc on the same folder goes on with the
    // profile it finds.
    if (!settings.exists() && settings.open(QIODevice::WriteOnly))
        settings.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Setup/L10N"><prop oor:name="ooSetupSystemLocale" oor:op="fuse"><value>pt-BR</value></prop></item>
<item oor:path="/org.openoffice.Setup/L10N"><prop oor:name="ooLocale" oor:op="fuse"><value>pt-BR</value></prop></item>
</oor:items>
)");
}

// The fields count by position, so the empty column-types field keeps its comma. Separators "59"
// with special numbers and without formulas give
// "59,34,76,1,,1046,false,true,false,false,false,-1,false" after the filter's name.
std::string Calc::csvImport(const std::string& separators, bool specialNumbers, bool formulas) {
    // Separators, text delimiter '"', UTF-8, from line 1, no column types, pt-BR (1046), quoted fields
    // not forced to text, special numbers, (two export options), spaces kept, sheet, formulas.
    return "Text - txt - csv (StarCalc):" + separators + ",34,76,1,,1046,false," +
           (specialNumbers ? "true" : "false") + ",false,false,false,-1," + (formulas ? "true" : "false");
}

void Calc::convert(const std::vector<std::string>& files, const std::string& format,
                   const std::string& outDir, const std::string& importFilter) const {
    // soffice without a file to convert waits as an office would, until the timeout.
    for (const std::string& file : files)
        if (file.empty() || !QFileInfo::exists(QString::fromStdString(file)))
            throw std::invalid_argument("no file to convert: " + file);
    // The option takes a URL, hence the absolute path. It names the parent of the "user" folder
    // that the constructor filled; any other folder would lose the pt-BR settings.
    QStringList arguments{"-env:UserInstallation=file://" +
                              QDir(QString::fromStdString(folder_)).absolutePath() + "/calc-profile",
                          "--headless", "--norestore"};
    if (!importFilter.empty())
        arguments << "--infilter=" + QString::fromStdString(importFilter);
    arguments << "--convert-to" << QString::fromStdString(format) << "--outdir"
              << QString::fromStdString(outDir);
    for (const std::string& file : files)
        arguments << QString::fromStdString(file);
    // Gives the first input whose output is not in outDir. Only the last suffix is replaced:
    // "a.b.csv" converted to "xlsx" is looked for as "a.b.xlsx".
    const auto missing = [&]() -> std::string {
        for (const std::string& file : files) {
            const QString out = QString::fromStdString(outDir) + "/" +
                                QFileInfo(QString::fromStdString(file)).completeBaseName() + "." +
                                QString::fromStdString(format);
            if (!QFileInfo::exists(out))
                return file;
        }
        // Empty text can stand for "all there" because empty paths were refused at the start.
        return {};
    };
    // A loaded machine sometimes sees soffice end without converting while it makes a new profile: it
    // is asked once more before the test fails.
    std::string errors;
    for (int attempt = 0; attempt < 2; ++attempt) {
        QProcess soffice;
        soffice.start("soffice", arguments);
        // Running out of time raises at once; only a run that ended by itself gets the second
        // attempt.
        if (!soffice.waitForFinished(180000))
            throw std::runtime_error("LibreOffice did not finish converting");
        errors = soffice.readAllStandardError().toStdString();
        // The output files decide, not soffice's exit code.
        if (missing().empty())
            return;
    }
    throw std::runtime_error("LibreOffice did not convert " + missing() + ": " + errors);
}

}  // namespace testkit
