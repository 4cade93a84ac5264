#include "soap/WSMDFe.h"

#include <string>

#include "platform/soap/InvocationRegistry.h"

namespace WSMDFe {
namespace {

using namespace platform::soap;

PortType imdfe() {
    // The namespace .NET web services use when none is configured.
    PortType portType{
        .interfaceName = "IMDFe",
        .unit = "WSMDFe",
        .xmlNamespace = "http://tempuri.org/",
        .encoding = "utf-8",
        .soapActionPattern = "http://tempuri.org/IMDFe/%operationName%",
        .style = BindingStyle::Document,
    };
    for (const char* name :
         {"BuscarMDFes", "BuscarMDFesPorCarga", "BuscarMDFesPorPeriodo", "BuscarMDFePorProtocolo",
          "SolicitarEncerramentoMDFePorChaveCTe", "EnviarArquivoXMLMDFe", "ConsultaStatusMDFePorChaveCTe",
          "SolicitarEmissaoMDFe", "BuscarMDFesPorMDFeManual", "EnviarMDFeAquaviario",
          "AtualizarSituacaoMDFeAquaviario"}) {
        portType.operations.push_back({.name = name, .returnPart = std::string(name) + "Result"});
    }
    return portType;
}

void registerUnit() {
    invocationRegistry().registerInterface<IMDFe>(imdfe());
}

// The unit's initialisation: runs as the module loads, before any of its entry points.
const struct Initialization {
    Initialization() { registerUnit(); }
} initialization;

}  // namespace
}  // namespace WSMDFe
