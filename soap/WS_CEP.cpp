/*
 * Describes an RPC-style SOAP service and registers it along with the structure and array types
 * that its lookups return. The constructor of initialization calls registerUnit, which files the
 * port type from isdmCep first and the two XML types after it. The link between the halves is a
 * plain string: the return type CepStructArray in isdmCep is the name registered for the array.
 */
#include "soap/WS_CEP.h"

#include "platform/soap/InvocationRegistry.h"
#include "platform/soap/RemotableTypeRegistry.h"

namespace WS_CEP {
namespace {

using namespace platform::soap;

PortType isdmCep() {
    PortType portType{
        .interfaceName = "ISDMCep",
        .unit = "WS_CEP",
        .xmlNamespace = "urn:U_SDM-ISDMCep",
        .encoding = "utf-8",
        .soapActionPattern = "urn:U_SDM-ISDMCep#%operationName%",
        .style = BindingStyle::Rpc,
    };
    // The same seven names open the ISDM port type in WS_MDE. They are entered by name alone, with
    // parameters and return type left at their defaults.
    for (const char* name : {"AS_ApplyUpdates", "AS_GetRecords", "AS_DataRequest", "AS_GetProviderNames",
                             "AS_GetParams", "AS_RowRequest", "AS_Execute"}) {
        portType.operations.push_back({.name = name});
    }
    // The lookups stand outside the loop because each has its own parameters. In both, only the
    // information text is given an explicit xmlType.
    portType.operations.push_back({
        .name = "ConsultaCep",
        .parameters = {{.description = "authentication hash"},
                       {.description = "postal code"},
                       {.description = "information text", .xmlType = "string"}},
        .returnType = "CepStructArray",
    });
    portType.operations.push_back({
        .name = "ConsultaEndereco",
        .parameters = {{.description = "authentication hash"},
                       {.description = "street"},
                       {.description = "district"},
                       {.description = "town"},
                       {.description = "state"},
                       {.description = "limit"},
                       {.description = "information text", .xmlType = "string"}},
        .returnType = "CepStructArray",
    });
    return portType;
}

void registerUnit() {
    invocationRegistry().registerInterface<ISDMCep>(isdmCep());

    RemotableTypeRegistry& types = remotableTypeRegistry();
    // The structure's namespace differs from the port type's, so it must be stated here and cannot
    // be taken over from isdmCep.
    types.registerType<CepStruct>(
        {.className = "CepStruct", .xmlName = "CepStruct", .xmlNamespace = "urn:ActionWebService"});
    // The array's namespace is not recorded.
    types.registerType<CepStructArray>({.className = "CepStructArray", .xmlName = "CepStructArray"});
}

// The unit's initialisation: runs as the module loads, before any of its entry points.
const struct Initialization {
    Initialization() { registerUnit(); }
} initialization;

}  // namespace
}  // namespace WS_CEP
