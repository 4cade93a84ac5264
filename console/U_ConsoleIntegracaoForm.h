/*
 * Describes the resource list as data that the window's unit walks through: strips become widgets,
 * kCommands ties buttons to member functions, kColumns makes the grid, and the text tables
 * translate it all. The name is what joins them. A button named in kCommandPanel is fetched by
 * that name in createLayout, bound through kCommands and worded by kCaptions and kHints, so
 * renaming it means changing each of these. The order inside a strip is the order on screen.
 */
#pragma once

// The resource list's description: its strips, its grid's columns, its texts in the three languages
// and the handlers its buttons run. The window's unit builds it from these tables.

#include <QColor>

#include "console/U_ConsoleIntegracao.h"
#include "platform/grid/ColumnTable.h"
#include "platform/language/TextTables.h"
#include "platform/ui/CommandTable.h"
#include "platform/ui/Strip.h"

namespace resource_list {

using platform::ui::CellKind;
using platform::ui::ColumnEntry;
using platform::ui::NamedTexts;
using platform::ui::StripItem;
using Window = TF_ConsoleIntegracao;

// A stopped job's row, and the legend under the grid.
inline constexpr unsigned kBrokenJobRgb = 0xFFAEAE;
// Made from the same number as the legend's swatch, so the two cannot drift apart. The QRgb
// conversion selects the constructor that reads 0xFFAEAE as red 255, green 174, blue 174 and
// ignores the alpha byte, giving an opaque colour.
inline const QColor kBrokenJob{QRgb(kBrokenJobRgb)};
// createColumns pairs this background with white header text, so a lighter shade would make those
// captions hard to read.
inline const QColor kDarkHeader(58, 110, 165);

// Above the grid, the API filter.
inline constexpr platform::ui::StripLook kFilterLook{{8, 3, 8, 3}};
// The Slot is filled by the function createLayout passes to makeStrip. The closing Stretch takes
// the spare width, which keeps the label and the box together at the left.
inline constexpr StripItem kFilterStrip[] = {
    {.kind = StripItem::Label, .name = "Label1", .text = "API"},
    {.kind = StripItem::Slot, .name = "cxApi"},
    {.kind = StripItem::Stretch},
};
// Under the grid, the colours' legend.
inline constexpr platform::ui::StripLook kFooterLook{{4, 4, 4, 4}, 4};
// The strip is fixed at 20 pixels high, so with margins of 4 above and below, 12 are left for the
// swatch and the label. createLayout looks both up by name, so neither can be dropped here alone.
inline constexpr StripItem kFooter[] = {
    {.kind = StripItem::Swatch, .name = "pnJobParado", .rgb = kBrokenJobRgb},
    {.kind = StripItem::Label, .name = "lbJobParado", .text = "Job parado"},
    {.kind = StripItem::Stretch},
};
// Beside the grid, the commands on the selected resource.
inline constexpr platform::ui::StripLook kCommandsLook{{2, 2, 1, 2}, 2, Qt::Vertical};
// The strip is vertical, so this is the order from top to bottom, and the closing Stretch keeps
// the buttons at the top. A new button needs an item here and a row in kCommands to do anything,
// and rows in kCaptions and kHints to be translated.
inline constexpr StripItem kCommandPanel[] = {
    {.kind = StripItem::Button, .name = "B_IniciarJob", .text = "Iniciar Job"},
    {.kind = StripItem::Button, .name = "B_Executar", .text = "Executar"},
    {.kind = StripItem::Button,
     .name = "B_Detalhe",
     .text = "&Detalhes",
     .hint = "Visualizar os detalhes de registros realizados pela operação selecionada"},
    {.kind = StripItem::Button,
     .name = "B_Falhas",
     .text = "&Falhas",
     .hint = "Visualizar as falhas e pendências de todos os recursos em um período"},
    {.kind = StripItem::Button,
     .name = "B_Historico",
     .text = "&Histórico",
     .hint = "Visualizar as execuções do job do recurso selecionado"},
    {.kind = StripItem::Button, .name = "B_CargaInicial", .text = "Carga Inicial"},
    {.kind = StripItem::Button,
     .name = "B_Alertas",
     .text = "Ale&rtas",
     .hint = "Regras de alerta das APIs e as entregas dos seus alertas"},
    {.kind = StripItem::Button,
     .name = "B_ExportarCsv",
     .text = "Exportar",
     .hint = "Exporta os recursos listados para uma planilha (.xlsx) ou CSV"},
    {.kind = StripItem::Stretch},
};

// The compiler checks the member functions but not the names: a misspelled name still compiles.
// The order of the rows does not matter. The API box and the grid's double click are not command
// buttons, so createForm connects them itself.
inline constexpr platform::ui::CommandBinding<Window> kCommands[] = {
    {"B_Novo", &Window::B_NovoClick},
    {"B_Executar", &Window::B_ExecutarClick},
    {"B_IniciarJob", &Window::B_IniciarJobClick},
    {"B_CargaInicial", &Window::B_CargaInicialClick},
    {"B_Detalhe", &Window::B_DetalheClick},
    {"B_Falhas", &Window::B_FalhasClick},
    {"B_Historico", &Window::B_HistoricoClick},
    {"B_ExportarCsv", &Window::B_ExportarCsvClick},
    {"B_Alertas", &Window::B_AlertasClick},
};

// A column without a caption is hidden.
inline constexpr ColumnEntry kColumns[] = {
    {"view_RecursoNOME_INTEGRACAO", {"API", "API", "API"}, "NOME_API", 90},
    {"view_RecursoNOME_RECURSO", {"Recurso", "Recurso", "Resource"}, "NOME_RECURSO", 161},
    {"view_RecursoMETODO_DESCRICAO", {"Método", "Método", "Method"}, "METODO_DESCRICAO", 118},
    {"view_RecursoID_JOB", {"JOB", "JOB", "JOB"}, "ID_JOB", 69},
    {"view_RecursoULTIMA_EXECUCAO", {"Última Execução", "Última ejecución", "Last run"}, "LAST_DATE", 108},
    {"view_RecursoPROXIMA_EXECUCAO", {"Próxima Execução", "Próxima ejecución", "Next run"}, "NEXT_DATE", 110},
    {"view_RecursoULTIMA_MENSAGEM",
     {"Última Mensagem", "Último mensaje", "Last message"},
     "ULTIMA_MENSAGEM",
     268,
     CellKind::Memo},
    // Beside the job's other states, within the screen's first width.
    {"view_RecursoULTIMO_ERRO", {"Último Erro", "Último error", "Last error"}, "ULTIMO_ERRO", 300},
    {"view_RecursoFORMA_CONSUMO_DESCRICAO",
     {"Forma Consumo", "Forma de consumo", "Consumed as"},
     "FORMA_CONSUMO_DESCRICAO",
     104},
    {"view_RecursoURL", {"Url Completa", "URL completa", "Full URL"}, "URL", 341, CellKind::RichText},
    {"view_RecursoFREQUENCIA",
     {"Frequência(Min.)", "Frecuencia (min.)", "Frequency (min.)"},
     "FREQUENCIA",
     100},
    {"view_RecursoSTORED_PROCEDURE",
     {"Stored Procedure / Sufixo da API", "Procedimiento almacenado / Sufijo de la API",
      "Stored procedure / API suffix"},
     "STORED_PROCEDURE",
     257},
    // Beside the specified columns: the resource's pending failures over its whole log.
    {"view_RecursoPENDENCIAS", {"Pendências", "Pendencias", "Pending"}, "PENDENCIAS", 90},
    {"view_RecursoID_INTEGRACAO_RECURSO", {}, "ID_INTEGRACAO_RECURSO", 64, CellKind::Text, false},
    {"view_RecursoBROKEN", {}, "BROKEN", 64, CellKind::Text, false},
};
// The job's own columns have a dark header.
inline constexpr const char* kJobColumnFields[] = {"ID_JOB", "LAST_DATE", "NEXT_DATE", "FREQUENCIA"};

// The grid's captions are not here but beside each column in kColumns. The Portuguese texts repeat
// those in the strips, so a change of wording belongs in both places. Access keys have to stay
// distinct within a language: Portuguese uses D, F, H and R, and English T, U, H and R, because
// the letter marked moves with the word.
inline constexpr NamedTexts kCaptions[] = {
    {"F_ConsoleIntegracao", {"Console de Integração", "Consola de Integración", "Integration Console"}},
    {"Label1", {"API", "API", "API"}},
    {"lbJobParado", {"Job parado", "Job detenido", "Stopped job"}},
    {"B_IniciarJob", {"Iniciar Job", "Iniciar Job", "Start Job"}},
    {"B_Executar", {"Executar", "Ejecutar", "Run"}},
    {"B_Detalhe", {"&Detalhes", "&Detalles", "De&tails"}},
    {"B_Falhas", {"&Falhas", "&Fallos", "Fail&ures"}},
    {"B_Historico", {"&Histórico", "&Historial", "&History"}},
    {"B_CargaInicial", {"Carga Inicial", "Carga Inicial", "Initial Load"}},
    {"pnlAguarde", {"...Aguarde Executando", "...Espere, ejecutando", "...Please wait, running"}},
    {"B_ExportarCsv", {"Exportar", "Exportar", "Export"}},
    {"B_Alertas", {"Ale&rtas", "Ale&rtas", "Ale&rts"}},
};
// Has a row for each button that carries a hint in kCommandPanel; the Portuguese text is the same
// in both. A button given a hint only there would keep it in Portuguese when the language changes.
inline constexpr NamedTexts kHints[] = {
    {"B_Detalhe",
     {"Visualizar os detalhes de registros realizados pela operação selecionada",
      "Ver los detalles de los registros realizados por la operación seleccionada",
      "View the details of the records made by the selected operation"}},
    {"B_Falhas",
     {"Visualizar as falhas e pendências de todos os recursos em um período",
      "Ver los fallos y pendencias de todos los recursos en un período",
      "View the failures and pending entries of every resource over a period"}},
    {"B_ExportarCsv",
     {"Exporta os recursos listados para uma planilha (.xlsx) ou CSV",
      "Exporta los recursos listados a una hoja de cálculo (.xlsx) o CSV",
      "Exports the listed resources to a workbook (.xlsx) or CSV"}},
    {"B_Alertas",
     {"Regras de alerta das APIs e as entregas dos seus alertas",
      "Reglas de alerta de las API y las entregas de sus alertas",
      "The APIs' alert rules and their alerts' deliveries"}},
    {"B_Historico",
     {"Visualizar as execuções do job do recurso selecionado",
      "Ver las ejecuciones del job del recurso seleccionado",
      "View the runs of the selected resource's job"}},
};
// The job's state in the "Último Erro" column and the row's tooltip.
inline constexpr NamedTexts kStrings[] = {
    {"ExecutandoDesde", {"Executando desde %1", "Ejecutando desde %1", "Running since %1"}},
    {"UltimaFalha", {"Última falha em %1:\n%2", "Último fallo el %1:\n%2", "Last failure at %1:\n%2"}},
    {"Pendencias",
     {"Pendências de integração: %1", "Pendencias de integración: %1", "Pending integrations: %1"}},
};
// The order is captions, hints, strings. The strings are templates whose placeholders every
// translation must keep: "Pendencias" with 7 reads "Pending integrations: 7" in English, and
// "UltimaFalha" takes two values, the second on a line of its own. Column captions and the
// export's texts are added separately by translateCaptions.
inline constexpr platform::ui::WindowTexts kTexts{kCaptions, kHints, kStrings, {}};

}  // namespace resource_list
