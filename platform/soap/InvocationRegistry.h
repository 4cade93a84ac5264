#pragma once

#include <deque>
#include <typeindex>
#include <typeinfo>
#include <utility>

#include "platform/soap/PortType.h"
#include "platform/soap/TypeKeyedTable.h"

namespace platform::soap {

// The runtime's table of port types, keyed by the C++ type that stands for each interface.
class InvocationRegistry {
  public:
    // A repeated registration of one and the same interface type is ignored.
    template <class Interface>
    void registerInterface(PortType portType) {
        table_.add(typeid(Interface), std::move(portType));
    }

    // Throws std::out_of_range where the interface type was never registered.
    template <class Interface>
    const PortType& portType() const {
        return find(typeid(Interface));
    }

    // In registration order.
    const std::deque<PortType>& portTypes() const { return table_.entries(); }

  private:
    const PortType& find(std::type_index type) const;

    TypeKeyedTable<PortType> table_;
};

// The process-wide registry, filled by the units' initialisation while the module loads.
InvocationRegistry& invocationRegistry();

}  // namespace platform::soap
