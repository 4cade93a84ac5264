#pragma once

#include <optional>
#include <string_view>

#include "platform/db/FieldKind.h"
#include "platform/values/Params.h"

namespace platform::db {

// Where the server's types, the fields' kinds and the parameters' types meet. Each row is a server
// type: a column of it reads as `kind`, and a parameter of type `param` travels as it. Where rows
// share a key, the first one holds: the first row of a parameter type is the server type it travels
// as, and the first row of a field kind gives the parameter type a field of that kind is written with.
struct ServerType {
    std::string_view name;  // as pg_type names it
    unsigned oid;           // a domain's is its base type's, which is what a result reports
    FieldKind kind;
    ParamType param;
};

// clang-format off
inline constexpr ServerType kServerTypes[] = {
    // name          oid   kind                 param
    {"numeric",     1700, FieldKind::Float,    ParamType::Float},
    {"float8",       701, FieldKind::Float,    ParamType::Float},
    {"float4",       700, FieldKind::Float,    ParamType::Float},
    {"int4",          23, FieldKind::Integer,  ParamType::Integer},
    {"int2",          21, FieldKind::SmallInt, ParamType::Integer},
    {"int8",          20, FieldKind::LargeInt, ParamType::LargeInt},
    {"varchar",     1043, FieldKind::String,   ParamType::String},
    {"bpchar",      1042, FieldKind::String,   ParamType::String},
    {"text",          25, FieldKind::String,   ParamType::String},
    {"clob",          25, FieldKind::Memo,     ParamType::Memo},  // the domain oracompat.clob over text
    {"timestamp",   1114, FieldKind::DateTime, ParamType::DateTime},
    {"timestamptz", 1184, FieldKind::DateTime, ParamType::DateTime},
    {"date",        1082, FieldKind::DateTime, ParamType::Date},
    {"bool",          16, FieldKind::Boolean,  ParamType::Boolean},
    {"bytea",         17, FieldKind::Blob,     ParamType::Blob},
};
// clang-format on

inline constexpr unsigned kTextOid = 25;

// The kind of a column of a type in the table, by the OID a result reports; nullopt for another type.
std::optional<FieldKind> fieldKindOf(unsigned oid);
// The kind of a text column declared with the type of that name: a CLOB's domain is a memo.
FieldKind textColumnKind(std::string_view typeName);
// The kind of a type outside the table, from its category (pg_type.typcategory of the base type).
FieldKind fieldKindOfCategory(char category);
// The server type a parameter travels as; 0 (the server infers it) for an unknown type.
unsigned serverTypeOf(ParamType type);
// The parameter type a field's value is written with.
ParamType paramTypeOf(FieldKind kind);

}  // namespace platform::db
