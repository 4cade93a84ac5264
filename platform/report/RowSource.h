#pragma once

#include <string_view>

#include "platform/values/Variant.h"

namespace platform::db {
class Query;
}

namespace platform::report {

// The rows a report prints: a field is looked up by name, its values read by row and index.
class RowSource {
  public:
    virtual ~RowSource() = default;
    virtual int rowCount() const = 0;
    // -1 when there is no such field.
    virtual int fieldIndex(std::string_view name) const = 0;
    virtual db::Variant value(int row, int field) const = 0;
};

// The rows of a query as it read them, without moving its cursor; none while it is closed.
class QueryRows : public RowSource {
  public:
    explicit QueryRows(const db::Query& query) : query_(query) {}
    int rowCount() const override;
    int fieldIndex(std::string_view name) const override;
    db::Variant value(int row, int field) const override;

  private:
    const db::Query& query_;
};

}  // namespace platform::report
