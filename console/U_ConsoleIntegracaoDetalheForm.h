/*
 * Holds the editor's window as constant tables that the window's unit reads while constructing it.
 * Object names tie the tables together: a name given in the grid is looked up again for the member
 * pointers, the field bindings, the tab order and the captions. Renaming a control therefore means
 * changing it in each of these places and in the unit. The item lists serve twice, once to fill
 * the combo boxes in Portuguese and once to register their translations.
 */
#pragma once

// The resource editor's description: its grid of labels and controls, the fields they edit, the
// lists' items, the tab order and its texts in the three languages. The window's unit builds it from these
// tables.

#include <array>

#include "platform/language/TextTables.h"
#include "platform/ui/FieldTable.h"
#include "platform/ui/Grid.h"

namespace resource_editor {

using platform::ui::GridItem;
using platform::ui::NamedTexts;

// Eleven rows under the tool strip within the window's 326 pixels.
inline constexpr platform::ui::GridLook kGridLook{
    .margins = {12, 6, 12, 6}, .columnSpacing = 8, .rowSpacing = 3, .controlSpacing = 6};
// Entries are in display order, and a Beside entry continues the row opened before it: DBE_API,
// b_api and DBT_API share one row. Eight Row and three Alone entries make up the eleven rows, so
// another one also affects the window's height. The check boxes store 1 or 0 in their fields.
inline constexpr GridItem kGrid[] = {
    {.place = GridItem::Row, .kind = GridItem::Text, .name = "DBText1", .label = "Label1", .caption = "ID"},
    {.place = GridItem::Row,
     .kind = GridItem::Edit,
     .name = "DBE_API",
     .label = "Label2",
     .caption = "API",
     .width = 72},
    {.place = GridItem::Beside, .kind = GridItem::Button, .name = "b_api"},
    {.place = GridItem::Beside, .kind = GridItem::Text, .name = "DBT_API"},
    {.place = GridItem::Row,
     .kind = GridItem::Edit,
     .name = "DBE_Recurso",
     .label = "Label3",
     .caption = "Recurso",
     .width = 300},
    {.place = GridItem::Row,
     .kind = GridItem::ComboBox,
     .name = "DBC_Consumo",
     .label = "Label4",
     .caption = "Forma de Consumo",
     .width = 182},
    {.place = GridItem::Row,
     .kind = GridItem::ComboBox,
     .name = "DBC_Metodo",
     .label = "Label5",
     .caption = "Metodo",
     .width = 182},
    {.place = GridItem::Row,
     .kind = GridItem::Edit,
     .name = "DBE_StoredProcedure",
     .label = "Label6",
     .caption = "Alvo",
     .width = 469},
    {.place = GridItem::Row,
     .kind = GridItem::Edit,
     .name = "DBE_Frequencia",
     .label = "Label7",
     .caption = "Frequência",
     .width = 72},
    {.place = GridItem::Beside, .kind = GridItem::Label, .name = "lblMinutos", .text = "Minutos"},
    {.place = GridItem::Row,
     .kind = GridItem::Edit,
     .name = "DBE_Ponteiro",
     .label = "Label8",
     .caption = "Ponteiro de Integração",
     .width = 182},
    {.place = GridItem::Alone,
     .kind = GridItem::CheckBox,
     .name = "cb_resolve",
     .text = "Resolver pendências de integração automáticamente",
     .values = {"1", "0"}},
    {.place = GridItem::Alone,
     .kind = GridItem::CheckBox,
     .name = "cbCargaInicial",
     .text = "Executa Carga Inicial",
     .values = {"1", "0"}},
    {.place = GridItem::Alone,
     .kind = GridItem::CheckBox,
     .name = "cxGravarLogSubItem",
     .text = "Gravar log em sub-itens",
     .values = {"1", "0"}},
};
// Checked while compiling, so a malformed table stops the build instead of showing up when the
// window opens.
static_assert(platform::ui::isGrid(kGrid));
// The key and the API's name stand out.
inline constexpr const char* kEmphasized[] = {"DBText1", "DBT_API"};

// The console's current row, field by field.
inline constexpr platform::ui::FieldBinding kFields[] = {
    {"DBText1", "ID_INTEGRACAO_RECURSO"},
    {"DBE_API", "ID_INTEGRACAO_API"},
    {"DBT_API", "NOME_API"},
    {"DBE_Recurso", "NOME_RECURSO"},
    {"DBC_Consumo", "FORMA_CONSUMO"},
    {"DBC_Metodo", "METODO"},
    {"DBE_StoredProcedure", "STORED_PROCEDURE"},
    {"DBE_Frequencia", "FREQUENCIA"},
    {"DBE_Ponteiro", "PONTEIRO_INTEGRACAO"},
    {"cb_resolve", "RESOLVE_AUTOMATICO"},
    {"cbCargaInicial", "CARGA_INICIAL"},
    {"cxGravarLogSubItem", "GRAVAR_LOG_SUBITEM"},
};

// A list's item: its captions and the value it stores.
struct ListItem {
    // Portuguese, Spanish, English, in that order; the combo boxes are first filled from index 0.
    std::array<const char*, 3> captions;
    // This text, not the caption, goes into the row. Captions can be reworded freely, but a
    // changed value would no longer match rows already saved.
    const char* value;
};
// Stored in FORMA_CONSUMO: picking "REST" writes "R" in whatever language the window is shown.
inline constexpr ListItem kConsumptionForms[] = {
    {{"Stored Procedure", "Procedimiento almacenado", "Stored procedure"}, "P"},
    {{"REST", "REST", "REST"}, "R"},
    {{"SOAP", "SOAP", "SOAP"}, "S"},
};
// Stored in METODO: "Intervalo de Tempo" writes "T" and "Sob Demanda" writes "D".
inline constexpr ListItem kMethods[] = {
    {{"Intervalo de Tempo", "Intervalo de tiempo", "Time interval"}, "T"},
    {{"Sob Demanda", "Bajo demanda", "On demand"}, "D"},
};

// The fields first, then the commands, then the check boxes.
inline constexpr const char* kTabOrder[] = {
    "DBE_API",
    "DBE_Recurso",
    "DBC_Consumo",
    "DBC_Metodo",
    "DBE_StoredProcedure",
    "DBE_Frequencia",
    "DBE_Ponteiro",
    "B_Novo",
    "B_Grava",
    "B_Sair",
    "cb_resolve",
    "cbCargaInicial",
    "cxGravarLogSubItem",
};

// Keyed by object name, each with Portuguese, Spanish and English text. The first key is the name
// the constructor gives the window itself, so its texts are the title. The Portuguese captions
// also stand in kGrid, so a rewording belongs in both tables. The ampersand marks the shortcut
// letter, which moves with the language: G in "&Grava" and "&Graba", S in "&Save". b_api has no
// entry because it shows only an icon.
inline constexpr NamedTexts kCaptions[] = {
    {"F_ConsoleIntegracaoDetalhe",
     {"Console de Integração", "Consola de Integración", "Integration Console"}},
    {"B_Grava", {"&Grava", "&Graba", "&Save"}},
    {"Grava1", {"&Grava", "&Graba", "&Save"}},
    {"Label1", {"ID", "ID", "ID"}},
    {"Label2", {"API", "API", "API"}},
    {"Label3", {"Recurso", "Recurso", "Resource"}},
    {"Label4", {"Forma de Consumo", "Forma de consumo", "Consumed as"}},
    {"Label5", {"Metodo", "Método", "Method"}},
    {"Label6", {"Alvo", "Destino", "Target"}},
    {"Label7", {"Frequência", "Frecuencia", "Frequency"}},
    {"lblMinutos", {"Minutos", "Minutos", "Minutes"}},
    {"Label8", {"Ponteiro de Integração", "Puntero de integración", "Integration pointer"}},
    {"cb_resolve",
     {"Resolver pendências de integração automáticamente",
      "Resolver automáticamente las integraciones pendientes", "Resolve pending integrations automatically"}},
    {"cbCargaInicial", {"Executa Carga Inicial", "Ejecuta carga inicial", "Runs initial load"}},
    {"cxGravarLogSubItem", {"Gravar log em sub-itens", "Grabar log en subítems", "Write log as sub-items"}},
};
// Only the captions group is filled. The combo boxes' items aren't part of it; the unit loads them
// separately, list by list, so a new list needs its own load call there.
inline constexpr platform::ui::WindowTexts kTexts{kCaptions, {}, {}, {}};

}  // namespace resource_editor
