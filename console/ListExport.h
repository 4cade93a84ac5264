#pragma once

#include <string>

#include "platform/language/Language.h"
#include "platform/sheet/Table.h"

class JobHistoryWindow;
class TF_ConsoleIntegracao;
class TF_ConsoleIntegracaoDetalheLog;

// The console's exports: a workbook (.xlsx, what the save dialog offers first) or CSV, as the user
// chooses, with the columns named as the window names them in the interface language.

// The log viewer's listed entries (the grid's own filter applied, in display order). The documents sent
// and received are left out unless the user asks for them, and then read whole.
void exportLog(TF_ConsoleIntegracaoDetalheLog& viewer);
// The resource list's rows, in the list's order, with the texts its computed columns show.
void exportResources(TF_ConsoleIntegracao& list);
// The runs the job history lists, newest first, with each failure's whole error.
void exportJobHistory(JobHistoryWindow& history);

// The texts of the exports (messages, the save dialog's title and filters), added to the translation of
// each window that exports.
void addExportTexts(platform::ui::TranslationComponent& texts);

// Asks where to save the table (the workbook offered first, with the name suggested) and writes it as
// the name chosen ends: ".csv" CSV, anything else a workbook (".xlsx" added when missing). It speaks in
// the language of the window's translation, which addExportTexts filled.
void saveExport(const platform::sheet::Table& table, const std::string& suggestedName,
                const std::string& sheetName, const platform::ui::TranslationComponent& texts);

// A file name made of the words given: letters, digits, '-' and '_' kept, anything else '_'.
std::string fileNameOf(const std::string& text);
