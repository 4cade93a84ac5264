/*
 * Shows a query's records as a stack of equal-height slots, where only the current record has live
 * controls, on a panel moved to its slot, and the others are painted to look like them. The
 * query's cursor decides what is current: scrolling and clicking move it, and follow() then fits
 * the first visible row, the scroll bar and the panel to it. The navigator's buttons insert and
 * delete through the data source they are bound to.
 */
#include "platform/grid/ControlGrid.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFrame>

#include "platform/db/Query.h"
#include "platform/ui/Application.h"

namespace platform::ui {

ControlGrid::ControlGrid(QWidget* parent, const char* name, int rowCount, int panelHeight)
    : QWidget(parent), rowCount_(rowCount), panelHeight_(panelHeight) {
    setObjectName(name);
    // Two extra pixels hold the border above and below the slots: 5 rows of 30 make 152.
    setFixedHeight(rowCount * panelHeight + 2);
    setFocusPolicy(Qt::ClickFocus);
    panel_ = new QWidget(this);
    panel_->setObjectName("Panel");
    panel_->setAutoFillBackground(true);
    QPalette highlighted = panel_->palette();
    highlighted.setColor(QPalette::Window, QColor(255, 255, 225));
    panel_->setPalette(highlighted);
    panel_->hide();
    scrollBar_ = new QScrollBar(Qt::Vertical, this);
    connectDispatched(scrollBar_, &QScrollBar::valueChanged, this, [this](int value) {
        db::Query* q = query();
        if (!q || !q->active() || q->isEmpty())
            return;
        // Scrolling drags the current record along, since follow() would otherwise pull the view
        // back to it. With 5 slots and top_ at 10, record 4 becomes record 11 and record 21
        // becomes record 15.
        top_ = value;
        const int current = q->recNo() - 1;
        if (current < top_)
            q->setRecNo(top_ + 1);
        else if (current >= top_ + rowCount_)
            q->setRecNo(top_ + rowCount_);
        follow();
    });
}

// The source must not be null. The closing follow() shows a query that is already open.
void ControlGrid::setDataSource(db::DataSource* source) {
    source->addLink(this);
    follow();
}

// The control belongs on the panel: painting reads its geometry as panel coordinates, and does so
// at each paint, so it must outlive its entry here.
void ControlGrid::addField(QWidget* control, std::string fieldName) {
    fields_.push_back({control, std::move(fieldName)});
}

db::Query* ControlGrid::query() const {
    return linkedSource() ? linkedSource()->dataSet() : nullptr;
}

void ControlGrid::follow() {
    const db::Query* q = query();
    const int rows = q && q->active() ? q->recordCount() : 0;
    const int current = rows ? q->recNo() - 1 : -1;
    // Scrolls just far enough to show the current row: with 5 slots and top_ at 0, row 7 moves
    // top_ to 3.
    if (current >= 0 && current < top_)
        top_ = current;
    if (current >= top_ + rowCount_)
        top_ = current - rowCount_ + 1;
    // Keeps the last slots filled after rows disappear; with fewer rows than slots the difference
    // is negative and top_ becomes 0.
    top_ = std::max(0, std::min(top_, rows - rowCount_));
    // Setting the range or value would otherwise run the scroll handler, which moves the record
    // and calls back here. The range goes first because the bar clamps the value to it.
    const QSignalBlocker quiet(scrollBar_);
    scrollBar_->setRange(0, std::max(0, rows - rowCount_));
    scrollBar_->setValue(top_);
    panel_->setVisible(current >= 0);
    if (current >= 0)
        panel_->move(1, 1 + (current - top_) * panelHeight_);
    update();
}

void ControlGrid::resizeEvent(QResizeEvent*) {
    const int barWidth = scrollBar_->sizeHint().width();
    // Bar and panel meet inside the one-pixel border: at width 300 with a bar of 16, the panel
    // covers x 1 to 282 and the bar starts at 283.
    scrollBar_->setGeometry(width() - barWidth - 1, 1, barWidth, height() - 2);
    panel_->resize(width() - barWidth - 2, panelHeight_);
}

void ControlGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    painter.setPen(palette().mid().color());
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const db::Query* q = query();
    if (!q || !q->active())
        return;
    const int current = q->recNo() - 1;
    for (int slot = 0; slot < rowCount_ && top_ + slot < q->recordCount(); ++slot) {
        const int row = top_ + slot;
        const int y = 1 + slot * panelHeight_;
        painter.setPen(palette().midlight().color());
        painter.drawLine(1, y + panelHeight_ - 1, panel_->width(), y + panelHeight_ - 1);
        // The live panel covers this slot.
        if (row == current)
            continue;
        for (const DrawnField& f : fields_) {
            // An unknown field name still gets its box, left empty.
            const db::Field* field = q->findField(f.fieldName);
            const QRect box = f.control->geometry().translated(1, y);
            QStyleOptionFrame frame;
            frame.initFrom(f.control);
            frame.rect = box;
            frame.lineWidth = 1;
            // The look is copied from the live control, whose focus would otherwise show in every
            // painted row.
            frame.state &= ~QStyle::State_HasFocus;
            style()->drawPrimitive(QStyle::PE_PanelLineEdit, &frame, &painter, this);
            const QString text =
                field ? QString::fromStdString(q->rowValue(row, field->index()).toString()).trimmed()
                      : QString();
            painter.setPen(palette().text().color());
            painter.drawText(box.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        }
    }
}

void ControlGrid::mousePressEvent(QMouseEvent* event) {
    db::Query* q = query();
    // A click at y 65 with slots of 30 and top_ at 4 gives (65 - 1) / 30 = 2, hence row 6, which
    // is record 7.
    const int row = top_ + (event->position().toPoint().y() - 1) / panelHeight_;
    if (!q || !q->active() || row >= q->recordCount() || row == q->recNo() - 1)
        return;
    // The captures are references to locals, so this has to run before the handler returns.
    Application::instance().dispatch([&] {
        q->setRecNo(row + 1);
        const QPoint inPanel = event->position().toPoint() - panel_->pos();
        // Only the x of the click picks the control; probing at mid-height also finds it when the
        // click lands above or below its box.
        if (QWidget* control = panel_->childAt(QPoint(inPanel.x(), panelHeight_ / 2)))
            control->setFocus(Qt::MouseFocusReason);
    });
}

DBNavigator::DBNavigator(QWidget* parent, const char* name) : QWidget(parent) {
    setObjectName(name);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto button = [&](const char* buttonName, const QString& glyph, const QString& hint) {
        auto* b = new QToolButton(this);
        b->setObjectName(buttonName);
        b->setText(glyph);
        b->setToolTip(hint);
        b->setFixedSize(25, 25);
        layout->addWidget(b);
        return b;
    };
    nbInsert = button("nbInsert", "+", "Inserir registro");
    nbDelete = button("nbDelete", "−", "Excluir registro");
    // The source is looked up at each click, so it may be absent or change after construction.
    connectDispatched(nbInsert, &QToolButton::clicked, this, [this] {
        if (source_ && source_->dataSet() && source_->dataSet()->active())
            source_->dataSet()->insert();
    });
    connectDispatched(nbDelete, &QToolButton::clicked, this, [this] {
        // Deleting also needs a record to delete, which inserting does not.
        if (source_ && source_->dataSet() && source_->dataSet()->active() && !source_->dataSet()->isEmpty())
            source_->dataSet()->deleteRecord();
    });
}

}  // namespace platform::ui
