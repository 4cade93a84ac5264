#include "console/ConsoleCsvExport.h"

#include <cstdio>
#include <map>
#include <vector>

#include "console/JobHistoryWindow.h"
#include "console/U_ConsoleIntegracao.h"
#include "console/U_ConsoleIntegracaoDetalheLog.h"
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

const char* const kFiltroCsv = "Arquivos CSV (*.csv)";
const char* const kDocumentos[] = {"JSON_ENVIO", "JSON_RETORNO"};

bool isDocument(const std::string& campo) {
    for (const char* documento : kDocumentos)
        if (campo == documento)
            return true;
    return false;
}

std::string fileDate(DateTime valor) {
    const DateTime::Parts p = valor.parts();
    char texto[16];
    std::snprintf(texto, sizeof texto, "%02d-%02d-%04d", p.day, p.month, p.year);
    return texto;
}

// The whole documents of the listed entries, read one entry at a time.
std::map<std::string, std::vector<Variant>> wholeDocuments(const std::vector<Variant>& ids) {
    Query documentos("Data_Base");
    documentos.sql().assign({"select i.json_envio, i.json_retorno", "  from kravo_mat.integracao_log i",
                             " where i.id_integracao_log = :id_integracao_log"});
    std::map<std::string, std::vector<Variant>> porId;
    for (const Variant& id : ids) {
        documentos.close();
        documentos.paramByName("id_integracao_log").setFloat(id.toDouble());
        documentos.open();
        porId[id.toString()] = {documentos.fieldByName("json_envio").value(),
                                documentos.fieldByName("json_retorno").value()};
    }
    documentos.close();
    return porId;
}

void grava(const std::string& sugerido, const CsvWriter& csv, int registros) {
    const std::string arquivo = askSaveFileName("Exportar para CSV", sugerido, kFiltroCsv);
    if (arquivo.empty())
        return;
    platform::csv::saveText(arquivo, csv.text());
    showInformation("Exportação concluída: " + std::to_string(registros) + " registro(s) gravado(s) em " +
                    arquivo + ".");
}

}  // namespace

std::string fileNameOf(const std::string& texto) {
    std::string nome;
    for (const char c : texto) {
        const bool mantem = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '_';
        nome += mantem ? c : '_';
    }
    return nome;
}

void exportLogCsv(TF_ConsoleIntegracaoDetalheLog& visualizador) {
    GridLevel& view = *visualizador.view_log;
    MasterDetailModel& linhas = visualizador.grid_log->gridModel();
    if (!visualizador.Q_Log.active() || linhas.shownCount() == 0) {
        showWarning("Não há registros listados para exportar.");
        return;
    }
    const bool comDocumentos =
        confirm(
            "Incluir os documentos inteiros (Arquivo Enviado e Arquivo Retorno)? Eles podem ser muito "
            "longos.") == ModalResult::Yes;
    std::vector<int> colunas;
    std::vector<std::string> cabecalho;
    for (int c = 0; c < static_cast<int>(view.columns().size()); ++c) {
        const GridColumn& coluna = view.columns()[static_cast<std::size_t>(c)];
        if (!coluna.visible || coluna.kind == CellKind::CheckBox ||
            (isDocument(coluna.fieldName) && !comDocumentos))
            continue;
        colunas.push_back(c);
        cabecalho.push_back(coluna.caption.toStdString());
    }
    const int colunaId = view.columnIndex("view_logID_INTEGRACAO_LOG");
    std::vector<Variant> ids;
    for (int shown = 0; shown < linhas.shownCount(); ++shown)
        ids.push_back(view.value(linhas.masterRow(shown), colunaId));
    BusyCursor ocupado;
    const auto documentos = comDocumentos ? wholeDocuments(ids) : decltype(wholeDocuments(ids)){};

    CsvWriter csv;
    csv.addRow(cabecalho);
    for (int shown = 0; shown < linhas.shownCount(); ++shown) {
        const int row = linhas.masterRow(shown);
        std::vector<Variant> valores;
        for (const int c : colunas) {
            const std::string& campo = view.columns()[static_cast<std::size_t>(c)].fieldName;
            if (isDocument(campo))
                valores.push_back(documentos.at(ids[static_cast<std::size_t>(shown)].toString())
                                      .at(campo == kDocumentos[0] ? 0 : 1));
            else
                valores.push_back(view.value(row, c));
        }
        csv.addRow(valores);
    }
    Query& log = visualizador.Q_Log;
    const std::string sugerido =
        fileNameOf("log_" + log.fieldByName("NOME_RECURSO").asString() + "_" +
                   fileDate(log.paramByName("data_ini").value().toDateTime()) + "_a_" +
                   fileDate(log.paramByName("data_fim").value().toDateTime())) +
        ".csv";
    grava(sugerido, csv, linhas.shownCount());
}

void exportResourcesCsv(TF_ConsoleIntegracao& lista) {
    Query& recursos = lista.MainTable;
    if (!recursos.active() || recursos.isEmpty()) {
        showWarning("Não há recursos listados para exportar.");
        return;
    }
    std::vector<std::pair<int, std::string>> colunas;
    for (const GridColumn& coluna : lista.view_Recurso->columns()) {
        const platform::db::Field* campo = recursos.findField(coluna.fieldName);
        if (coluna.visible && campo)
            colunas.emplace_back(campo->index(), coluna.caption.toStdString());
    }
    CsvWriter csv;
    std::vector<std::string> cabecalho;
    for (const auto& [indice, titulo] : colunas)
        cabecalho.push_back(titulo);
    csv.addRow(cabecalho);
    for (int row = 0; row < recursos.recordCount(); ++row) {
        std::vector<Variant> valores;
        for (const auto& [indice, titulo] : colunas)
            valores.push_back(recursos.rowValue(row, indice));
        csv.addRow(valores);
    }
    const std::string api = lista.cxApi->currentText().toStdString();
    grava(fileNameOf("recursos_" + (api.empty() ? std::string("todas") : api) + "_" +
                     fileDate(DateTime::now())) +
              ".csv",
          csv, recursos.recordCount());
}

void exportJobHistoryCsv(JobHistoryWindow& historico) {
    QTreeWidget& lista = *historico.runList;
    if (lista.topLevelItemCount() == 0) {
        showWarning("Não há execuções listadas para exportar.");
        return;
    }
    const int colunaErro = lista.columnCount() - 1;
    CsvWriter csv;
    std::vector<std::string> cabecalho;
    for (int c = 0; c < lista.columnCount(); ++c)
        cabecalho.push_back(lista.headerItem()->text(c).toStdString());
    csv.addRow(cabecalho);
    for (int i = 0; i < lista.topLevelItemCount(); ++i) {
        const QTreeWidgetItem& item = *lista.topLevelItem(i);
        std::vector<std::string> valores;
        for (int c = 0; c < lista.columnCount(); ++c)
            valores.push_back((c == colunaErro ? item.toolTip(c) : item.text(c)).toStdString());
        csv.addRow(valores);
    }
    grava(fileNameOf("historico_job_" + std::to_string(historico.job()) + "_" + fileDate(DateTime::now())) +
              ".csv",
          csv, lista.topLevelItemCount());
}
