/*
 * Connects a bar of filter button and row count to a grid. The button toggles the grid's filter
 * row, and the grid calls back through onRowsShownChanged when the shown rows change, which
 * rewrites the count. Both texts come from texts_, so setTexts() refreshes everything that
 * displays them.
 */
#include "platform/grid/GridNavigator.h"

#include <QHBoxLayout>
#include <QLineEdit>

#include "platform/db/Query.h"
#include "platform/grid/MasterDetailGrid.h"

namespace platform::ui {

GridNavigator::GridNavigator(MasterDetailGrid& grid, QWidget* parent, const char* name)
    : QWidget(parent), grid_(grid) {
    setObjectName(name);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    filterButton_ = new QToolButton(this);
    filterButton_->setObjectName(QString(name) + "Filtro");
    filterButton_->setCheckable(true);
    filterButton_->setAutoRaise(true);
    count_ = new QLabel(this);
    layout->addWidget(filterButton_);
    layout->addSpacing(8);
    layout->addWidget(count_);
    layout->addStretch();
    connect(filterButton_, &QToolButton::toggled, this, [this](bool on) {
        grid_.setFilterRowVisible(on);
        // The row is made visible first, since only then can a box qualify for the focus. The
        // first visible one gets it, so typing can start at once; switching off skips the loop.
        for (int column = 0; on && column < static_cast<int>(grid_.masterLevel().columns().size()); ++column)
            if (QLineEdit* box = grid_.filterBox(column); box && box->isVisibleTo(&grid_)) {
                box->setFocus(Qt::OtherFocusReason);
                break;
            }
    });
    // The grid has one such handler, and this assignment replaces an earlier one.
    grid.onRowsShownChanged = [this] { showCount(); };
    // Comes last because it writes to the button and the label created above.
    setTexts(texts_);
}

void GridNavigator::setTexts(const Texts& texts) {
    texts_ = texts;
    filterButton_->setText(texts_.filter);
    filterButton_->setToolTip(texts_.filterHint);
    for (int column = 0; column < static_cast<int>(grid_.masterLevel().columns().size()); ++column)
        if (QLineEdit* box = grid_.filterBox(column))
            box->setPlaceholderText(texts_.filter);
    showCount();
}

void GridNavigator::showCount() {
    const db::Query* q = grid_.masterLevel().query();
    const int total = q && q->active() ? q->recordCount() : 0;
    const int shown = grid_.gridModel().shownCount();
    // With 3 of 10 rows shown the text is "3 de 10 registros"; with all shown, 1 gives "1
    // registro" and 0 gives "0 registros".
    count_->setText(shown != total ? texts_.someRows.arg(shown).arg(total)
                    : total == 1   ? texts_.oneRow
                                   : texts_.allRows.arg(total));
}

}  // namespace platform::ui
