#pragma once

#include <deque>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/soap/TypeKeyedTable.h"

namespace platform::soap {

// A member of a complex type, as far as it is recorded. Fields default to empty, so that a
// registration names only what is known.
struct Member {
    std::string name{};
    std::string itemType{};  // of an array-valued member: the XML type of its items, where recorded
    std::string itemName{};  // of an array-valued member: the external name of its items, where registered
};

// A class, array or enumeration as the remotable-type registry holds it.
struct XmlType {
    std::string className{};  // the class that represents it
    std::string xmlName{};
    std::string xmlNamespace{};     // empty where not recorded
    std::vector<Member> members{};  // only the recorded ones
};

// The runtime's table of XML types, keyed by the C++ type that represents each.
class RemotableTypeRegistry {
  public:
    // A repeated registration of one and the same type is ignored.
    template <class T>
    void registerType(XmlType type) {
        table_.add(typeid(T), std::move(type));
    }

    // Throws std::out_of_range where the type was never registered.
    template <class T>
    const XmlType& type() const {
        return find(typeid(T));
    }

    // In registration order.
    const std::deque<XmlType>& types() const { return table_.entries(); }

  private:
    const XmlType& find(std::type_index type) const;

    TypeKeyedTable<XmlType> table_;
};

// The process-wide registry, filled by the units' initialisation while the module loads.
RemotableTypeRegistry& remotableTypeRegistry();

}  // namespace platform::soap
