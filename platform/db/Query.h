#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Database.h"
#include "platform/db/FieldKind.h"
#include "platform/db/SqlLines.h"
#include "platform/db/UpdateSql.h"
#include "platform/values/Params.h"
#include "platform/values/Variant.h"

namespace platform::db {

class DataSource;
class Query;

enum class DataSetState { Inactive, Browse, Edit, Insert };
enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };

// One column of an open query, read and written through the query's current record.
class Field {
  public:
    Field(Query& query, std::string name, FieldKind kind, int index, int size)
        : query_(&query), name_(std::move(name)), kind_(kind), index_(index), size_(size) {}

    const std::string& fieldName() const { return name_; }
    FieldKind kind() const { return kind_; }
    int index() const { return index_; }
    int size() const { return size_; }  // characters of a string column, 0 when not fixed
    bool isBlob() const { return isBlobKind(kind_); }
    Query& query() const { return *query_; }

    Variant value() const;
    Variant oldValue() const;  // as read from the server, Null for a row not yet written
    Variant newValue() const { return value(); }
    bool isNull() const { return value().isNull(); }
    bool blobModified() const;

    std::string asString() const;
    double asFloat() const;
    std::int32_t asInteger() const;
    std::int64_t asLargeInt() const;
    bool asBoolean() const;
    DateTime asDateTime() const;
    Bytes asBytes() const;

    // Converted to the field's kind; only in edit or insert state. An empty text is Null.
    void setValue(const Variant& value);
    void clear() { setValue(Variant()); }

  private:
    template <typename T, typename Convert>
    T converted(Convert convert) const;
    // The server's text of the value when it was not changed here and is not null.
    std::optional<std::string_view> serverText() const;

    Query* query_;
    std::string name_;
    FieldKind kind_;
    int index_;
    int size_;
};

using Bookmark = std::uint64_t;

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;
};

// A statement and, once open, its rows: navigation, editing with cached updates, notifications to
// the data sources bound to it. The rows are read in full when the query opens.
class Query {
  public:
    explicit Query(std::string databaseAlias = "Data_Base");
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    const std::string& databaseName() const { return databaseName_; }
    void setDatabaseName(std::string alias);
    Database& database() const { return Database::byAlias(databaseName_); }

    // Changing the text closes the query; the parameters are rebuilt from it, keeping the values
    // of names that remain.
    SqlLines& sql() { return sql_; }
    const SqlLines& sql() const { return sql_; }
    ParamList& params() { return params_; }
    Param& paramByName(std::string_view name) { return params_.byName(name); }

    void open();
    void close();
    void execSql();
    bool active() const { return state_ != DataSetState::Inactive; }
    DataSetState state() const { return state_; }
    int rowsAffected() const { return rowsAffected_; }

    int fieldCount() const { return static_cast<int>(fields_.size()); }
    Field& field(int index) const { return *fields_.at(index); }
    Field* findField(std::string_view name) const;
    Field& fieldByName(std::string_view name) const;  // raises when there is no such field

    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool isEmpty() const { return recordCount() == 0; }
    int recordCount() const { return rowsBuilt_ ? static_cast<int>(visible_.size()) : resultRows_; }
    int recNo() const { return cursor_ + 1; }  // 1-based; 0 when empty
    // The value of a column in any row (0-based, in navigation order) without moving to it; the row
    // being edited shows its edit buffer. For grids, which draw every row.
    Variant rowValue(int row, int column) const;
    // The server's text of a value in any row, read in place, while the row is unchanged here and the
    // value is not null; otherwise nothing, and rowValue gives the value. For keys and texts that a
    // window compares in every row.
    std::optional<std::string_view> rowText(int row, int column) const;
    // No row was changed, inserted or deleted here since the opening: the rows are the result as read.
    bool rowsAsRead() const { return !rowsBuilt_; }
    void setRecNo(int recNo);
    // keyFields: names separated by ';', one value each.
    bool locate(std::string_view keyFields, const std::vector<Variant>& values, LocateOptions options = {});
    Bookmark bookmark() const;
    bool bookmarkValid(Bookmark bookmark) const;
    void gotoBookmark(Bookmark bookmark);

    void edit();  // on an empty query: insert
    void insert();
    void append();
    void post();
    void cancel();
    void deleteRecord();

    bool cachedUpdates() const { return cachedUpdates_; }
    void setCachedUpdates(bool on);
    UpdateSql* updateObject() const { return updateObject_; }
    void setUpdateObject(UpdateSql* updateObject) { updateObject_ = updateObject; }
    void applyUpdates();          // writes the cache; the cache stays until commitUpdates
    void commitUpdates();         // the written cache becomes the rows as read
    void cancelUpdates();         // back to the rows as read
    bool updatesPending() const;  // posted changes not yet committed; an unposted edit is not one
    UpdateStatus updateStatus() const;

    void disableControls() { ++disabledControls_; }
    void enableControls();
    bool controlsDisabled() const { return disabledControls_ > 0; }

    using Event = std::function<void(Query&)>;
    Event beforeOpen, afterOpen, onNewRecord, beforePost, afterPost, beforeDelete, afterDelete, afterScroll;

  private:
    friend class Field;
    friend class DataSource;

    struct Row {
        Bookmark id = 0;
        int source = -1;               // row of the result, -1 for a row inserted here
        std::vector<Variant> base;     // values as read when they no longer come from the result
        std::vector<Variant> current;  // cached new values; empty while unchanged
        UpdateStatus status = UpdateStatus::Unmodified;
    };

    void sqlChanged();
    void checkActive() const;
    void checkBrowseMode();
    void requireEditable() const;
    Row& currentRow();
    const Row& currentRow() const;
    // Where a value lives: stored in the cache or the edit buffer, or still the server's text of row
    // `source`; reading the text directly spares a copy per field on long results.
    struct Cell {
        const Variant* stored = nullptr;
        int source = -1;
    };
    Cell cellAt(int row, int column) const;
    Cell currentCell(int column) const { return cellAt(cursor_, column); }
    bool resultNull(int source, int column) const;
    std::string_view resultText(int source, int column) const;
    Variant resultValue(int source, int column) const;
    Variant storedValue(const Row& row, int column) const;
    Variant originalValue(const Row& row, int column) const;
    void setCurrentValue(Field& field, Variant value);
    // Until the first change the rows are the result's, in its order, and no row list exists: opening
    // costs nothing per row. The first change builds the list.
    void buildRows();
    void rebuildVisible();
    void moveTo(int visibleIndex);
    void startInsert(bool atEnd);
    void applyRow(const Row& row, UpdateKind kind);
    void fire(const Event& event);
    void setState(DataSetState state);
    void notifyData(const Field* field);
    void notifyState();

    std::string databaseName_;
    Database* openedOn_ = nullptr;
    SqlLines sql_;
    ParamList params_;
    DataSetState state_ = DataSetState::Inactive;
    PgResult result_;
    std::vector<std::unique_ptr<Field>> fields_;
    bool rowsBuilt_ = false;
    int resultRows_ = 0;    // rows of the result, while the row list is not built
    Bookmark firstId_ = 0;  // bookmark of the result's first row
    std::vector<Row> rows_;
    std::vector<size_t> visible_;  // indexes into rows_ of the rows not deleted, in order
    int cursor_ = -1;              // index into visible_, or into the result while no list is built
    bool bof_ = true, eof_ = true;
    Bookmark nextId_ = 1;
    std::vector<Variant> buffer_;  // the record being edited or inserted
    std::vector<bool> blobModified_;
    int rowsAffected_ = 0;
    bool cachedUpdates_ = false;
    UpdateSql* updateObject_ = nullptr;
    int disabledControls_ = 0;
    std::vector<DataSource*> sources_;
};

}  // namespace platform::db
