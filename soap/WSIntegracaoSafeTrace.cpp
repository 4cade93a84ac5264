#include "soap/WSIntegracaoSafeTrace.h"

#include "platform/soap/InvocationRegistry.h"

namespace WSIntegracaoSafeTrace {
namespace {

using namespace platform::soap;

void registerUnit() {
    // The namespace is a URI on the provider's host, which is not recorded.
    invocationRegistry().registerInterface<LeitorCarnesWS>({
        .interfaceName = "LeitorCarnesWS",
        .unit = "WSIntegracaoSafeTrace",
        .encoding = "UTF-8",
        .style = BindingStyle::Document,
        .operations = {{
            .name = "xml",
            .parameters = {{.description = "XML text", .xmlType = "string"},
                           {.description = "company code"},
                           {.description = "password"}},
            .returnType = "string",
        }},
    });
}

// The unit's initialisation: runs as the module loads, before any of its entry points.
const struct Initialization {
    Initialization() { registerUnit(); }
} initialization;

}  // namespace
}  // namespace WSIntegracaoSafeTrace
