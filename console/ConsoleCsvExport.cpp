/*
 * Turns what three windows are listing into CSV text and saves it where the user chooses. Each
 * export warns and stops on an empty list, then builds a header and rows from one fixed choice of
 * columns, so that both keep the same order. All of them end in saveCsv, which asks for the file
 * name only once the text is complete. The log export alone goes back to the database, and only
 * when the user wants the whole documents.
 */
#include "console/ConsoleCsvExport.h"

#include <cstdio>
#include <map>
#include <vector>

#include "console/JobHistoryWindow.h"
#include "console/U_ConsoleIntegracao.h"
#include "console/U_ConsoleIntegracaoDetalheLog.h"
#include "frame/U_Datamodule_Library.h"
#include "platform/csv/CsvWriter.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"

using platform::csv::CsvWriter;
using platform::db::DateTime;
using platform::db::Query;
using platform::db::Variant;
using namespace platform::ui;

namespace {

const char* const kCsvFilter = "Arquivos CSV (*.csv)";
const char* const kDocumentColumns[] = {"JSON_ENVIO", "JSON_RETORNO"};

// The comparison is exact, upper case included: "json_envio" would not count as a document and
// would be exported as an ordinary column.
bool isDocument(const std::string& field) {
    for (const char* document : kDocumentColumns)
        if (field == document)
            return true;
    return false;
}

// Dashes rather than slashes, because fileNameOf keeps them: 5 March 2024 gives "05-03-2024",
// whose ten characters and terminator fit the buffer.
std::string fileDate(DateTime value) {
    const DateTime::Parts p = value.parts();
    char text[16];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", p.day, p.month, p.year);
    return text;
}

// The whole documents of the listed entries, read one entry at a time.
std::map<std::string, std::vector<Variant>> wholeDocuments(const std::vector<Variant>& ids) {
    // One query serves every entry: it is closed, given the next id and opened again, so a single
    // entry's documents are fetched at a time.
    Query documents(kReadDatabaseAlias);
    documents.sql().assign({"select i.json_envio, i.json_retorno", "  from kravo_mat.integracao_log i",
                            " where i.id_integracao_log = :id_integracao_log"});
    std::map<std::string, std::vector<Variant>> byId;
    for (const Variant& id : ids) {
        documents.close();
        documents.paramByName("id_integracao_log").setFloat(id.toDouble());
        documents.open();
        // The order is relied on by exportLogCsv, which takes position 0 for the document sent and
        // 1 for the one returned. The key is the id's text, so the lookup must form it with
        // toString too; a repeated id merely overwrites its own pair.
        byId[id.toString()] = {documents.fieldByName("json_envio").value(),
                               documents.fieldByName("json_retorno").value()};
    }
    documents.close();
    return byId;
}

// The caller passes the number of data rows, without the header, since it is what the message
// reports. An empty name means that no file was chosen, and nothing is written.
void saveCsv(const std::string& suggested, const CsvWriter& csv, int rowCount) {
    const std::string fileName = askSaveFileName("Exportar para CSV", suggested, kCsvFilter);
    if (fileName.empty())
        return;
    platform::csv::saveText(fileName, csv.text());
    // Comes after the write, so an exception from saveText leaves no message of success.
    showInformation("Exportação concluída: " + std::to_string(rowCount) + " registro(s) gravado(s) em " +
                    fileName + ".");
}

}  // namespace

// Works byte by byte, so a UTF-8 letter with an accent, being two bytes, becomes two underscores:
// "São" gives "S__o". A dot is replaced as well, which is why the callers add ".csv" to the result
// and not to the argument.
std::string fileNameOf(const std::string& text) {
    std::string name;
    for (const char c : text) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '_';
        name += keep ? c : '_';
    }
    return name;
}

void exportLogCsv(TF_ConsoleIntegracaoDetalheLog& viewer) {
    GridLevel& view = *viewer.view_log;
    // Positions shown and rows of the view are different numbers: the model counts what the filter
    // leaves, and masterRow turns each shown position into the row to read.
    MasterDetailModel& rows = viewer.grid_log->gridModel();
    if (!viewer.Q_Log.active() || rows.shownCount() == 0) {
        showWarning("Não há registros listados para exportar.");
        return;
    }
    const ModalResult documentsAnswer = confirm(
        "Incluir os documentos inteiros (Arquivo Enviado e Arquivo Retorno)? Eles podem ser muito "
        "longos.",
        MessageButtons::YesNoCancel);
    if (documentsAnswer == ModalResult::Cancel)
        return;
    // Only Yes brings the documents in; No goes on without them, while Cancel has already ended
    // the export.
    const bool withDocuments = documentsAnswer == ModalResult::Yes;
    std::vector<int> chosenColumns;
    std::vector<std::string> header;
    // Keeps the positions of the columns to write, and their captions beside them. Check boxes and
    // hidden columns are left out, and the document columns too unless they were asked for.
    for (int c = 0; c < static_cast<int>(view.columns().size()); ++c) {
        const GridColumn& column = view.columns()[static_cast<std::size_t>(c)];
        if (!column.visible || column.kind == CellKind::CheckBox ||
            (isDocument(column.fieldName) && !withDocuments))
            continue;
        chosenColumns.push_back(c);
        header.push_back(column.caption.toStdString());
    }
    const int idColumn = view.columnIndex("view_logID_INTEGRACAO_LOG");
    // Filled in display order, so ids[shown] belongs to the row at the same shown position in the
    // loop that writes the rows.
    std::vector<Variant> ids;
    for (int shown = 0; shown < rows.shownCount(); ++shown)
        ids.push_back(view.value(rows.masterRow(shown), idColumn));
    BusyCursor busy;
    // The decltype gives an empty map of the same type when the documents are declined. It is then
    // never looked up, because no document column was chosen.
    const auto documents = withDocuments ? wholeDocuments(ids) : decltype(wholeDocuments(ids)){};

    CsvWriter csv;
    csv.addRow(header);
    for (int shown = 0; shown < rows.shownCount(); ++shown) {
        const int row = rows.masterRow(shown);
        std::vector<Variant> values;
        for (const int c : chosenColumns) {
            const std::string& field = view.columns()[static_cast<std::size_t>(c)].fieldName;
            // A document's cell is taken from the map instead of the grid. The at() calls throw on
            // an absent id, so the ids must be those that wholeDocuments was given.
            if (isDocument(field))
                values.push_back(documents.at(ids[static_cast<std::size_t>(shown)].toString())
                                     .at(field == kDocumentColumns[0] ? 0 : 1));
            else
                values.push_back(view.value(row, c));
        }
        csv.addRow(values);
    }
    Query& log = viewer.Q_Log;
    // The period comes from the query's parameters, which are what the listed rows were read with.
    // A resource "Pedidos" over March 2024 suggests "log_Pedidos_01-03-2024_a_31-03-2024.csv".
    const std::string suggested =
        fileNameOf("log_" + log.fieldByName("NOME_RECURSO").asString() + "_" +
                   fileDate(log.paramByName("data_ini").value().toDateTime()) + "_a_" +
                   fileDate(log.paramByName("data_fim").value().toDateTime())) +
        ".csv";
    saveCsv(suggested, csv, rows.shownCount());
}

void exportResourcesCsv(TF_ConsoleIntegracao& list) {
    Query& resources = list.MainTable;
    if (!resources.active() || resources.isEmpty()) {
        showWarning("Não há recursos listados para exportar.");
        return;
    }
    std::vector<std::pair<int, std::string>> chosenColumns;
    // A column is written only if it is visible and the query has a field of its name. The field's
    // index is kept with the caption, so the rows are read without a search by name for each cell.
    for (const GridColumn& column : list.view_Recurso->columns()) {
        const platform::db::Field* field = resources.findField(column.fieldName);
        if (column.visible && field)
            chosenColumns.emplace_back(field->index(), column.caption.toStdString());
    }
    CsvWriter csv;
    std::vector<std::string> header;
    for (const auto& [index, title] : chosenColumns)
        header.push_back(title);
    csv.addRow(header);
    for (int row = 0; row < resources.recordCount(); ++row) {
        std::vector<Variant> values;
        for (const auto& [index, title] : chosenColumns)
            values.push_back(resources.rowValue(row, index));
        csv.addRow(values);
    }
    // With no API text in the box the name says "todas", as in "recursos_todas_05-03-2024.csv".
    const std::string api = list.cxApi->currentText().toStdString();
    saveCsv(fileNameOf("recursos_" + (api.empty() ? std::string("todas") : api) + "_" +
                       fileDate(DateTime::now())) +
                ".csv",
            csv, resources.recordCount());
}

void exportJobHistoryCsv(JobHistoryWindow& history) {
    QTreeWidget& list = *history.runList;
    if (list.topLevelItemCount() == 0) {
        showWarning("Não há execuções listadas para exportar.");
        return;
    }
    // The last column is taken for the error: its tooltip is exported in place of its cell text,
    // so a column added after it would change which one is treated this way.
    const int errorColumn = list.columnCount() - 1;
    CsvWriter csv;
    std::vector<std::string> header;
    for (int c = 0; c < list.columnCount(); ++c)
        header.push_back(list.headerItem()->text(c).toStdString());
    csv.addRow(header);
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        const QTreeWidgetItem& item = *list.topLevelItem(i);
        std::vector<std::string> values;
        for (int c = 0; c < list.columnCount(); ++c)
            values.push_back((c == errorColumn ? item.toolTip(c) : item.text(c)).toStdString());
        csv.addRow(values);
    }
    saveCsv(fileNameOf("historico_job_" + std::to_string(history.job()) + "_" + fileDate(DateTime::now())) +
                ".csv",
            csv, list.topLevelItemCount());
}
