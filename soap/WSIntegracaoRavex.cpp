/*
 * Describes one service three times, once for each way of calling it, and registers the results
 * together with one XML type. The constructor of initialization calls registerUnit, which gets the
 * SOAP port type from soap and the GET and POST ones from two calls of httpBinding. All of them,
 * and the XML type, take their namespace from serviceUri, so it is the single place to change it.
 * serviceUri must stay defined above initialization: objects in one source file are initialised in
 * order of definition, and registerUnit reads the string while the module loads.
 */
#include "soap/WSIntegracaoRavex.h"

#include <string>

#include "platform/soap/InvocationRegistry.h"
#include "platform/soap/RemotableTypeRegistry.h"

namespace WSIntegracaoRavex {
namespace {

using namespace platform::soap;

// The service's URI on the provider's host; the host is not recorded, only the path.
const std::string serviceUri = "/sivirafull/Service.asmx";

PortType soap() {
    PortType portType{
        .interfaceName = "SiviraFullWebServiceSoap",
        .unit = "WSIntegracaoRavex",
        .xmlNamespace = serviceUri,
        .encoding = "utf-8",
        .soapActionPattern = serviceUri + "/%operationName%",
        .style = BindingStyle::Document,
    };
    // This is the full list of operations. The shorter one in httpBinding is a subset of it, so a
    // name changed here may have to change there too.
    for (const char* name : {"sgrImportarProgramacao",
                             "sgrAdicionarProgramacao",
                             "sgrCancelaProgramacao",
                             "sgrEditarProgramacao",
                             "sgrRetornaReservasCliente",
                             "Autenticar",
                             "ImportarViagem",
                             "ImportarVendedor",
                             "ImportarGerente",
                             "ImportarSupervisor",
                             "ImportarPromotor",
                             "ImportarMotorista",
                             "GravarLog",
                             "ImportarCliente",
                             "ImportarTransportadora",
                             "ImportarProduto",
                             "RetornarViagemDevolucao",
                             "CancelarViagem",
                             "ConsultaIndicadores",
                             "ImportarRoteiroViagem",
                             "RetornarAnomalias",
                             "RetornarNFsEntregues",
                             "RetornarStatusVeiculo",
                             "ConsultarPlacaDisponivel",
                             "ImportarViagemFaturada",
                             "ImportarViagemPlanejada",
                             "CancelarViagemPlanejada"}) {
        // Every operation is described with the login and password alone, and no return part or
        // return type is given. Unlike in httpBinding, the xmlType is left at its default.
        portType.operations.push_back(
            {.name = name, .parameters = {{.description = "login"}, {.description = "password"}}});
    }
    return portType;
}

// The GET and POST bindings carry only the operations that take simple values, all as text.
PortType httpBinding(const char* interfaceName) {
    // No soapActionPattern is set, because the SOAPAction header belongs to SOAP calls and plain
    // GET and POST requests carry none.
    PortType portType{
        .interfaceName = interfaceName,
        .unit = "WSIntegracaoRavex",
        .xmlNamespace = serviceUri,
        .encoding = "utf-8",
        .style = BindingStyle::Rpc,
    };
    for (const char* name :
         {"sgrCancelaProgramacao", "sgrRetornaReservasCliente", "Autenticar", "GravarLog",
          "RetornarViagemDevolucao", "CancelarViagem", "RetornarAnomalias", "RetornarNFsEntregues",
          "RetornarStatusVeiculo", "ConsultarPlacaDisponivel", "CancelarViagemPlanejada"}) {
        portType.operations.push_back({
            .name = name,
            .parameters = {{.description = "login", .xmlType = "string"},
                           {.description = "password", .xmlType = "string"}},
        });
    }
    return portType;
}

void registerUnit() {
    InvocationRegistry& interfaces = invocationRegistry();
    interfaces.registerInterface<SiviraFullWebServiceSoap>(soap());
    // The GET and POST port types differ only in interface name. Each still needs its own tag
    // type, as the tag keys the entry.
    interfaces.registerInterface<SiviraFullWebServiceHttpGet>(httpBinding("SiviraFullWebServiceHttpGet"));
    interfaces.registerInterface<SiviraFullWebServiceHttpPost>(httpBinding("SiviraFullWebServiceHttpPost"));

    // The member destinatarios is described with an item name of its own, so its items are called
    // DestinatarioProgramacao and not destinatarios.
    remotableTypeRegistry().registerType<programacao>({
        .className = "programacao",
        .xmlName = "programacao",
        .xmlNamespace = serviceUri,
        .members = {{.name = "destinatarios", .itemName = "DestinatarioProgramacao"}},
    });
}

// The unit's initialisation: runs as the module loads, before any of its entry points.
const struct Initialization {
    Initialization() { registerUnit(); }
} initialization;

}  // namespace
}  // namespace WSIntegracaoRavex
