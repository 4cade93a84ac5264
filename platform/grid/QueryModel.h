#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/DataSource.h"
#include "platform/db/FieldKind.h"

namespace platform::db {
class Query;
class Variant;
}  // namespace platform::db

namespace platform::ui {

enum class SortOrder { None, Ascending, Descending };
// How a cell shows its value: text, a check box (checked when the value is 1 or true), a memo
// (first line), or rich text shown as plain text.
enum class CellKind { Text, CheckBox, Memo, RichText };

struct GridColumn {
    std::string name;       // component name of the column
    std::string fieldName;  // data binding
    QString caption;
    int width = 64;
    bool visible = true;
    SortOrder sortOrder = SortOrder::None;
    CellKind kind = CellKind::Text;
    int band = 0;
    Qt::Alignment headerAlignment = Qt::AlignLeft;
    // The header's own look; an invalid colour or no font keeps the grid's.
    QColor headerBackground = {};
    QColor headerText = {};
    std::optional<QFont> headerFont = std::nullopt;
    // Runs before a memo cell's pop-up opens; a silent abort cancels the pop-up.
    std::function<void()> onInitPopup = nullptr;
    // When set, a memo cell's pop-up carries an "Abrir" button that closes it and runs this.
    std::function<void()> onPopupOpen = nullptr;
    // When set, gives the cell's text for a row instead of the field's value (or where no field is).
    std::function<QString(int row)> text = nullptr;
};

// How one cell is painted; a custom-draw handler may change it.
struct CellStyle {
    QColor text = Qt::black;
    QColor background = Qt::white;
    QFont font;
};

// The text a cell shows for a value: numbers with the decimal comma, dates without a midnight time,
// the first line of a memo, nothing for a check box.
QString cellDisplayText(const db::Variant& value, CellKind kind);
// A check-box cell is ticked by 1 or true.
bool cellChecked(const db::Variant& value);
bool isNumberKind(db::FieldKind kind);
// How a column's header looks, for a model's headerData: caption, alignment, colours and font.
QVariant columnHeaderData(const GridColumn& column, int role);

// Sets roleData when its role is one of a cell's look (text colour, background, font) and says
// whether it was. A view asks a cell's roles together: the look is drawn, by drawLook, for the first
// of them and kept in `look` for the others, since its custom drawing may read the row.
template <typename DrawLook>
bool setLookData(QModelRoleData& roleData, std::optional<CellStyle>& look, const DrawLook& drawLook) {
    const int role = roleData.role();
    if (role != Qt::ForegroundRole && role != Qt::BackgroundRole && role != Qt::FontRole)
        return false;
    if (!look)
        look = drawLook();
    if (role == Qt::ForegroundRole)
        roleData.setData(look->text);
    else if (role == Qt::BackgroundRole)
        roleData.setData(look->background);
    else
        roleData.setData(look->font);
    return true;
}

// The rows of a query, as a table for the grids; it follows the query through its data source.
class QueryModel : public QAbstractTableModel, public db::DataLink {
  public:
    QueryModel(db::DataSource& source, const std::vector<GridColumn>& columns, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    void multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool readOnly() const { return readOnly_; }
    // Text of a cell as the grid shows it.
    QString cellText(int row, int column) const;
    std::function<void(const GridColumn& column, int row, CellStyle& style)> onCustomDrawCell;
    // The tooltip of every cell of a row; an empty text shows none.
    std::function<QString(int row)> onRowToolTip;
    CellStyle cellStyle(int row, int column) const;
    // How every cell starts before custom drawing; rows alternate between the two backgrounds
    // (counting from 0, which is even) when they are valid colours.
    CellStyle contentStyle;
    QColor evenRowBackground, oddRowBackground;

    void stateChanged() override;
    void dataChanged(const db::Field* field) override;
    db::Query* query() const { return linkedSource() ? linkedSource()->dataSet() : nullptr; }

  private:
    int fieldIndex(int column) const;

    const std::vector<GridColumn>& columns_;
    bool readOnly_ = false;
};

}  // namespace platform::ui
