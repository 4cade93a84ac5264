#pragma once

#include <QWidget>

#include <string>
#include <vector>

namespace platform::ui {

class GridTableView;

// The footer of a table view: summaries of its rows, each under the column it belongs to.
class GridFooter : public QWidget {
  public:
    GridFooter(GridTableView& view, const char* name);

    // The number of rows, written with the display format (for example "Total:,0").
    void addCount(const std::string& columnName, const std::string& displayFormat);
    // The text the footer shows under a column; empty when it has no summary there.
    QString summaryText(const std::string& columnName) const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    struct Summary {
        std::string columnName;
        std::string displayFormat;
    };
    int columnIndex(const std::string& columnName) const;

    GridTableView& view_;
    std::vector<Summary> summaries_;
};

}  // namespace platform::ui
