#pragma once

#include <QAbstractItemModel>

#include "platform/json/JsonOutline.h"
#include "platform/jsonview/ViewTexts.h"

namespace platform::jsonview {

// A value's path as the view shows it, its format controls escaped; copying it copies the path itself.
QString shownPath(const json::JsonOutline& outline, int node);

// The values of a document as a tree: the root is the one top-level row; columns name, kind, value
// and number of children. An index's internal id is its node in the outline.
class JsonTreeModel : public QAbstractItemModel {
  public:
    enum Column { Name, Kind, Value, Children, ColumnCount };

    explicit JsonTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

    // The outline must outlive its use here; nullptr shows nothing.
    void setOutline(const json::JsonOutline* outline);
    const json::JsonOutline* outline() const { return outline_; }
    void setTexts(const ViewTexts& texts);

    QModelIndex indexOfNode(int node) const;
    static int nodeOf(const QModelIndex& index) { return static_cast<int>(index.internalId()); }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    const json::JsonOutline* outline_ = nullptr;
    ViewTexts texts_;
};

}  // namespace platform::jsonview
