/*
 * Describes the log viewer as constant tables that the form's unit turns into controls, columns,
 * texts and commands. Names tie the tables together: a strip item's name is the one its lookup,
 * its row in kCommands and its rows in the text tables use, so a rename has to be made in all of
 * them. Strips list their items from left to right, and a Slot item marks a place for a widget
 * that code supplies. Texts come in threes, Portuguese, Spanish and English, in that order.
 * Because the tables are inline, units that include this header share one copy.
 */
#pragma once

// The log viewer's description: its controls and their places, its grid's columns, its texts in the
// three languages and the handlers its buttons run. The window's unit builds it from these tables.

#include <QColor>

#include <array>
#include <iterator>
#include <utility>

#include "console/U_ConsoleIntegracaoDetalheLog.h"
#include "platform/grid/ColumnTable.h"
#include "platform/grid/GridNavigator.h"
#include "platform/language/TextTables.h"
#include "platform/ui/CommandTable.h"
#include "platform/ui/Strip.h"

namespace log_viewer {

using platform::ui::CellKind;
using platform::ui::ColumnEntry;
using platform::ui::NamedTexts;
using platform::ui::StripItem;
using Window = TF_ConsoleIntegracaoDetalheLog;

// Entries whose failure is pending, and entries a resolution settled: their rows and the legend.
inline constexpr unsigned kIntegrationErrorRgb = 0xFFAEAE;
// The plain numbers exist beside the QColor constants because the legend's swatches in kFooter are
// constexpr and take a number. As both forms come from one value, rows and legend cannot drift
// apart.
inline constexpr unsigned kIntegrationSettledRgb = 0xFFFF93;
// QColor built from a QRgb ignores the alpha bits and is opaque, so six hex digits are enough:
// 0xFFAEAE gives red 255, green 174 and blue 174.
inline const QColor kIntegrationError{QRgb(kIntegrationErrorRgb)};
// Red and green at 255 with blue at 147, a light yellow that stands apart from the light red of a
// pending failure.
inline const QColor kIntegrationSettled{QRgb(kIntegrationSettledRgb)};

// The values double as positions in kPeriodPresets and in the period list, from Today at 0 to
// Custom at 6. PeriodCount is no period: standing last, it equals their number, 7, so a new period
// goes before it.
enum PeriodIndex { Today, Yesterday, ThisWeek, LastWeek, ThisMonth, LastMonth, Custom, PeriodCount };

// The period list's presets, in the order of PeriodIndex: their captions, the fields of Q_Datas that
// hold the first and the last day; a period that runs on past today ends today.
struct PeriodPreset {
    // Portuguese, Spanish, English. The form fills the list with element 0, and translateCaptions
    // then loads all three for the language in use.
    std::array<const char*, 3> captions;
    // The name of a field, not a date: the day itself is read from the query, so the presets stay
    // constant while the calendar moves on.
    const char* firstDay;
    // May be the same field as firstDay, as for Today and Yesterday, whose period is a single day.
    const char* lastDay;
    // Set for ThisWeek and ThisMonth, whose last day can still lie ahead. On the 10th of a month
    // of 30 days, for instance, the field holds the 30th but the period ends on the 10th. The
    // other presets take their last day as it stands.
    bool endsToday;
};
// Rows follow PeriodIndex, and nothing in a row says which period it is, so swapping two rows
// would give a period the other's days. Custom takes its starting values from a pair of fields of
// its own, not from HOJE, which Today uses for both ends.
inline constexpr PeriodPreset kPeriodPresets[] = {
    {{"Hoje", "Hoy", "Today"}, "HOJE", "HOJE", false},
    {{"Ontem", "Ayer", "Yesterday"}, "ONTEM", "ONTEM", false},
    {{"Esta Semana", "Esta semana", "This week"}, "ESTA_SEMANA_INICIAL", "ESTA_SEMANA_FINAL", true},
    {{"Semana Anterior", "Semana anterior", "Last week"},
     "SEMANA_PASSADA_INICIAL",
     "SEMANA_PASSADA_FINAL",
     false},
    {{"Mês Atual", "Mes actual", "This month"}, "ESTE_MES_INICIAL", "ESTE_MES_FINAL", true},
    {{"Mês Anterior", "Mes anterior", "Last month"}, "MES_PASSADO_INICIAL", "MES_PASSADO_FINAL", false},
    {{"Personalizado", "Personalizado", "Custom"}, "HOJE_DATETIME_INICIAL", "HOJE_DATETIME_FINAL", false},
};
// Catches a period added to the enum but not here, or the reverse: both sides are 7 now. It
// compares counts only, so it cannot notice rows in the wrong order.
static_assert(std::size(kPeriodPresets) == PeriodCount);

// The tool strip after the inherited close button is taken out: this window's commands, the close
// button, then commands of our own, so the named ones keep their places.
inline constexpr StripItem kToolStrip[] = {
    {.kind = StripItem::Spacing, .name = "ToolButton1", .width = 5},
    {.kind = StripItem::Button,
     .name = "b_Executar",
     .text = "E&xecutar",
     .hint = "Executa a rotina de integração dos registros selecionados"},
    {.kind = StripItem::Spacing, .name = "ToolButton2", .width = 8},
    {.kind = StripItem::Button, .name = "B_Localiza", .text = "&Localiza", .hint = "Localiza um registro"},
    {.kind = StripItem::Spacing, .name = "ToolButton3", .width = 8},
    {.kind = StripItem::Slot, .name = "B_Sair"},
    {.kind = StripItem::Spacing, .name = "ToolButton4", .width = 8},
    {.kind = StripItem::Button,
     .name = "b_PreVisualizar",
     .text = "Pré-&visualizar",
     .hint = "Mostra o que um reenvio do registro atual enviaria agora, sem enviar"},
    {.kind = StripItem::Button,
     .name = "b_ExportarCsv",
     .text = "Exportar &CSV",
     .hint = "Exporta os registros listados para uma planilha (.xlsx) ou CSV"},
};
// The named commands' places on the strip, as designed.
inline constexpr std::pair<const char*, int> kToolPlaces[] = {
    {"ToolButton1", 0}, {"b_Executar", 5},    {"ToolButton2", 74},
    {"B_Localiza", 82}, {"ToolButton3", 147}, {"B_Sair", 155},
};

// The filters, a strip each, above the grid.
inline constexpr platform::ui::StripLook kStrip{{6, 2, 6, 2}};
// ComboEmpresa is a slot because it needs a data source and a fixed width, which the form's
// callback sets. The stretch at the end takes the spare width and keeps the label and the list
// together at the left.
inline constexpr StripItem kCompanyStrip[] = {
    {.kind = StripItem::Label, .name = "lblEmpresa", .text = "Empresa"},
    {.kind = StripItem::Slot, .name = "ComboEmpresa"},
    {.kind = StripItem::Stretch},
};
// A label's & letter moves the focus only when the label has a buddy, so lblPeriodo names
// combo_periodos, the item after it. The three radio buttons belong in one strip: Qt makes radio
// buttons of the same parent exclude one another, and with rbSituacaoErro checked the window opens
// on the entries in error. PNLHorario and PNLData are slots that hold whole strips, described by
// kTimeStrip and kDateStrip.
inline constexpr StripItem kFilterStrip[] = {
    {.kind = StripItem::Label, .name = "lblPeriodo", .text = "&Período", .buddy = "combo_periodos"},
    {.kind = StripItem::Slot, .name = "combo_periodos"},
    {.kind = StripItem::Spacing, .width = 12},
    {.kind = StripItem::Label, .name = "lblSituacao", .text = "Situação"},
    {.kind = StripItem::RadioButton, .name = "rbSituacaoErro", .text = "Erro", .checked = true},
    {.kind = StripItem::RadioButton, .name = "rbSituacaoOK", .text = "OK"},
    {.kind = StripItem::RadioButton, .name = "RbSituacaoTodos", .text = "Todos"},
    {.kind = StripItem::Slot, .name = "PNLHorario"},
    {.kind = StripItem::Slot, .name = "PNLData"},
    // The time and date strips keep their designed size; the room left over goes after them.
    {.kind = StripItem::Stretch, .stretch = 1},
};
// The mask fixes the shape of a time, two digits, a colon and two digits, and not its range: 23:59
// fits it, and so does 24:75. Code that reads the boxes has to reckon with digits that are no time
// of day, and with boxes left unfilled. Unlike the date boxes, these are plain line edits, so the
// strip needs no slot and no callback.
inline constexpr StripItem kTimeStrip[] = {
    {.kind = StripItem::Label, .name = "lblHorario", .text = "Horario"},
    {.kind = StripItem::LineEdit, .name = "edtHorarioInicial", .mask = "99:99", .width = 50},
    {.kind = StripItem::Label, .name = "lblHorarioA", .text = "a"},
    {.kind = StripItem::LineEdit, .name = "edtHorarioFinal", .mask = "99:99", .width = 50},
};
// The date boxes take the present time from a button of their own.
inline constexpr StripItem kDateStrip[] = {
    {.kind = StripItem::Label, .name = "lblData", .text = "Data"},
    {.kind = StripItem::Slot, .name = "edtDataInicial"},
    {.kind = StripItem::Label, .name = "lblDataA", .text = "a"},
    {.kind = StripItem::Slot, .name = "edtDataFinal"},
};
// Under the specified filters, a strip of its own: the key search, which ignores them.
inline constexpr StripItem kKeyStrip[] = {
    {.kind = StripItem::Label, .name = "lblChave", .text = "C&have", .buddy = "edtChave"},
    {.kind = StripItem::LineEdit, .name = "edtChave", .width = 160, .maxLength = 100},
    {.kind = StripItem::Button,
     .name = "b_LocalizarChave",
     .text = "Localizar chave",
     .hint = "Localiza a chave, ou o seu início, em todo o log do recurso"},
    {.kind = StripItem::Spacing, .width = 12},
    {.kind = StripItem::Label, .name = "lblTexto", .text = "&Texto nos arquivos", .buddy = "edtTexto"},
    {.kind = StripItem::LineEdit, .name = "edtTexto", .width = 200, .maxLength = 200},
    {.kind = StripItem::Button,
     .name = "b_LocalizarTexto",
     .text = "Localizar texto",
     .hint = "Localiza o texto nos arquivos enviados e recebidos do período, com os filtros acima"},
    {.kind = StripItem::Stretch, .stretch = 1},
};
// Under the grid after "E&xecutar": what the re-send did.
inline constexpr StripItem kResendBar[] = {
    {.kind = StripItem::Label, .name = "lblReenvio", .stretch = 1},
    {.kind = StripItem::Button,
     .name = "b_VerReenvio",
     .text = "Ver resultado",
     .hint = "Mostra o resultado do reenvio, com o erro de cada registro que falhou"},
    {.kind = StripItem::Button,
     .name = "b_CopiarReenvio",
     .text = "Copiar resultado",
     .hint = "Copia o resumo do reenvio para a área de transferência"},
};

// Under the grid: when a search finds more than it lists, how many and the next page; where
// following a tie led; the marks' commands and the colours' legend.
inline constexpr StripItem kLimitBar[] = {
    {.kind = StripItem::Label, .name = "lblLimite", .stretch = 1},
    {.kind = StripItem::Button,
     .name = "b_CarregarMais",
     .text = "Carregar &mais",
     .hint = "Lista os 2.000 registros seguintes, mais antigos"},
};
// Under the grid, when entries that match the search were written since it ran: how many.
inline constexpr StripItem kNewEntriesBar[] = {
    {.kind = StripItem::Label, .name = "lblNovas", .stretch = 1},
};
// The label takes all the spare width, which leaves the button at the right edge. Its text is
// empty here because the messages about a followed tie carry entry numbers and are composed when
// needed. createLayout hides the bar, and the button within it too, so showing the bar does not
// bring up the button.
inline constexpr StripItem kLinkBar[] = {
    {.kind = StripItem::Label, .name = "lblVinculo", .stretch = 1},
    {.kind = StripItem::Button,
     .name = "b_RestaurarFiltro",
     .text = "Restaurar &filtro",
     .hint = "Volta ao filtro de antes de seguir o vínculo"},
};
// Used by the footer alone; the other strips share kStrip, which has 6 where this one has 4.
inline constexpr platform::ui::StripLook kFooterStrip{{4, 2, 4, 2}};
// The marks' commands come first, then a swatch and its label for each of the two row colours. The
// swatches take the same constants as the QColor values above, so a colour changed there changes
// in the legend as well. The form keeps pointers to the two buttons and the two swatches, found by
// name inside Panel4, while the labels are reached only through their captions.
inline constexpr StripItem kFooter[] = {
    {.kind = StripItem::Button,
     .name = "b_SelecionarTodos",
     .text = "Selecionar Todos",
     .hint = "Selecionar Todos"},
    {.kind = StripItem::Button,
     .name = "b_DesmarcarTodos",
     .text = "Desmarcar Todos",
     .hint = "Desmarcar Todos"},
    {.kind = StripItem::Spacing, .width = 12},
    {.kind = StripItem::Swatch, .name = "pnIntegracaoErro", .rgb = kIntegrationErrorRgb},
    {.kind = StripItem::Label, .name = "lblIntegracaoErro", .text = "Integração com erro"},
    {.kind = StripItem::Spacing, .width = 12},
    {.kind = StripItem::Swatch, .name = "pnIntegracaoAjustada", .rgb = kIntegrationSettledRgb},
    {.kind = StripItem::Label, .name = "lblIntegracaoAjustada", .text = "Integração ajustada pelo Resolve"},
    {.kind = StripItem::Stretch},
};

// Joins a button's name to the method that a click runs. bindCommands goes through the table after
// all strips are built, so a row may name a button of any strip, such as b_CarregarMais in the
// limit bar. Every Button item in the strips above has a row here, and a new one needs a row as
// well, or its click runs nothing. B_Sair has none, being a slot for the inherited button. The
// methods must share one signature, since the array has a single element type.
inline constexpr platform::ui::CommandBinding<Window> kCommands[] = {
    {"b_Executar", &Window::b_ExecutarClick},
    {"B_Localiza", &Window::B_LocalizaClick},
    {"b_PreVisualizar", &Window::b_PreVisualizarClick},
    {"b_ExportarCsv", &Window::b_ExportarCsvClick},
    {"b_LocalizarChave", &Window::b_LocalizarChaveClick},
    {"b_LocalizarTexto", &Window::b_LocalizarTextoClick},
    {"b_VerReenvio", &Window::b_VerReenvioClick},
    {"b_CopiarReenvio", &Window::b_CopiarReenvioClick},
    {"b_CarregarMais", &Window::b_CarregarMaisClick},
    {"b_RestaurarFiltro", &Window::b_RestaurarFiltroClick},
    {"b_SelecionarTodos", &Window::b_SelecionarTodosClick},
    {"b_DesmarcarTodos", &Window::b_DesmarcarTodosClick},
};

// A row gives the column's name, its three captions, its field, its width and, where they differ
// from the defaults, its kind and whether it is shown. Name and field are separate:
// view_logTIMESTAMP_LOG shows DATA_CRIACAO_LOG. The two rows ending in false are columns that
// start hidden. The last two have an empty field, and createColumns gives each a function for its
// text; it finds them, and the two JSON columns, by name, so those four names must stay as they
// are there.
inline constexpr ColumnEntry kLogColumns[] = {
    {"view_logSELECIONADO", {}, "SELECIONADO", 20, CellKind::CheckBox},
    {"view_logID_INTEGRACAO_LOG", {"Id", "Id", "Id"}, "ID_INTEGRACAO_LOG", 67},
    {"view_logID_INTEGRACAO_RECURSO", {}, "ID_INTEGRACAO_RECURSO", 64, CellKind::Text, false},
    {"view_logSITUACAO", {"Situação", "Situación", "Status"}, "SITUACAO", 188},
    {"view_logTIMESTAMP_LOG",
     {"Data/Hora do envio", "Fecha/hora del envío", "Sent at"},
     "DATA_CRIACAO_LOG",
     151},
    {"view_logCodigoEmpresa", {"Empresa", "Empresa", "Company"}, "CODIGO_EMPRESA", 64},
    {"view_logIDENTIFICADOR", {"Identificador", "Identificador", "Identifier"}, "IDENTIFICADOR", 184},
    {"view_logCHAVE", {"Chave", "Clave", "Key"}, "CHAVE", 112},
    {"view_logJSON_ENVIO",
     {"Arquivo (Enviado)", "Archivo (enviado)", "File (sent)"},
     "JSON_ENVIO",
     163,
     CellKind::Memo},
    {"view_logJSON_RETORNO",
     {"Arquivo (Retorno)", "Archivo (respuesta)", "File (response)"},
     "JSON_RETORNO",
     163,
     CellKind::Memo},
    {"view_logID_RESOLVE_INTEGRACAO",
     {"Id Resolve", "Id Resolve", "Resolve Id"},
     "ID_RESOLVE_INTEGRACAO",
     82},
    {"view_logMENSAGEM_RETORNO",
     {"Mensagem Retorno", "Mensaje de respuesta", "Response message"},
     "MENSAGEM_RETORNO",
     330,
     CellKind::Memo},
    {"view_logINFORMACOES",
     {"Informações Adicionais", "Información adicional", "Additional information"},
     "INFORMACOES",
     330},
    {"view_logRESOLVE_INTEGRACAO", {}, "RESOLVE_INTEGRACAO", 64, CellKind::Text, false},
    // Beside the columns above: what ties the entry to others.
    {"view_logVINCULOS", {"Vínculos", "Vínculos", "Links"}, "", 150},
    // What the last "E&xecutar" did with the entry, until the next search.
    {"view_logRESULTADO_REENVIO",
     {"Resultado do reenvio", "Resultado del reenvío", "Re-send outcome"},
     "",
     220},
};
// The items of an entry, shown under it. ID_INTEGRACAO_LOG is hidden because it repeats the number
// of the entry above, yet it is the field that the detail link matches. Each item also has an
// identifier of its own, ID_INTEGRACAO_LOG_ITEM, by which its re-send outcome is found; the
// entry's number would not do, as several items can share it. The returned message is a plain
// column here and a memo in kLogColumns.
inline constexpr ColumnEntry kLogItemColumns[] = {
    {"view_log_itemSELECIONADO", {}, "SELECIONADO", 20, CellKind::CheckBox},
    {"view_log_itemID_INTEGRACAO_LOG_ITEM", {"Id", "Id", "Id"}, "ID_INTEGRACAO_LOG_ITEM", 67},
    {"view_log_itemID_INTEGRACAO_LOG", {}, "ID_INTEGRACAO_LOG", 64, CellKind::Text, false},
    {"view_log_itemCHAVE", {"Chave", "Clave", "Key"}, "CHAVE", 112},
    {"view_log_itemSITUACAO", {"Situação", "Situación", "Status"}, "SITUACAO", 188},
    {"view_log_itemARQUIVO_ENVIO",
     {"Arquivo Enviado", "Archivo enviado", "Sent file"},
     "ARQUIVO_ENVIO",
     163,
     CellKind::Memo},
    {"view_log_itemARQUIVO_RETORNO",
     {"Arquivo Retorno", "Archivo de respuesta", "Response file"},
     "ARQUIVO_RETORNO",
     163,
     CellKind::Memo},
    {"view_log_itemMENSAGEM_RETORNO",
     {"Mensagem Retorno", "Mensaje de respuesta", "Response message"},
     "MENSAGEM_RETORNO",
     330},
    {"view_log_itemRESOLVE_INTEGRACAO",
     {"Resolve", "Resolve", "Resolve"},
     "RESOLVE_INTEGRACAO",
     64,
     CellKind::Text,
     false},
    {"view_log_itemRESULTADO_REENVIO",
     {"Resultado do reenvio", "Resultado del reenvío", "Re-send outcome"},
     "",
     220},
};

// Rows are found by control name, and the Portuguese text repeats the one in the strip, so a
// change of wording has to be made in both. The & letters are chosen per language so that no two
// controls in the strips claim the same one, since Qt treats a letter with two owners as
// ambiguous. In English, Run has R and Find has F, so "Res&tore filter" uses T. The empty grid's
// text quotes the caption of B_Localiza, and so must follow it in each language.
inline constexpr NamedTexts kCaptions[] = {
    {"F_ConsoleIntegracaoDetalheLog",
     {"Console de Integração - LOG", "Consola de Integración - LOG", "Integration Console - LOG"}},
    {"b_Executar", {"E&xecutar", "E&jecutar", "&Run"}},
    {"B_Localiza", {"&Localiza", "En&contra", "&Find"}},
    {"B_Sair", {"&Sair", "&Salir", "E&xit"}},
    {"Sair1", {"&Sair", "&Salir", "E&xit"}},
    {"lblEmpresa", {"Empresa", "Empresa", "Company"}},
    {"lblPeriodo", {"&Período", "&Período", "&Period"}},
    {"lblSituacao", {"Situação", "Situación", "Status"}},
    {"rbSituacaoErro", {"Erro", "Error", "Error"}},
    {"rbSituacaoOK", {"OK", "OK", "OK"}},
    {"RbSituacaoTodos", {"Todos", "Todos", "All"}},
    {"lblHorario", {"Horario", "Horario", "Time"}},
    {"lblHorarioA", {"a", "a", "to"}},
    {"lblData", {"Data", "Fecha", "Date"}},
    {"lblDataA", {"a", "a", "to"}},
    {"b_SelecionarTodos", {"Selecionar Todos", "Seleccionar todos", "Select all"}},
    {"b_DesmarcarTodos", {"Desmarcar Todos", "Desmarcar todos", "Clear all"}},
    {"lblIntegracaoErro", {"Integração com erro", "Integración con error", "Integration with errors"}},
    {"lblIntegracaoAjustada",
     {"Integração ajustada pelo Resolve", "Integración ajustada por el Resolve",
      "Integration adjusted by Resolve"}},
    {"pnlAguarde",
     {"...Aguarde Carregando dados", "...Espere, cargando datos", "...Please wait, loading data"}},
    {"b_RestaurarFiltro", {"Restaurar &filtro", "Restaurar &filtro", "Res&tore filter"}},
    {"grid_log",
     {"Sem dados, clique no botão Localiza", "Sin datos, haga clic en el botón Encontra",
      "No data, click the Find button"}},
    {"b_PreVisualizar", {"Pré-&visualizar", "&Vista previa", "Pre&view"}},
    {"b_ExportarCsv", {"Exportar &CSV", "E&xportar a CSV", "Export to &CSV"}},
    {"MemoPopupOpen", {"Abrir", "Abrir", "Open"}},
    {"lblChave", {"C&have", "C&lave", "&Key"}},
    {"b_LocalizarChave", {"Localizar chave", "Buscar clave", "Find key"}},
    {"lblTexto", {"&Texto nos arquivos", "&Texto en los archivos", "Text in the &documents"}},
    {"b_LocalizarTexto", {"Localizar texto", "Buscar texto", "Find text"}},
    {"b_VerReenvio", {"Ver resultado", "Ver resultado", "View outcome"}},
    {"b_CopiarReenvio", {"Copiar resultado", "Copiar resultado", "Copy outcome"}},
    {"b_CarregarMais", {"Carregar &mais", "Cargar &más", "Load &more"}},
    {"B_Cancelar", {"Cancelar", "Cancelar", "Cancel"}},
};
// Uses the same names as kCaptions, but a control may be in one table and not in the other:
// lblChave has a caption and no hint. B_Sair gets its hint here, because its slot in kToolStrip
// carries none. The page size in the b_CarregarMais hint is written out as text, here three times
// and once more in kLimitBar, so changing the number of entries in a page means changing all four.
// The thousands separator follows the language: 2.000 in Portuguese and Spanish, 2,000 in English.
inline constexpr NamedTexts kHints[] = {
    {"b_Executar",
     {"Executa a rotina de integração dos registros selecionados",
      "Ejecuta la rutina de integración de los registros seleccionados",
      "Runs the integration routine of the selected records"}},
    {"B_Localiza", {"Localiza um registro", "Busca un registro", "Finds a record"}},
    {"b_LocalizarTexto",
     {"Localiza o texto nos arquivos enviados e recebidos do período, com os filtros acima",
      "Busca el texto en los archivos enviados y recibidos del período, con los filtros de arriba",
      "Finds the text in the files sent and received over the period, with the filters above"}},
    {"b_VerReenvio",
     {"Mostra o resultado do reenvio, com o erro de cada registro que falhou",
      "Muestra el resultado del reenvío, con el error de cada registro que falló",
      "Shows the outcome of the re-send, with the error of each entry that failed"}},
    {"b_CopiarReenvio",
     {"Copia o resumo do reenvio para a área de transferência",
      "Copia el resumen del reenvío al portapapeles", "Copies the summary of the re-send to the clipboard"}},
    {"B_Sair", {"Fechar a tela", "Cerrar la pantalla", "Close the window"}},
    {"b_SelecionarTodos", {"Selecionar Todos", "Seleccionar todos", "Select all"}},
    {"b_DesmarcarTodos", {"Desmarcar Todos", "Desmarcar todos", "Clear all"}},
    {"b_RestaurarFiltro",
     {"Volta ao filtro de antes de seguir o vínculo", "Vuelve al filtro de antes de seguir el vínculo",
      "Goes back to the filter used before following the link"}},
    {"b_PreVisualizar",
     {"Mostra o que um reenvio do registro atual enviaria agora, sem enviar",
      "Muestra lo que un reenvío del registro actual enviaría ahora, sin enviarlo",
      "Shows what resending the current record would send now, without sending it"}},
    {"b_ExportarCsv",
     {"Exporta os registros listados para uma planilha (.xlsx) ou CSV",
      "Exporta los registros listados a una hoja de cálculo (.xlsx) o CSV",
      "Exports the listed records to a workbook (.xlsx) or CSV"}},
    {"MemoPopupOpen", {"Abre o documento inteiro", "Abre el documento completo", "Opens the whole document"}},
    {"b_LocalizarChave",
     {"Localiza a chave, ou o seu início, em todo o log do recurso",
      "Busca la clave, o su comienzo, en todo el log del recurso",
      "Finds the key, or its beginning, in the resource's whole log"}},
    {"b_CarregarMais",
     {"Lista os 2.000 registros seguintes, mais antigos",
      "Lista los 2.000 registros siguientes, más antiguos", "Lists the next 2,000 entries, older ones"}},
};
// The texts the window composes: the ties' column, messages and list, the list's limit, the run's progress.
inline constexpr NamedTexts kStrings[] = {
    {"Vinculos", {"Vínculos", "Vínculos", "Links"}},
    {"Resolveu", {"Resolveu %1", "Resolvió %1", "Settled %1"}},
    {"Tentativas", {"%1 tentativas", "%1 intentos", "%1 attempts"}},
    {"DicaTentativas",
     {"%1 tentativas; última em %2", "%1 intentos; el último el %2", "%1 attempts; last at %2"}},
    {"DicaResolveu",
     {"Resolveu %1 registro(s) com falha", "Resolvió %1 registro(s) con error", "Settled %1 failed entries"}},
    {"ResolvidoPor",
     {"Registro %1, cuja execução resolveu o registro %2.",
      "Registro %1, cuya ejecución resolvió el registro %2.", "Entry %1, whose run settled entry %2."}},
    {"ResolvedorAusente",
     {"O registro %1, que resolveu o registro %2, não está no log deste recurso.",
      "El registro %1, que resolvió el registro %2, no está en el log de este recurso.",
      "Entry %1, which settled entry %2, is not in this resource's log."}},
    {"ResolvidoPeloAtual",
     {"Registro %1, com falha, resolvido pelo registro %2.",
      "Registro %1, con error, resuelto por el registro %2.", "Entry %1, a failure settled by entry %2."}},
    {"TentativaDe",
     {"Registro %1: tentativa %2 de %3 do registro %4.", "Registro %1: intento %2 de %3 del registro %4.",
      "Entry %1: attempt %2 of %3 of entry %4."}},
    {"SemVinculo",
     {"O registro %1 não foi resolvido nem executado novamente, e não resolveu outros registros.",
      "El registro %1 no fue resuelto ni ejecutado de nuevo, y no resolvió otros registros.",
      "Entry %1 was neither settled nor run again, and settled no other entry."}},
    {"FiltroAmpliado",
     {"O filtro foi ampliado para mostrá-lo.", "El filtro fue ampliado para mostrarlo.",
      "The filter was widened to show it."}},
    {"FiltroNaoMostra",
     {"Nem o filtro ampliado o mostra.", "Ni el filtro ampliado lo muestra.",
      "Not even the widened filter shows it."}},
    {"FiltroRestaurado", {"Filtro restaurado.", "Filtro restaurado.", "Filter restored."}},
    {"TituloResolvidos",
     {"Registros resolvidos pelo registro %1", "Registros resueltos por el registro %1",
      "Entries settled by entry %1"}},
    {"TituloTentativas", {"Tentativas do registro %1", "Intentos del registro %1", "Attempts of entry %1"}},
    {"EscolhaRegistro",
     {"Escolha o registro que passa a ser o atual.", "Elija el registro que pasa a ser el actual.",
      "Choose the entry to make current."}},
    {"Ok", {"OK", "Aceptar", "OK"}},
    {"Cancelar", {"Cancelar", "Cancelar", "Cancel"}},
    {"ColunaId", {"Id", "Id", "Id"}},
    {"ColunaData", {"Data/Hora do envio", "Fecha/Hora del envío", "Sent at"}},
    {"ColunaSituacao", {"Situação", "Situación", "Status"}},
    {"ColunaMensagem", {"Mensagem Retorno", "Mensaje de retorno", "Returned message"}},
    {"BuscaTexto",
     {"Texto \"%1\" nos arquivos do período.", "Texto \"%1\" en los archivos del período.",
      "Text \"%1\" in the files of the period."}},
    {"BuscaChave",
     {"Chave iniciada por \"%1\", em todo o log do recurso.",
      "Clave que comienza por \"%1\", en todo el log del recurso.",
      "Keys beginning with \"%1\", in the resource's whole log."}},
    {"Limite",
     {"Mostrando os %1 registros mais recentes de %2. Restrinja a busca ou carregue mais.",
      "Mostrando los %1 registros más recientes de %2. Restrinja la búsqueda o cargue más.",
      "Showing the newest %1 of %2 entries. Narrow the search or load more."}},
    {"LimiteMaximo",
     {"Mostrando os %1 registros mais recentes de %2, o máximo da tela. Restrinja a busca para ver os "
      "demais.",
      "Mostrando los %1 registros más recientes de %2, el máximo de la pantalla. Restrinja la búsqueda "
      "para ver los demás.",
      "Showing the newest %1 of %2 entries, as many as the window lists. Narrow the search to see the "
      "others."}},
    {"MaisDe", {"mais de %1", "más de %1", "more than %1"}},
    {"NovaEntrada",
     {"1 nova entrada: F5 atualiza", "1 entrada nueva: F5 actualiza", "1 new entry: F5 refreshes"}},
    {"NovasEntradas",
     {"%1 novas entradas: F5 atualiza", "%1 entradas nuevas: F5 actualiza", "%1 new entries: F5 refreshes"}},
    {"Executando", {"Executando %1 de %2", "Ejecutando %1 de %2", "Running %1 of %2"}},
};
// Groups the three tables for loadTexts, which the form calls once; the fourth group is left
// empty. The strings in kStrings have numbered places, which the caller fills, so a translation
// may move them within the sentence but must keep the same set. "TentativaDe" has four: with 12,
// 2, 3 and 10 its English text reads "Entry 12: attempt 2 of 3 of entry 10." Captions of columns
// and periods are not in here, since they stand in their own tables and translateCaptions loads
// them separately.
inline constexpr platform::ui::WindowTexts kTexts{kCaptions, kHints, kStrings, {}};
// The grid navigator's own texts in Spanish and English; it has the Portuguese ones.
inline const platform::ui::GridNavigator::Texts kNavigatorTexts[] = {
    {},
    {"Filtrar", "Filtra las filas por el texto de las columnas", "%1 registros", "%1 de %2 registros",
     "1 registro"},
    {"Filter", "Filters the rows by the text of the columns", "%1 records", "%1 of %2 records", "1 record"},
};

}  // namespace log_viewer
