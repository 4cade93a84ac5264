/*
 * Describes an RPC-style SOAP service and registers it while the module loads. The constructor of
 * initialization calls registerUnit, which takes the finished port type from atmWebSvr and files
 * it under the tag type ATMWebSvrPortType.
 */
#include "soap/U_AverbacaoSeguroATM.h"

#include "platform/soap/InvocationRegistry.h"

namespace U_AverbacaoSeguroATM {
namespace {

using namespace platform::soap;

PortType atmWebSvr() {
    // The encoding is ISO-8859-1, which has no codes for characters outside Latin-1.
    PortType portType{
        .interfaceName = "ATMWebSvrPortType",
        .unit = "U_AverbacaoSeguroATM",
        .xmlNamespace = "urn:ATMWebSvr",
        .encoding = "ISO-8859-1",
        .soapActionPattern = "urn:ATMWebSvr#%operationName%",
        .style = BindingStyle::Rpc,
    };
    for (const char* name :
         {"averbaCTe", "averbaCTe20", "averbaNFe", "averbaNFe20", "averbaATM", "listaErros", "AddBackMail"}) {
        // Every name in the list gets these same three parameters and a string result, so an
        // operation with another signature needs its own push_back after the loop.
        portType.operations.push_back({
            .name = name,
            .parameters = {{.description = "user"},
                           {.description = "password"},
                           {.description = "account code"}},
            .returnType = "string",
        });
    }
    return portType;
}

void registerUnit() {
    invocationRegistry().registerInterface<ATMWebSvrPortType>(atmWebSvr());
}

// The unit's initialisation: runs as the module loads, before any of its entry points.
const struct Initialization {
    Initialization() { registerUnit(); }
} initialization;

}  // namespace
}  // namespace U_AverbacaoSeguroATM
