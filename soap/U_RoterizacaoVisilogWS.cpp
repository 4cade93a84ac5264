#include "soap/U_RoterizacaoVisilogWS.h"

#include "platform/soap/InvocationRegistry.h"

namespace U_RoterizacaoVisilogWS {
namespace {

using namespace platform::soap;

PortType visiLogRotas() {
    // The namespace .NET web services use when none is configured.
    PortType portType{
        .interfaceName = "VisiLog_Rotas_PRO_WSSoap",
        .unit = "U_RoterizacaoVisilogWS",
        .xmlNamespace = "http://tempuri.org/",
        .encoding = "utf-8",
        .soapActionPattern = "http://tempuri.org/%operationName%",
        .style = BindingStyle::Document,
    };
    for (const char* name : {"getRotas", "deletePedidosLote", "getRotasPer"}) {
        portType.operations.push_back({
            .name = name,
            .parameters = {{.description = "authorization", .xmlType = "string"}},
            .returnType = "string",
        });
    }
    return portType;
}

void registerUnit() {
    invocationRegistry().registerInterface<VisiLog_Rotas_PRO_WSSoap>(visiLogRotas());
}

// The unit's initialisation: runs as the module loads, before any of its entry points.
const struct Initialization {
    Initialization() { registerUnit(); }
} initialization;

}  // namespace
}  // namespace U_RoterizacaoVisilogWS
