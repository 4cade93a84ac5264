/*
 * Describes an RPC-style SOAP service and registers it with the XML types for its list of
 * invoices. The constructor of initialization calls registerUnit, which files the port type built
 * by isdm and then NFeStruct and NFeStructArray. The compiler does not check the string that ties
 * the two together: the return type of ConsultaNotasDestinadas has to match the name registered
 * for the array.
 */
#include "soap/WS_MDE.h"

#include "platform/soap/InvocationRegistry.h"
#include "platform/soap/RemotableTypeRegistry.h"

namespace WS_MDE {
namespace {

using namespace platform::soap;

PortType isdm() {
    PortType portType{
        .interfaceName = "ISDM",
        .unit = "WS_MDE",
        .xmlNamespace = "urn:U_SDM-ISDM",
        .encoding = "utf-8",
        .soapActionPattern = "urn:U_SDM-ISDM#%operationName%",
        .style = BindingStyle::Rpc,
    };
    // These seven operations carry only a name; the two added after the loop also have parameters
    // and a return type, which is why they are written out singly.
    for (const char* name : {"AS_ApplyUpdates", "AS_GetRecords", "AS_DataRequest", "AS_GetProviderNames",
                             "AS_GetParams", "AS_RowRequest", "AS_Execute"}) {
        portType.operations.push_back({.name = name});
    }
    portType.operations.push_back({
        .name = "XmlArmazenado",
        .parameters = {{.description = "group"}, {.description = "key"}},
        .returnType = "byte",
    });
    portType.operations.push_back({
        .name = "ConsultaNotasDestinadas",
        .parameters = {{.description = "group"},
                       {.description = "company tax number"},
                       {.description = "start date"},
                       {.description = "end date"},
                       {.description = "limit"},
                       {.description = "extra condition"}},
        .returnType = "NFeStructArray",
    });
    return portType;
}

void registerUnit() {
    invocationRegistry().registerInterface<ISDM>(isdm());

    RemotableTypeRegistry& types = remotableTypeRegistry();
    // The namespace is urn:U_SDM, without the -ISDM ending that the port type's namespace has. The
    // two are separate values and should not be merged.
    types.registerType<NFeStruct>(
        {.className = "NFeStruct", .xmlName = "NFeStruct", .xmlNamespace = "urn:U_SDM"});
    // The array's namespace is not recorded.
    types.registerType<NFeStructArray>({.className = "NFeStructArray", .xmlName = "NFeStructArray"});
}

// The unit's initialisation: runs as the module loads, before any of its entry points.
const struct Initialization {
    Initialization() { registerUnit(); }
} initialization;

}  // namespace
}  // namespace WS_MDE
