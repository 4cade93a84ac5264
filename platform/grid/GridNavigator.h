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

    // What the bar and the grid's filter row say, in the window's language.
    struct Texts {
        QString filter = "Filtrar";
        QString filterHint = "Filtrar as linhas pelo texto das colunas";
        QString allRows = "%1 registros";         // %1: the rows
        QString someRows = "%1 de %2 registros";  // %1: the rows shown, %2: all rows
        QString oneRow = "1 registro";
    };

    QToolButton* filterButton() const { return filterButton_; }
    QString countText() const { return count_->text(); }
    void setTexts(const Texts& texts);

  private:
    void showCount();

    MasterDetailGrid& grid_;
    QToolButton* filterButton_;
    QLabel* count_;
    Texts texts_;
};

}  // namespace platform::ui
