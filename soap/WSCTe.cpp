/*
 * Records the ICTe port type, a document-style SOAP service with a long list of operations, in the
 * interface registry. The constructor of initialization calls registerUnit, registerUnit calls
 * icte, and the port type that icte returns goes straight into registerInterface. The unit keeps
 * no state of its own beyond the initialization object. Adding an operation to the service means
 * adding its name to the list in icte.
 */
#include "soap/WSCTe.h"

#include <string>

#include "platform/soap/InvocationRegistry.h"

namespace WSCTe {
namespace {

using namespace platform::soap;

PortType icte() {
    // The namespace .NET web services use when none is configured.
    PortType portType{
        .interfaceName = "ICTe",
        .unit = "WSCTe",
        .xmlNamespace = "http://tempuri.org/",
        .encoding = "utf-8",
        .soapActionPattern = "http://tempuri.org/ICTe/%operationName%",
        .style = BindingStyle::Document,
    };
    // The commas matter: two neighbouring literals without one are joined by the compiler, so
    // GerarCCe and EnviarCCe would silently become the single operation GerarCCeEnviarCCe. Names
    // that differ by a few letters, such as IntegrarDadosCTesAnteriores and
    // IntegrarDadosCTeAnteriores, are separate operations and must both stay.
    for (const char* name : {"BuscarAverbacaoCTes",
                             "BuscarCTes",
                             "BuscarCTesTk",
                             "BuscarCTesPorCarga",
                             "BuscarCTesPorOcorrencia",
                             "BuscarCTesPorBoleto",
                             "BuscarCTesPorPeriodo",
                             "BuscarCTesPorPeriodoTk",
                             "BuscarCTesComplementaresAguardandoIntegracao",
                             "ConfirmarIntegracaoCTeComplementar",
                             "GerarCCe",
                             "EnviarCCe",
                             "ConfirmarRecebimentoCancelamentoCTeComplementar",
                             "BuscarCTePorProtocolo",
                             "InformarPrevisaoPagamentoCTe",
                             "ConfirmarPagamentoCTe",
                             "BuscarProtocoloCTesCanceladosAguardandoConfirmacaoConsulta",
                             "BuscarTitulosPorPeriodo",
                             "BuscarCTeCanceladoPorProtocolo",
                             "ConfirmarConsultaCTeCancelado",
                             "BuscarOutrosDocsPorPeriodo",
                             "BuscarFaturaCTes",
                             "QuitarTituloCTe",
                             "BuscarFaturasCTePorProtocolo",
                             "BuscarNotaFiscal",
                             "BuscarCTesFaturadosPendenteDeIntegracao",
                             "ConfirmarIntegracaoCTeFaturado",
                             "VerificarSituacaoCTe",
                             "EnviarArquivoXMLCTe",
                             "AnularCTe",
                             "IntegrarDadosCTesAnteriores",
                             "IntegrarCTesAnteriores",
                             "ReemitirCTesRejeitados",
                             "RetornarIntegracaoPagamento",
                             "BuscarCTePorChave",
                             "EnviarCTeAnterior",
                             "EnviarDadosAverbacao",
                             "BuscarDadosAverbacao",
                             "SalvarDadosDoMercante",
                             "IntegrarDadosCTeAnteriores",
                             "RealizarAnulacaoGerencial",
                             "EnviarCTe"}) {
        // Only the name and the return part are set; parameters and return type keep their
        // defaults. AnularCTe, for example, gets the return part AnularCTeResult.
        portType.operations.push_back({.name = name, .returnPart = std::string(name) + "Result"});
    }
    return portType;
}

void registerUnit() {
    invocationRegistry().registerInterface<ICTe>(icte());
}

// The unit's initialisation: runs as the module loads, before any of its entry points.
const struct Initialization {
    // This runs during namespace-scope initialisation, where no caller can catch anything: an
    // exception that leaves registerUnit ends the program through std::terminate.
    Initialization() { registerUnit(); }
} initialization;

}  // namespace
}  // namespace WSCTe
