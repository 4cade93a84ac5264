#pragma once

// The resource editor's description: the fields its controls edit, the lists' items, the tab order
// and its texts in the three languages. The window's unit builds it from these tables.

#include <array>

#include "platform/language/TextTables.h"
#include "platform/ui/FieldTable.h"

namespace resource_editor {

using platform::ui::NamedTexts;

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
    std::array<const char*, 3> captions;
    const char* value;
};
inline constexpr ListItem kConsumptionForms[] = {
    {{"Stored Procedure", "Procedimiento almacenado", "Stored procedure"}, "P"},
    {{"REST", "REST", "REST"}, "R"},
    {{"SOAP", "SOAP", "SOAP"}, "S"},
};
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
inline constexpr platform::ui::WindowTexts kTexts{kCaptions, {}, {}, {}};

}  // namespace resource_editor
