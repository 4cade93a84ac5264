#pragma once

// The job history's description: its tool strip, the run list's columns, its texts in the three
// languages and the handler its button runs. The window's unit builds it from these tables.

#include <QColor>

#include "console/JobHistoryWindow.h"
#include "platform/language/TextTables.h"
#include "platform/ui/CommandTable.h"
#include "platform/ui/Strip.h"

namespace job_history {

using platform::ui::NamedTexts;
using platform::ui::StripItem;
using Window = JobHistoryWindow;

// Failed runs take the colour of failed log entries.
inline const QColor kRunFailed(255, 174, 174);
inline const QColor kRunSkipped(212, 208, 200);

// After the inherited close button.
inline constexpr StripItem kToolStrip[] = {
    {.kind = StripItem::Spacing, .name = "ToolButton1", .width = 8},
    {.kind = StripItem::Button,
     .name = "B_ExportarCsv",
     .text = "Exportar &CSV",
     .hint = "Exporta as execuções listadas para uma planilha (.xlsx) ou CSV"},
};
inline constexpr platform::ui::CommandBinding<Window> kCommands[] = {
    {"B_ExportarCsv", &Window::B_ExportarCsvClick},
};

// The run list's columns: the string of each caption and its width (the last, the error, takes the
// room left).
struct RunColumn {
    const char* caption;
    int width;
};
enum RunColumnIndex { StartColumn, DurationColumn, OutcomeColumn, OriginColumn, ErrorColumn, RunColumnCount };
inline constexpr RunColumn kRunColumns[] = {
    {"Inicio", 170}, {"Duracao", 80}, {"Resultado", 150}, {"Origem", 100}, {"Erro", 0},
};
static_assert(std::size(kRunColumns) == RunColumnCount);

inline constexpr NamedTexts kCaptions[] = {
    {"F_JobHistory",
     {"Console de Integração - Histórico do Job", "Consola de Integración - Historial del Job",
      "Integration Console - Job History"}},
    {"B_ExportarCsv", {"Exportar &CSV", "Exportar a &CSV", "Export to &CSV"}},
    {"B_Sair", {"&Sair", "&Salir", "E&xit"}},
    {"Sair1", {"&Sair", "&Salir", "E&xit"}},
};
inline constexpr NamedTexts kHints[] = {
    {"B_Sair", {"Fechar a tela", "Cerrar la pantalla", "Close the window"}},
    {"B_ExportarCsv",
     {"Exporta as execuções listadas para uma planilha (.xlsx) ou CSV",
      "Exporta las ejecuciones listadas a una hoja de cálculo (.xlsx) o CSV",
      "Exports the listed runs to a workbook (.xlsx) or CSV"}},
};
// The list's and the chart's captions, the outcomes by their code, who started a run, the title.
inline constexpr NamedTexts kStrings[] = {
    {"Inicio", {"Início", "Inicio", "Start"}},
    {"Duracao", {"Duração", "Duración", "Duration"}},
    {"DuracaoSegundos", {"Duração (s)", "Duración (s)", "Duration (s)"}},
    {"Resultado", {"Resultado", "Resultado", "Outcome"}},
    {"Erro", {"Erro", "Error", "Error"}},
    {"Origem", {"Origem", "Origen", "Started by"}},
    {"S", {"Sucesso", "Éxito", "Success"}},
    {"F", {"Falha", "Fallo", "Failure"}},
    {"T", {"Tempo esgotado", "Tiempo agotado", "Timed out"}},
    {"B", {"Ignorada: job parado", "Omitida: job detenido", "Skipped: job stopped"}},
    {"Fila", {"Fila de jobs", "Cola de jobs", "Job queue"}},
    {"SobDemanda", {"Iniciar Job", "Iniciar Job", "Start Job"}},
    {"Titulo",
     {"Job %1 - %2: %3 execuções mais recentes", "Job %1 - %2: %3 ejecuciones más recientes",
      "Job %1 - %2: %3 most recent runs"}},
    {"Nenhuma",
     {"Job %1 - %2: nenhuma execução registrada", "Job %1 - %2: ninguna ejecución registrada",
      "Job %1 - %2: no runs recorded"}},
    {"Grafico", {"Duração das execuções (s)", "Duración de las ejecuciones (s)", "Run duration (s)"}},
    {"Duracoes", {"Duração", "Duración", "Duration"}},
    {"Falhas", {"Falhas", "Fallos", "Failures"}},
};
inline constexpr platform::ui::WindowTexts kTexts{kCaptions, kHints, kStrings, {}};

}  // namespace job_history
