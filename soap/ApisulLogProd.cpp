#include "soap/ApisulLogProd.h"

#include <string>

#include "platform/soap/InvocationRegistry.h"

namespace ApisulLogProd {
namespace {

using namespace platform::soap;

PortType ismp() {
    // The namespace .NET web services use when none is configured.
    PortType portType{
        .interfaceName = "ISMP",
        .unit = "ApisulLogProd",
        .xmlNamespace = "http://tempuri.org/",
        .encoding = "utf-8",
        .soapActionPattern = "http://tempuri.org/ISMP/%operationName%",
        .style = BindingStyle::Document,
    };
    for (const char* name : {"InsereSMP", "BuscaSMP", "BuscaListaSMP", "CancelaSMP", "InserePontoSMP",
                             "FinalizaSMP", "BuscaTiposCarga", "BuscaTipoCarga", "BuscaSMPPlanoViagem",
                             "AtualizaPreSMPCarregamento", "ReprogramaSMP", "InserePreSMP"}) {
        portType.operations.push_back({.name = name,
                                       .parameters = {{.description = "token", .xmlType = "int"}},
                                       .returnPart = std::string(name) + "Result"});
    }
    return portType;
}

void registerUnit() {
    invocationRegistry().registerInterface<ISMP>(ismp());
}

// The unit's initialisation: runs as the module loads, before any of its entry points.
const struct Initialization {
    Initialization() { registerUnit(); }
} initialization;

}  // namespace
}  // namespace ApisulLogProd
