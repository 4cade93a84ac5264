#pragma once

#include <string>

class JobHistoryWindow;
class TF_ConsoleIntegracao;
class TF_ConsoleIntegracaoDetalheLog;

// Writes the log viewer's listed entries (the grid's own filter applied, in display order) to a CSV
// file the user chooses. The documents sent and received are left out unless the user asks for them,
// and then read whole.
void exportLogCsv(TF_ConsoleIntegracaoDetalheLog& viewer);
// Writes the resource list's rows, in the list's order, to a CSV file the user chooses.
void exportResourcesCsv(TF_ConsoleIntegracao& list);
// Writes the runs the job history lists, newest first, with each failure's whole error.
void exportJobHistoryCsv(JobHistoryWindow& history);

// A file name made of the words given: letters, digits, '-' and '_' kept, anything else '_'.
std::string fileNameOf(const std::string& text);
