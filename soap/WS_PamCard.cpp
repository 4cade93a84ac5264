#include "soap/WS_PamCard.h"

#include "platform/soap/InvocationRegistry.h"
#include "platform/soap/RemotableTypeRegistry.h"

namespace WS_PamCard {
namespace {

using namespace platform::soap;

// The service's namespace is a URI on the provider's host, which is not recorded; so are the
// namespaces of its types.
void registerUnit() {
    invocationRegistry().registerInterface<WSTransacional>({
        .interfaceName = "WSTransacional",
        .unit = "WS_PamCard",
        .style = BindingStyle::Document,
        .operations = {{
            .name = "execute",
            .parameters = {{.description = "request", .xmlType = "requestTO"}},
            .returnType = "responseTO",
            .returnPart = "return",
        }},
    });

    RemotableTypeRegistry& types = remotableTypeRegistry();
    types.registerType<requestTO>({
        .className = "requestTO",
        .xmlName = "requestTO",
        .members = {{.name = "fields", .itemType = "fieldTO"}},
    });
    types.registerType<fieldTO>({.className = "fieldTO", .xmlName = "fieldTO"});
    types.registerType<responseTO>({.className = "responseTO", .xmlName = "responseTO"});
}

// The unit's initialisation: runs as the module loads, before any of its entry points.
const struct Initialization {
    Initialization() { registerUnit(); }
} initialization;

}  // namespace
}  // namespace WS_PamCard
