#pragma once

#include <QString>

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/db/DataSource.h"
#include "platform/grid/QueryModel.h"
#include "platform/values/Variant.h"

namespace platform::ui {

// One level of a master-detail grid: its columns over a query, how its cells look and its custom
// drawing. Rows are the query's rows, 0-based. The master level also carries the grid's own filter:
// per column a text that the shown rows contain, whatever the case.
class GridLevel : public db::DataLink {
  public:
    // Whoever shows the level hears of its changes.
    class Listener {
      public:
        virtual ~Listener() = default;
        virtual void columnsChanged() = 0;
        virtual void applyColumns() = 0;
        virtual void lookChanged(const GridLevel& level) = 0;
        // The query or the filter changed; rowsMayHaveChanged is false when only values or the
        // current row did.
        virtual void levelChanged(const GridLevel& level, bool rowsMayHaveChanged) = 0;
    };

    explicit GridLevel(Listener* listener = nullptr) : listener_(listener) {}

    std::vector<GridColumn>& columns() { return columns_; }
    const std::vector<GridColumn>& columns() const { return columns_; }
    void addColumn(GridColumn column);
    GridColumn* columnByName(std::string_view name);
    int columnIndex(std::string_view name) const;  // -1 when there is none
    // Shows column changes (visibility, widths) in the grid.
    void applyColumns();

    void setDataSource(db::DataSource* source);
    db::Query* query() const { return linkedSource() ? linkedSource()->dataSet() : nullptr; }
    // The content font also sets the rows' height.
    void setContentStyle(const CellStyle& style);
    const CellStyle& contentStyle() const { return contentStyle_; }
    void setCustomDrawCell(std::function<void(const GridColumn&, int row, CellStyle&)> handler) {
        customDrawCell_ = std::move(handler);
    }

    db::Variant value(int row, int column) const;
    QString cellText(int row, int column) const;
    CellStyle cellStyle(int row, int column) const;
    // Numbers to the right, everything else to the left.
    Qt::Alignment alignment(int column) const;
    bool checked(int row, int column) const { return cellChecked(value(row, column)); }

    void setFilterText(int column, const QString& text);
    bool filtered() const { return !filters_.empty(); }
    bool passesFilter(int row) const;

    void stateChanged() override;
    void dataChanged(const db::Field* field) override;

  private:
    void changed(bool rowsMayHaveChanged);

    Listener* listener_;
    std::vector<GridColumn> columns_;
    CellStyle contentStyle_;
    std::function<void(const GridColumn&, int, CellStyle&)> customDrawCell_;
    std::unordered_map<int, QString> filters_;  // column -> text, only non-empty texts
    int knownRowCount_ = -1;
};

}  // namespace platform::ui
