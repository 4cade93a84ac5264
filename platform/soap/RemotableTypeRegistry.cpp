#include "platform/soap/RemotableTypeRegistry.h"

#include <stdexcept>

namespace platform::soap {

const XmlType& RemotableTypeRegistry::find(std::type_index type) const {
    if (const XmlType* xmlType = table_.find(type)) {
        return *xmlType;
    }
    throw std::out_of_range("no XML type is registered for class " + typeName(type));
}

RemotableTypeRegistry& remotableTypeRegistry() {
    // Built on first use, so that units may register from their static initialisers in any order.
    static RemotableTypeRegistry registry;
    return registry;
}

}  // namespace platform::soap
