/*
 * Finds a port type's operation by its exact name and derives its SOAPAction by putting that name
 * into the pattern.
 */
#include "platform/soap/PortType.h"

#include <algorithm>
#include <stdexcept>

namespace platform::soap {

const Operation& PortType::operation(std::string_view name) const {
    const auto found = std::ranges::find(operations, name, &Operation::name);
    if (found == operations.end()) {
        throw std::out_of_range("port type " + interfaceName + " of unit " + unit + " has no operation " +
                                std::string(name));
    }
    return *found;
}

std::optional<std::string> PortType::soapAction(std::string_view operationName) const {
    // Looked up before the pattern is tested, so an unknown operation throws even where there is
    // no pattern.
    const std::string& name = operation(operationName).name;
    if (!soapActionPattern) {
        return std::nullopt;
    }
    constexpr std::string_view kPlaceholder = "%operationName%";
    std::string action = *soapActionPattern;
    // The search resumes behind the inserted name, so inserted text is never expanded again and
    // the loop ends.
    for (auto at = action.find(kPlaceholder); at != std::string::npos;
         at = action.find(kPlaceholder, at + name.size())) {
        action.replace(at, kPlaceholder.size(), name);
    }
    return action;
}

}  // namespace platform::soap
