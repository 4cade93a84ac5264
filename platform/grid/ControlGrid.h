#pragma once

#include <QScrollBar>
#include <QToolButton>
#include <QWidget>

#include <string>
#include <vector>

#include "platform/db/DataSource.h"

namespace platform::ui {

// Rows of a query as a column of panels, rowCount at a time. The panel of the current row holds the
// live data-aware controls; the other rows are drawn with the texts of the same fields where those
// controls stand. A click on a drawn row makes it current and moves the controls there.
class ControlGrid : public QWidget, public db::DataLink {
  public:
    ControlGrid(QWidget* parent, const char* name, int rowCount, int panelHeight);

    QWidget* panel() const { return panel_; }  // the controls go in here
    void setDataSource(db::DataSource* source);
    // A control of the panel and the field it shows, drawn in the other rows.
    void addField(QWidget* control, std::string fieldName);
    int topRow() const { return top_; }

    void stateChanged() override { follow(); }
    void dataChanged(const db::Field*) override { follow(); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    struct DrawnField {
        QWidget* control;
        std::string fieldName;
    };
    db::Query* query() const;
    void follow();  // keeps the current row visible and the panel on it

    int rowCount_, panelHeight_, top_ = 0;
    QWidget* panel_;
    QScrollBar* scrollBar_;
    std::vector<DrawnField> fields_;
};

// A navigator with the insert and delete buttons: insert adds a row before the current one, delete
// removes the current row without asking.
class DBNavigator : public QWidget {
  public:
    DBNavigator(QWidget* parent, const char* name);
    void setDataSource(db::DataSource* source) { source_ = source; }

    QToolButton *nbInsert, *nbDelete;

  private:
    db::DataSource* source_ = nullptr;
};

}  // namespace platform::ui
