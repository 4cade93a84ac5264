/*
 * Extends a horizontal header with flat coloured captions and a strip of text boxes below them.
 * filterRowHeight() ties the parts together: sizeHint() adds it to the header, paintSection()
 * keeps captions out of it and placeFilterBoxes() puts the boxes into it. The boxes are child
 * widgets, not painted content, so they are placed again after resizing, moving or a new layout of
 * the sections. Edits leave through onFilterEdited.
 */
#include "platform/grid/GridHeader.h"

#include <QPainter>

namespace platform::ui {

GridHeader::GridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    connect(this, &QHeaderView::sectionResized, this, [this] { placeFilterBoxes(); });
    connect(this, &QHeaderView::sectionMoved, this, [this] { placeFilterBoxes(); });
}

// Replaces all boxes, and the texts typed in the old ones go with them. filterBoxes_ is indexed by
// logical section and holds nullptr where a section takes no filter.
void GridHeader::setFilterableSections(std::vector<bool> filterable) {
    for (QLineEdit* box : filterBoxes_)
        delete box;
    filterBoxes_.assign(filterable.size(), nullptr);
    for (size_t section = 0; section < filterable.size(); ++section) {
        if (!filterable[section])
            continue;
        auto* box = new QLineEdit(viewport());  // owned by the header's viewport
        box->setObjectName(QString("filtro%1").arg(section));
        box->setPlaceholderText("Filtrar");
        box->setClearButtonEnabled(true);
        box->setFrame(true);
        // The handler is looked up at each edit, so it may be assigned after the boxes exist.
        // textChanged also fires for changes made by code, so clearFilterTexts() reports each box
        // that held a text.
        connect(box, &QLineEdit::textChanged, this, [this, section](const QString& text) {
            if (onFilterEdited)
                onFilterEdited(static_cast<int>(section), text);
        });
        filterBoxes_[section] = box;
    }
    placeFilterBoxes();
}

QLineEdit* GridHeader::filterBox(int section) const {
    return section >= 0 && section < static_cast<int>(filterBoxes_.size()) ? filterBoxes_[section] : nullptr;
}

void GridHeader::setFilterRowVisible(bool visible) {
    // The flag is set first because sizeHint() and the placing of the boxes both read it.
    filterRowVisible_ = visible;
    updateGeometry();
    placeFilterBoxes();
    viewport()->update();
}

void GridHeader::clearFilterTexts() {
    for (QLineEdit* box : filterBoxes_)
        if (box)
            box->clear();
}

int GridHeader::filterRowHeight() const {
    // A hidden row has height 0, so callers can add or subtract it without a test of their own.
    return filterRowVisible_ ? fontMetrics().height() + 8 : 0;
}

QSize GridHeader::sizeHint() const {
    QSize size = QHeaderView::sizeHint();
    size.setHeight(size.height() + filterRowHeight());
    return size;
}

void GridHeader::updateGeometries() {
    QHeaderView::updateGeometries();
    placeFilterBoxes();
}

void GridHeader::placeFilterBoxes() {
    const int boxHeight = filterRowHeight();
    for (size_t section = 0; section < filterBoxes_.size(); ++section) {
        QLineEdit* box = filterBoxes_[section];
        if (!box)
            continue;
        const int s = static_cast<int>(section);
        // There may be more boxes than the model has sections; those beyond count() stay hidden.
        const bool shown = filterRowVisible_ && s < count() && !isSectionHidden(s);
        box->setVisible(shown);
        if (shown)
            box->setGeometry(sectionViewportPosition(s), height() - boxHeight, sectionSize(s), boxHeight);
    }
}

void GridHeader::paintSection(QPainter* painter, const QRect& sectionRect, int section) const {
    // The caption area ends above the filter row. The style's own painting gets this shorter
    // rectangle, while the flat painting below fills the full section so that its colour continues
    // behind the box.
    const QRect rect = sectionRect.adjusted(0, 0, 0, -filterRowHeight());
    const QVariant background =
        model() ? model()->headerData(section, orientation(), Qt::BackgroundRole) : QVariant();
    if (!background.isValid()) {
        QHeaderView::paintSection(painter, rect, section);
        return;
    }
    // The pen and font set below must not carry over to the next section, which shares this
    // painter.
    painter->save();
    painter->fillRect(sectionRect, background.value<QColor>());
    painter->setPen(palette().color(QPalette::Mid));
    painter->drawLine(sectionRect.topRight(), sectionRect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    const QVariant text = model()->headerData(section, orientation(), Qt::ForegroundRole);
    const QVariant font = model()->headerData(section, orientation(), Qt::FontRole);
    const QVariant alignment = model()->headerData(section, orientation(), Qt::TextAlignmentRole);
    painter->setPen(text.isValid() ? text.value<QColor>() : palette().color(QPalette::ButtonText));
    if (font.isValid())
        painter->setFont(font.value<QFont>());
    painter->drawText(
        rect.adjusted(4, 0, -4, 0),
        alignment.isValid() ? static_cast<int>(alignment.value<Qt::Alignment>()) : Qt::AlignCenter,
        model()->headerData(section, orientation(), Qt::DisplayRole).toString());
    painter->restore();
}

}  // namespace platform::ui
