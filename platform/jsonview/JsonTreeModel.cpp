/*
 * Presents a borrowed outline to Qt's tree views without copying its nodes. Each index carries the
 * node's number as its internal id and the node's place among its siblings as its row, so index,
 * parent and data lead straight back to the outline. Without an outline the model has no rows;
 * whoever sets one must set another or null before freeing it.
 */
#include "platform/jsonview/JsonTreeModel.h"

#include "platform/jsonview/FormatControls.h"
#include "platform/jsonview/ShortenedLines.h"

namespace platform::jsonview {

using json::NodeKind;
using json::OutlineNode;

namespace {

// A cell or tooltip stays short whatever the document holds: a value of megabytes is read in the text.
constexpr std::size_t kLongestCell = 500;

QString cellText(std::string_view text) {
    return QString::fromStdString(shortenedText(text, kLongestCell));
}

// Names and paths are the parsed keys; a value's text is the text shown, already escaped.
QString nameText(std::string_view text) {
    // Cut first and escaped afterwards, so the work stays small for a huge key, though the escapes
    // may lengthen the result.
    return QString::fromStdString(escapeFormatControls(shortenedText(text, kLongestCell)));
}

}  // namespace

QString shownPath(const json::JsonOutline& outline, int node) {
    return nameText(outline.path(node));
}

// The reset makes views drop their indexes, whose node numbers mean nothing in another outline.
void JsonTreeModel::setOutline(const json::JsonOutline* outline) {
    beginResetModel();
    outline_ = outline;
    endResetModel();
}

void JsonTreeModel::setTexts(const ViewTexts& texts) {
    texts_ = texts;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

// Gives an index in column 0. A node of -1 yields an invalid index, which is how parent ends at
// the root.
QModelIndex JsonTreeModel::indexOfNode(int node) const {
    if (!outline_ || node < 0 || node >= outline_->size())
        return {};
    return createIndex(outline_->node(node).index, 0, static_cast<quintptr>(node));
}

QModelIndex JsonTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (!outline_ || row < 0 || column < 0 || column >= ColumnCount)
        return {};
    // The top level has a single row, the root, node 0. Below it the row selects a child: if node
    // 5 is the third child of node 2, row 2 under node 2 carries id 5.
    if (!parent.isValid())
        return row == 0 ? createIndex(0, column, quintptr{0}) : QModelIndex();
    const OutlineNode& node = outline_->node(nodeOf(parent));
    if (row >= static_cast<int>(node.children.size()))
        return {};
    return createIndex(row, column, static_cast<quintptr>(node.children[static_cast<std::size_t>(row)]));
}

QModelIndex JsonTreeModel::parent(const QModelIndex& child) const {
    if (!outline_ || !child.isValid())
        return {};
    return indexOfNode(outline_->node(nodeOf(child)).parent);
}

int JsonTreeModel::rowCount(const QModelIndex& parent) const {
    if (!outline_)
        return 0;
    if (!parent.isValid())
        return 1;
    // By Qt's convention the children hang on column 0; the other cells of a row report none.
    if (parent.column() != 0)
        return 0;
    return static_cast<int>(outline_->node(nodeOf(parent)).children.size());
}

int JsonTreeModel::columnCount(const QModelIndex&) const {
    return ColumnCount;
}

QVariant JsonTreeModel::data(const QModelIndex& index, int role) const {
    if (!outline_ || !index.isValid())
        return {};
    const int id = nodeOf(index);
    const OutlineNode& node = outline_->node(id);
    if (role == Qt::ToolTipRole)
        return shownPath(*outline_, id);
    if (role == Qt::TextAlignmentRole && index.column() == Children)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    const bool container = node.kind == NodeKind::Object || node.kind == NodeKind::Array;
    switch (index.column()) {
        case Name:
            // Tested first, because the next check looks up the parent, which the root does not
            // have.
            if (node.parent < 0)
                return texts_.documentRoot;
            // Array elements have no key and show their position instead: the fourth appears as
            // [3].
            if (outline_->node(node.parent).kind == NodeKind::Array)
                return QStringLiteral("[%1]").arg(node.index);
            return nameText(node.name);
        case Kind:
            // The enum's value is the position in the list, so the texts must follow the order of
            // NodeKind.
            return texts_.kinds.at(static_cast<std::size_t>(node.kind));
        case Value:
            return container ? QVariant() : cellText(node.value);
        case Children:
            return container ? QVariant(static_cast<int>(node.children.size())) : QVariant();
        default:
            return {};
    }
}

QVariant JsonTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // Likewise, the column titles must follow the order of the model's columns.
    return section >= 0 && section < ColumnCount ? texts_.treeColumns.at(static_cast<std::size_t>(section))
                                                 : QVariant();
}

}  // namespace platform::jsonview
