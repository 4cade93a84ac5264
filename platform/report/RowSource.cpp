/*
 * Answers a report's requests for rows from the records a query holds, turning a closed query into
 * zero rows and an unknown field into -1.
 */
#include "platform/report/RowSource.h"

#include "platform/db/Query.h"

namespace platform::report {

int QueryRows::rowCount() const {
    return query_.active() ? query_.recordCount() : 0;
}

int QueryRows::fieldIndex(std::string_view name) const {
    const db::Field* field = query_.findField(name);
    return field ? field->index() : -1;
}

db::Variant QueryRows::value(int row, int field) const {
    return query_.rowValue(row, field);
}

}  // namespace platform::report
