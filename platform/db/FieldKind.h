#pragma once

namespace platform::db {

// Field kinds as the module sees them: NUMBER is a float, VARCHAR2 a string, DATE a date-time,
// CLOB a memo and BLOB a blob; integer kinds only where a column is declared so.
enum class FieldKind { String, Memo, Float, Integer, SmallInt, LargeInt, Boolean, DateTime, Blob };

inline bool isBlobKind(FieldKind kind) {
    return kind == FieldKind::Memo || kind == FieldKind::Blob;
}

const char* fieldKindName(FieldKind kind);

}  // namespace platform::db
