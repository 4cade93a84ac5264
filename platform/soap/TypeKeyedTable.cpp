/*
 * Turns a type's runtime name into readable C++ with the ABI's demangler, falling back to the raw
 * name when that fails.
 */
#include "platform/soap/TypeKeyedTable.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace platform::soap {

std::string typeName(std::type_index type) {
    int status = 0;
    // The demangler allocates its result with malloc, hence free as the deleter.
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return status == 0 ? std::string(demangled.get()) : std::string(type.name());
}

}  // namespace platform::soap
