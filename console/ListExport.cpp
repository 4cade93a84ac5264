/*
 * Turns what a console window lists (log entries, resources or a job's runs) into a workbook or
 * CSV file. Each exporter warns and stops when its list is empty, otherwise gathers a Table of
 * columns and rows and hands it to saveExport, which asks for the path, writes the file and
 * reports the result. The messages come from the calling window's own TranslationComponent, so
 * addExportTexts must have run on it before an export. Log entries take one more step: the user is
 * asked about the long documents, which are then read from the database by entry id.
 */
#include "console/ListExport.h"

#include <cstdio>
#include <map>
#include <vector>

#include "console/JobHistoryWindow.h"
#include "console/U_ConsoleIntegracao.h"
#include "console/U_ConsoleIntegracaoDetalheLog.h"
#include "frame/U_Datamodule_Library.h"
#include "platform/csv/CsvWriter.h"
#include "platform/db/Query.h"
#include "platform/text/Text.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"
#include "platform/xlsx/XlsxWriter.h"

using platform::db::DateTime;
using platform::db::Query;
using platform::db::Variant;
using platform::sheet::Table;
using namespace platform::ui;

namespace {

// The order counts: exportLog takes value 0 for the first name and value 1 for the other, matching
// the order in which wholeDocuments stores them.
const char* const kDocumentColumns[] = {"JSON_ENVIO", "JSON_RETORNO"};

// The comparison is case sensitive, so the grid's field names have to be in capitals as above.
bool isDocument(const std::string& field) {
    for (const char* document : kDocumentColumns)
        if (field == document)
            return true;
    return false;
}

bool endsWith(const std::string& name, std::string_view extension) {
    // The length is tested first because the subtraction is unsigned and would wrap round for a
    // name shorter than the extension. Case is ignored, so "LOG.CSV" counts as CSV.
    return name.size() >= extension.size() &&
           platform::equalsIgnoreCase(std::string_view(name).substr(name.size() - extension.size()),
                                      extension);
}

// Gives day-month-year, such as 05-03-2024. The hyphens pass through fileNameOf unchanged, where
// slashes would become underscores.
std::string fileDate(DateTime value) {
    const DateTime::Parts p = value.parts();
    char text[16];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", p.day, p.month, p.year);
    return text;
}

// The whole documents of the listed entries, read one entry at a time.
std::map<std::string, std::vector<Variant>> wholeDocuments(const std::vector<Variant>& ids) {
    Query documents(kReadDatabaseAlias);
    documents.sql().assign({"select i.json_envio, i.json_retorno", "  from kravo_mat.integracao_log i",
                            " where i.id_integracao_log = :id_integracao_log"});
    std::map<std::string, std::vector<Variant>> byId;
    // One statement is reopened with a new id for each entry, so it is closed before the parameter
    // changes. The map is keyed by the id's text, and a caller must look entries up with the same
    // toString(). No ids give an empty map.
    for (const Variant& id : ids) {
        documents.close();
        documents.paramByName("id_integracao_log").setFloat(id.toDouble());
        documents.open();
        byId[id.toString()] = {documents.fieldByName("json_envio").value(),
                               documents.fieldByName("json_retorno").value()};
    }
    documents.close();
    return byId;
}

QString exportText(const TranslationComponent& texts, const char* id) {
    return QString::fromStdString(texts.string(id));
}

}  // namespace

void addExportTexts(TranslationComponent& texts) {
    // Each entry holds Portuguese, Spanish and English, in that order. Translations must keep the
    // markers: in "ExportConcluida" %1 is the row count and %2 the path. In "ExportFiltros" the
    // ";;" separates the dialog's file types.
    const std::pair<const char*, TranslationComponent::Texts> strings[] = {
        {"ExportTitulo", {"Exportar", "Exportar", "Export"}},
        {"ExportFiltros",
         {"Pasta de trabalho (*.xlsx);;Arquivos CSV (*.csv)",
          "Libro de trabajo (*.xlsx);;Archivos CSV (*.csv)", "Workbook (*.xlsx);;CSV files (*.csv)"}},
        {"ExportConcluida",
         {"Exportação concluída: %1 registro(s) gravado(s) em %2.",
          "Exportación concluida: %1 registro(s) grabado(s) en %2.",
          "Export finished: %1 row(s) written to %2."}},
        {"ExportCortados",
         {"%1 texto(s) maior(es) que uma célula comporta foram cortados, e cada célula cortada o diz; a "
          "exportação CSV traz os textos inteiros.",
          "%1 texto(s) más largo(s) de lo que cabe en una celda se cortaron, y cada celda cortada lo dice; "
          "la "
          "exportación CSV trae los textos enteros.",
          "%1 text(s) longer than a cell holds were cut, and each cut cell says so; the CSV export has the "
          "texts whole."}},
        {"ExportDocumentos",
         {"Incluir os documentos inteiros (Arquivo Enviado e Arquivo Retorno)? Eles podem ser muito longos.",
          "¿Incluir los documentos enteros (Archivo enviado y Archivo de respuesta)? Pueden ser muy largos.",
          "Include the whole documents (File sent and File response)? They can be very long."}},
        {"ExportSemRegistros",
         {"Não há registros listados para exportar.", "No hay registros listados para exportar.",
          "There are no listed entries to export."}},
        {"ExportSemRecursos",
         {"Não há recursos listados para exportar.", "No hay recursos listados para exportar.",
          "There are no listed resources to export."}},
        {"ExportSemExecucoes",
         {"Não há execuções listadas para exportar.", "No hay ejecuciones listadas para exportar.",
          "There are no listed runs to export."}},
    };
    for (const auto& [id, translations] : strings)
        texts.setString(id, translations);
}

std::string fileNameOf(const std::string& text) {
    std::string name;
    // Works byte by byte, so a letter that takes two bytes in UTF-8 becomes two underscores:
    // "São/1" gives "S__o_1". Dots and slashes are replaced too, so a resource's name cannot add a
    // folder or an extension; callers append the extension afterwards.
    for (const char c : text) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '_';
        name += keep ? c : '_';
    }
    return name;
}

void saveExport(const Table& table, const std::string& suggestedName, const std::string& sheetName,
                const TranslationComponent& texts) {
    std::string fileName =
        askSaveFileName(texts.string("ExportTitulo"), suggestedName + ".xlsx", texts.string("ExportFiltros"));
    // An empty name means no file was chosen; nothing is written and no message appears.
    if (fileName.empty())
        return;
    int cutTexts = 0;
    if (endsWith(fileName, ".csv")) {
        platform::csv::saveText(fileName, platform::csv::csvText(table));
    } else {
        // The typed extension decides the format, not the file type picked in the dialog. Whatever
        // is not CSV becomes a workbook: "dados.txt" is saved as "dados.txt.xlsx", while
        // "dados.XLSX" keeps its name.
        if (!endsWith(fileName, ".xlsx"))
            fileName += ".xlsx";
        cutTexts = platform::xlsx::saveXlsx(table, fileName, sheetName);
    }
    // One pass over the markers, so that a "%1" in the folder's name stays as it is.
    QString done = exportText(texts, "ExportConcluida")
                       .arg(QString::number(table.rows.size()), QString::fromStdString(fileName));
    // The count stays 0 for CSV, so this second line can appear for workbooks only.
    if (cutTexts > 0)
        done += "\n" + exportText(texts, "ExportCortados").arg(cutTexts);
    showInformation(done.toStdString());
}

void exportLog(TF_ConsoleIntegracaoDetalheLog& viewer) {
    GridLevel& view = *viewer.view_log;
    MasterDetailModel& rows = viewer.grid_log->gridModel();
    const TranslationComponent& texts = viewer.siLang_F_ConsoleIntegracaoDetalheLog;
    if (!viewer.Q_Log.active() || rows.shownCount() == 0) {
        showWarning(texts.string("ExportSemRegistros"));
        return;
    }
    // Asked before the table is built, because the answer decides which columns it has: Yes keeps
    // the document columns, No leaves them out, and Cancel ends the export.
    const ModalResult documentsAnswer =
        confirm(texts.string("ExportDocumentos"), MessageButtons::YesNoCancel);
    if (documentsAnswer == ModalResult::Cancel)
        return;
    const bool withDocuments = documentsAnswer == ModalResult::Yes;
    Table table;
    std::vector<int> chosenColumns;
    // chosenColumns and table.columns grow together, so position k in both means the same column.
    // The rows below are filled in that order.
    for (int c = 0; c < static_cast<int>(view.columns().size()); ++c) {
        const GridColumn& column = view.columns()[static_cast<std::size_t>(c)];
        if (!column.visible || column.kind == CellKind::CheckBox ||
            (isDocument(column.fieldName) && !withDocuments))
            continue;
        chosenColumns.push_back(c);
        table.columns.push_back({column.caption.toStdString()});
    }
    const int idColumn = view.columnIndex("view_logID_INTEGRACAO_LOG");
    // The ids follow the order shown on screen, so ids[shown] belongs to the row that
    // masterRow(shown) gives. The row loop below relies on this.
    std::vector<Variant> ids;
    for (int shown = 0; shown < rows.shownCount(); ++shown)
        ids.push_back(view.value(rows.masterRow(shown), idColumn));
    BusyCursor busy;
    // decltype does not run the call; it just names the map's type, so without documents this is
    // an empty map and no query is made.
    const auto documents = withDocuments ? wholeDocuments(ids) : decltype(wholeDocuments(ids)){};

    for (int shown = 0; shown < rows.shownCount(); ++shown) {
        const int row = rows.masterRow(shown);
        std::vector<Variant>& values = table.rows.emplace_back();
        for (const int c : chosenColumns) {
            const std::string& field = view.columns()[static_cast<std::size_t>(c)].fieldName;
            // A document column is chosen only when the documents were read, and each shown id was
            // put in the map, so both at() calls find their entry.
            if (isDocument(field))
                values.push_back(documents.at(ids[static_cast<std::size_t>(shown)].toString())
                                     .at(field == kDocumentColumns[0] ? 0 : 1));
            else
                values.push_back(view.value(row, c));
        }
    }
    // The period in the name comes from the query's own parameters, for example
    // log_X_01-03-2024_a_31-03-2024.
    Query& log = viewer.Q_Log;
    saveExport(table,
               fileNameOf("log_" + log.fieldByName("NOME_RECURSO").asString() + "_" +
                          fileDate(log.paramByName("data_ini").value().toDateTime()) + "_a_" +
                          fileDate(log.paramByName("data_fim").value().toDateTime())),
               "Log", texts);
}

void exportResources(TF_ConsoleIntegracao& list) {
    Query& resources = list.MainTable;
    if (!resources.active() || resources.isEmpty()) {
        showWarning(list.siLang_F_EntryGrid5.string("ExportSemRecursos"));
        return;
    }
    // The columns shown, each with its field's value or the text it computes.
    std::vector<const GridColumn*> chosenColumns;
    Table table;
    for (const GridColumn& column : list.view_Recurso->columns()) {
        // A visible column with neither a text function nor a matching field has nothing to export
        // and is left out. This test is also what lets the row loop use findField's result without
        // checking it again.
        if (column.visible && (column.text || resources.findField(column.fieldName))) {
            chosenColumns.push_back(&column);
            table.columns.push_back({column.caption.toStdString()});
        }
    }
    for (int row = 0; row < resources.recordCount(); ++row) {
        std::vector<Variant>& values = table.rows.emplace_back();
        for (const GridColumn* column : chosenColumns) {
            // A computed text takes precedence over the field's value, and an empty one is stored
            // as an empty Variant rather than an empty string.
            if (column->text) {
                const QString text = column->text(row);
                values.push_back(text.isEmpty() ? Variant() : Variant(text.toStdString()));
            } else
                values.push_back(resources.rowValue(row, resources.findField(column->fieldName)->index()));
        }
    }
    // With no API text in the box the name says "todas", as in recursos_todas_05-03-2024.
    const std::string api = list.cxApi->currentText().toStdString();
    saveExport(table,
               fileNameOf("recursos_" + (api.empty() ? std::string("todas") : api) + "_" +
                          fileDate(DateTime::now())),
               "Recursos", list.siLang_F_EntryGrid5);
}

void exportJobHistory(JobHistoryWindow& history) {
    // fillList adds one item for each run, so an empty list also means that runTable would have no
    // rows.
    if (history.runList->topLevelItemCount() == 0) {
        showWarning(history.siLang_JobHistory.string("ExportSemExecucoes"));
        return;
    }
    saveExport(history.runTable(),
               fileNameOf("historico_job_" + std::to_string(history.job()) + "_" + fileDate(DateTime::now())),
               "Histórico", history.siLang_JobHistory);
}
