#pragma once

#include <QTableView>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/grid/QueryModel.h"

namespace platform::ui {

// Rows of a query in a table; the current row follows the query and the query follows a click.
class QueryGrid : public QTableView {
  public:
    QueryGrid(QWidget* parent, const char* name);
    ~QueryGrid() override;

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const { return source_; }
    db::Query* query() const;

    // Columns in order; call applyColumns() after changing them.
    std::vector<GridColumn>& columns() { return columns_; }
    void addColumn(GridColumn column);
    void applyColumns();
    GridColumn* columnByName(std::string_view name);
    QueryModel* model() const { return model_.get(); }

    // How the cells look before custom drawing: font and colours, and alternating row backgrounds.
    void setContentStyle(const CellStyle& style);
    void setAlternatingRowBackgrounds(const QColor& even, const QColor& odd);
    // The narrow column left of the rows that marks the current one with a triangle; 0 hides it.
    // Whatever its width, the whole current row is tinted.
    void setRowIndicatorWidth(int width);
    // The tooltip of a row's cells; an empty text shows none.
    void setRowToolTip(std::function<QString(int row)> handler);

  protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    virtual void headerClicked(int section) = 0;
    std::function<void(const GridColumn&, int row, CellStyle&)> customDrawCell_;
    std::function<QString(int row)> rowToolTip_;

  private:
    void followQuery();
    void applyStyles();
    std::vector<GridColumn> columns_;
    CellStyle contentStyle_;
    QColor evenRowBackground_, oddRowBackground_;
    db::DataSource* source_ = nullptr;
    std::unique_ptr<QueryModel> model_;
    bool following_ = false;
};

// The classic data grid: a selected column, a read-only switch, a title-click handler.
class DataGrid : public QueryGrid {
  public:
    DataGrid(QWidget* parent, const char* name);

    bool readOnly() const;
    void setReadOnly(bool readOnly);
    int selectedIndex() const;
    void setSelectedIndex(int column);
    // The field behind a column.
    const std::string& fieldName(int column) { return columns().at(column).fieldName; }

    std::function<void(GridColumn& column)> onTitleClick;

  protected:
    void headerClicked(int section) override;
};

// A table view of the grid suite, optionally banded: columns with sort orders, the column whose
// header was pressed last, custom cell drawing.
class GridTableView : public QueryGrid {
  public:
    GridTableView(QWidget* parent, const char* name, bool banded = false);

    bool banded() const { return banded_; }
    GridColumn* pressedColumn() { return pressed_ >= 0 ? &columns().at(pressed_) : nullptr; }
    void setCustomDrawCell(std::function<void(const GridColumn&, int row, CellStyle&)> handler);

    std::function<void(GridColumn& column)> onColumnHeaderClick;

  protected:
    void headerClicked(int section) override;

  private:
    bool banded_;
    int pressed_ = -1;
};

}  // namespace platform::ui
