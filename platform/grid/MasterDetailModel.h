#pragma once

#include <QAbstractItemModel>

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/values/Variant.h"

namespace platform::db {
class Query;
}

namespace platform::ui {

class GridLevel;

// The rows of a master-detail grid. Top-level rows are the master rows that pass the filter, in
// query order; when the detail level is shown, the children of a master row are a header row and
// then its detail rows. Section 0 is the row indicator; section c shows master column c - 1.
class MasterDetailModel : public QAbstractItemModel {
  public:
    MasterDetailModel(GridLevel& master, GridLevel& detail) : master_(master), detail_(detail) {}

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    void multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    void setDetailLink(std::string masterKeyField, std::string detailKeyField);
    void setDetailVisible(bool visible);
    bool detailVisible() const { return detailVisible_; }

    int shownCount() const { return static_cast<int>(shown_.size()); }
    int masterRow(int shownRow) const { return shown_.at(shownRow); }
    int shownRow(int masterRow) const;  // -1 when the filter hides it
    // The key of a shown master row, as text.
    std::string masterKey(int shownRow) const;
    // The detail query rows under a shown master row, in query order.
    std::span<const int> detailRows(int shownRow) const;
    bool isDetailHeader(const QModelIndex& index) const {
        return index.parent().isValid() && index.row() == 0;
    }
    bool isDetailRow(const QModelIndex& index) const { return index.parent().isValid() && index.row() > 0; }
    // The detail query row of a child index that is a detail row.
    int detailRow(const QModelIndex& index) const {
        return detailRowAt(index.parent().row(), index.row() - 1);
    }
    // The item-th detail query row under a shown master row; raises when there is none.
    int detailRowAt(int shownRow, int item) const;
    // Writes a detail cell as the user's tick does.
    void setDetailValue(int detailRow, int column, const db::Variant& value);

    // After a level's query or filter changed: recomputes the shown rows and the detail rows of each
    // master row, reading again the keys of that level only; the views start anew only when the rows
    // changed (returns whether they did).
    bool refresh(const GridLevel& changed);
    // The columns changed: the views start anew.
    void restart();

    // A link value as a key that matches where the values' texts match.
    using LinkKey = std::variant<std::int64_t, std::string>;

  private:
    std::vector<int> filteredRows() const;
    void readKeys(const db::Query& master, int masterColumn, const db::Query& detail, int detailColumn) const;
    void indexDetailRows() const;

    GridLevel& master_;
    GridLevel& detail_;
    std::string masterKeyField_, detailKeyField_;
    bool detailVisible_ = false;
    std::vector<int> shown_;
    std::vector<int> shownOf_;  // master row -> shown row or -1
    // The detail rows of every shown row, built on first use after each refresh: those of shown row
    // r are detailRows_[detailStart_[r] .. detailStart_[r + 1]). Views ask a row's count on every
    // layout, so the keys are read once here rather than on each question.
    mutable bool detailIndexed_ = false;
    mutable std::vector<int> detailStart_;
    mutable std::vector<int> detailRows_;
    // Each level's keys, read again only when its own rows may have changed: a search reopens the
    // master while the previous detail rows are still open, then the detail.
    mutable std::vector<LinkKey> masterKeys_;  // by master query row
    // The detail rows by key, sorted, each key's rows in query order: as plain numbers while every key
    // is a whole number, as it nearly always is, so that sorting and looking up compare no variants.
    mutable std::vector<std::pair<std::int64_t, int>> detailNumbers_;
    mutable std::vector<std::pair<LinkKey, int>> detailKeys_;  // when some key is a text
    mutable const db::Query* masterKeysOf_ = nullptr;
    mutable const db::Query* detailKeysOf_ = nullptr;
    const db::Query* detailQuery_ = nullptr;
    int detailCount_ = -1;
};

}  // namespace platform::ui
