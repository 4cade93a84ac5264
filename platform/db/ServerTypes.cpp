/*
 * Answers lookups between server OIDs, field kinds and parameter types by scanning kServerTypes
 * from the top, so row order decides the answer. For a field's value, paramTypeOf and then
 * serverTypeOf lead to the OID: DateTime gives ParamType::DateTime, which gives 1114.
 */
#include "platform/db/ServerTypes.h"

#include <algorithm>

namespace platform::db {
namespace {

template <typename Predicate>
const ServerType* firstRow(Predicate matches) {
    const auto row = std::ranges::find_if(kServerTypes, matches);
    return row == std::ranges::end(kServerTypes) ? nullptr : &*row;
}

// The kinds are listed by hand, so a new FieldKind must be added here too, or the assertion below
// cannot notice that its row is missing.
constexpr bool everyFieldKindHasARow() {
    for (FieldKind kind :
         {FieldKind::String, FieldKind::Memo, FieldKind::Float, FieldKind::Integer, FieldKind::SmallInt,
          FieldKind::LargeInt, FieldKind::Boolean, FieldKind::DateTime, FieldKind::Blob}) {
        if (std::ranges::none_of(kServerTypes, [&](const ServerType& t) { return t.kind == kind; }))
            return false;
    }
    return true;
}
// paramTypeOf reads the first row of a kind without a check.
static_assert(everyFieldKindHasARow(), "every field kind needs a row in kServerTypes");

}  // namespace

std::optional<FieldKind> fieldKindOf(unsigned oid) {
    const ServerType* row = firstRow([&](const ServerType& t) { return t.oid == oid; });
    return row ? std::optional(row->kind) : std::nullopt;
}

// Text and clob share OID 25 and fieldKindOf(25) stops at text, so the name must tell them apart:
// "clob" gives Memo, while "varchar" fails the OID test and gets String.
FieldKind textColumnKind(std::string_view typeName) {
    const ServerType* row =
        firstRow([&](const ServerType& t) { return t.oid == kTextOid && t.name == typeName; });
    return row ? row->kind : FieldKind::String;
}

FieldKind fieldKindOfCategory(char category) {
    switch (category) {
        case 'N':
            return FieldKind::Float;
        case 'D':
            return FieldKind::DateTime;
        case 'B':
            return FieldKind::Boolean;
        default:
            return FieldKind::String;
    }
}

unsigned serverTypeOf(ParamType type) {
    const ServerType* row = firstRow([&](const ServerType& t) { return t.param == type; });
    return row ? row->oid : 0;
}

ParamType paramTypeOf(FieldKind kind) {
    return firstRow([&](const ServerType& t) { return t.kind == kind; })->param;
}

}  // namespace platform::db
