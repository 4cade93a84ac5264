#pragma once

#include <QLabel>
#include <QToolButton>
#include <QWidget>

namespace platform::ui {

class MasterDetailGrid;

// The bar under a grid: how many rows it shows, and its own filter, whose row under the header
// the filter button shows and hides.
class GridNavigator : public QWidget {
  public:
    GridNavigator(MasterDetailGrid& grid, QWidget* parent, const char* name);

    QToolButton* filterButton() const { return filterButton_; }
    QString countText() const { return count_->text(); }

  private:
    void showCount();

    MasterDetailGrid& grid_;
    QToolButton* filterButton_;
    QLabel* count_;
};

}  // namespace platform::ui
