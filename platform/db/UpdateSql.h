#pragma once

#include "platform/db/SqlLines.h"

namespace platform::db {

enum class UpdateKind { Modify, Insert, Delete };

// The statements that write a cached row back: ":FIELD" is the row's new value of FIELD and
// ":OLD_FIELD" the value it had when it was read. A statement of comments only writes nothing.
class UpdateSql {
  public:
    SqlLines& modifySql() { return modify_; }
    SqlLines& insertSql() { return insert_; }
    SqlLines& deleteSql() { return delete_; }
    const SqlLines& sql(UpdateKind kind) const {
        return kind == UpdateKind::Modify ? modify_ : kind == UpdateKind::Insert ? insert_ : delete_;
    }

  private:
    SqlLines modify_, insert_, delete_;
};

}  // namespace platform::db
