/*
 * Shows a modal list of rows and reports which one was accepted. The constructor fills the tree
 * and ids_ in the same order, so a row's position is what ties it to its id. Activating an item
 * and pressing OK both end in choose, which sets the current item and the modal result; chosenId
 * reads both once the window has closed.
 */
#include "console/LogLinksWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

using platform::ui::ModalResult;

namespace {

const QColor kFailure(255, 174, 174);

}  // namespace

LogLinksWindow::LogLinksWindow(const Texts& texts, const std::vector<Row>& rows) {
    setObjectName("F_LogLinks");
    setWindowTitle(texts.title);
    setCentredOnScreen(true);
    resize(760, 320);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(texts.heading, this);
    heading->setObjectName("lblVinculados");
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    layout->addWidget(heading);

    list = new QTreeWidget(this);
    list->setObjectName("lstVinculados");
    list->setRootIsDecorated(false);
    list->setAlternatingRowColors(false);
    list->setHeaderLabels(texts.columns);
    list->setUniformRowHeights(true);
    for (const Row& row : rows) {
        auto* item = new QTreeWidgetItem(list, row.cells);
        if (row.failed)
            for (int c = 0; c < list->columnCount(); ++c)
                item->setBackground(c, kFailure);
        // Pushed for failed and other rows alike: skipping one would shift the ids of the rows
        // after it.
        ids_.push_back(row.id);
    }
    list->header()->setStretchLastSection(true);
    // Stops before the last column, which the header stretches over the remaining width.
    for (int c = 0; c + 1 < list->columnCount(); ++c)
        list->resizeColumnToContents(c);
    if (!rows.empty())
        list->setCurrentItem(list->topLevelItem(0));
    layout->addWidget(list, 1);
    connect(list, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { choose(list->indexOfTopLevelItem(item)); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    okButton = new QPushButton(texts.ok, this);
    okButton->setObjectName("B_Ok");
    okButton->setDefault(true);
    cancelButton = new QPushButton(texts.cancel, this);
    cancelButton->setObjectName("B_Cancelar");
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);
    connect(okButton, &QPushButton::clicked, this, [this] { choose(list->currentIndex().row()); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { setModalResult(ModalResult::Cancel); });
}

void LogLinksWindow::choose(int row) {
    // With an empty list the OK button passes -1, so the click does nothing and the window stays
    // open.
    if (row < 0 || row >= list->topLevelItemCount())
        return;
    list->setCurrentItem(list->topLevelItem(row));
    setModalResult(ModalResult::Ok);
}

long long LogLinksWindow::chosenId() const {
    const int row = list->currentIndex().row();
    // The first row is current from the start, so after a cancel there is still a current row; the
    // modal result tells the two cases apart.
    if (modalResult() != ModalResult::Ok || row < 0 || row >= static_cast<int>(ids_.size()))
        return 0;
    return ids_[static_cast<std::size_t>(row)];
}
