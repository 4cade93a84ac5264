#include "platform/db/Transaction.h"

#include "platform/db/Database.h"

namespace platform::db {

Transaction::Transaction(Database& database) : database_(database) {
    if (!database_.inTransaction())
        database_.startTransaction();
}

Transaction::~Transaction() {
    if (finished_)
        return;
    try {
        rollback();
    } catch (...) {
        // A destructor must not throw while unwinding; the server rolls back what is left when the
        // connection ends.
    }
}

void Transaction::commit() {
    finished_ = true;
    if (database_.inTransaction())
        database_.commit();
}

void Transaction::rollback() {
    finished_ = true;
    if (database_.inTransaction())
        database_.rollback();
}

}  // namespace platform::db
