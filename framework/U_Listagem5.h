#pragma once

#include "framework/U_Relatorio_Default5.h"
#include "platform/grid/Grids.h"

// A listing of what a grid shows: a grey band of column titles and one line per row of the grid's data
// set, built at run time from the grid's columns.
class TF_Listagem5 : public TF_Relatorio_Default5 {
  public:
    TF_Listagem5();

    platform::report::Band* ColumnHeaderBand1;
    platform::report::Band* DetailBand1;

    // Every column of a classic data grid, in column order.
    void CriaRelatorio(platform::ui::DataGrid& Grid);
    // Every column of a table view; only the visible ones of a banded view.
    void CriaRelatorio(platform::ui::GridTableView& cxGridTV);

  private:
    void addColumn(const QString& heading, const std::string& fieldName, int columnWidth, bool alignRight);
};
