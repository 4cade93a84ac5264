/*
 * Gives parameters their values and keeps a statement's list of them. setValue sends each kind of
 * Variant to the setter of the same kind, which fixes the parameter's type; the list looks names
 * up without regard to case and carries values over when the statement changes.
 */
#include "platform/values/Params.h"

#include <algorithm>

#include "platform/text/Text.h"
#include "platform/values/Errors.h"

namespace platform::db {

void Param::setValue(const Variant& v) {
    switch (v.type()) {
        case Variant::Type::Null:
            // Passing the current type keeps it for the null; the default argument would reset it
            // to Unknown.
            setNull(type_);
            break;
        case Variant::Type::Boolean:
            setBoolean(v.toBool());
            break;
        case Variant::Type::Integer:
            setInteger(v.toInt());
            break;
        case Variant::Type::LargeInt:
            setLargeInt(v.toInt64());
            break;
        case Variant::Type::Float:
            setFloat(v.toDouble());
            break;
        case Variant::Type::String:
            setString(v.toString());
            break;
        case Variant::Type::DateTime:
            setDateTime(v.toDateTime());
            break;
        case Variant::Type::Bytes:
            setBlob(v.toBytes());
            break;
    }
}

Param* ParamList::find(std::string_view name) {
    auto it = std::ranges::find_if(params_, [&](const Param& p) { return equalsIgnoreCase(p.name(), name); });
    // The pointer leads into the vector, so it must not be kept across rebuild().
    return it == params_.end() ? nullptr : &*it;
}

const Param* ParamList::find(std::string_view name) const {
    return const_cast<ParamList*>(this)->find(name);
}

Param& ParamList::byName(std::string_view name) {
    if (Param* p = find(name))
        return *p;
    throw DatabaseError("Parameter '" + std::string(name) + "' not found");
}

void ParamList::rebuild(const std::vector<std::string>& names) {
    std::vector<Param> rebuilt;
    rebuilt.reserve(names.size());
    for (const std::string& name : names) {
        const Param* old = find(name);
        // Copied, not moved, because two new names that differ only in case match the same old
        // parameter. The copy keeps its old spelling.
        rebuilt.push_back(old ? *old : Param(name));
    }
    // Replaced only now, as find() searches the old list during the loop.
    params_ = std::move(rebuilt);
}

}  // namespace platform::db
