#include "platform/soap/InvocationRegistry.h"

#include <stdexcept>

namespace platform::soap {

const PortType& InvocationRegistry::find(std::type_index type) const {
    if (const PortType* portType = table_.find(type)) {
        return *portType;
    }
    throw std::out_of_range("no port type is registered for interface " + typeName(type));
}

InvocationRegistry& invocationRegistry() {
    // Built on first use, so that units may register from their static initialisers in any order.
    static InvocationRegistry registry;
    return registry;
}

}  // namespace platform::soap
