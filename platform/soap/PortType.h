#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::soap {

// RPC/encoded is the runtime's default; document/literal only where a port type is registered so.
enum class BindingStyle { Rpc, Document };

// Every field of these records has a default, so that a registration names only what is known.

// What is known of one parameter: the value it carries, in words (wire names are not recorded),
// and its XML type.
struct Parameter {
    std::string description{};
    std::string xmlType{};  // empty where not recorded
};

struct Operation {
    std::string name{};
    std::vector<Parameter> parameters{};  // may hold only the leading ones where the rest are not recorded
    std::string returnType{};             // XML type; empty where not recorded
    std::string returnPart{};             // name of the response part; empty where none is registered
};

// One port type of an outside service as the invocation registry holds it.
struct PortType {
    std::string interfaceName{};
    std::string unit{};          // the unit that declares and registers it
    std::string xmlNamespace{};  // empty where not recorded
    std::optional<std::string> encoding{};
    std::optional<std::string> soapActionPattern{};  // "%operationName%" stands for the operation's name
    BindingStyle style = BindingStyle::Rpc;
    std::vector<Operation> operations{};

    // Throws std::out_of_range for an operation the port type does not carry.
    const Operation& operation(std::string_view name) const;

    // The SOAPAction of an operation, resolved from the pattern; none where the port type has no
    // pattern. Throws std::out_of_range for an operation the port type does not carry.
    std::optional<std::string> soapAction(std::string_view operationName) const;
};

}  // namespace platform::soap
