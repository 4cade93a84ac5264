/*
 * Records the INFe port type, a document-style SOAP service, in the interface registry. The
 * constructor of initialization calls registerUnit, which passes the value returned by infe on to
 * registerInterface under the tag type INFe. The code holds descriptions only: no request is made
 * and no connection is opened here.
 */
#include "soap/WSNFe.h"

#include <string>

#include "platform/soap/InvocationRegistry.h"

namespace WSNFe {
namespace {

using namespace platform::soap;

// The interface name stands in the action pattern as well as in interfaceName, so the two must
// change together. That segment also keeps equal operation names apart:
// SolicitarCancelamentoDoPedido exists in ICargas too, but its action here ends in
// INFe/SolicitarCancelamentoDoPedido.
PortType infe() {
    // The namespace .NET web services use when none is configured.
    PortType portType{
        .interfaceName = "INFe",
        .unit = "WSNFe",
        .xmlNamespace = "http://tempuri.org/",
        .encoding = "utf-8",
        .soapActionPattern = "http://tempuri.org/INFe/%operationName%",
        .style = BindingStyle::Document,
    };
    // ExcluirNotaFiscal, ExcluirNotaFiscalPorChave and RemoverNotaFiscal are three distinct
    // operations, not spellings of one. Keep the comma after each literal, since adjacent literals
    // merge into one name without an error.
    for (const char* name : {"BuscarNotasFiscaisVinculadas",
                             "EnviarStreamImagemCanhoto",
                             "EnviarImagemCanhotoLeituraOCR",
                             "EnviarImagemCanhoto",
                             "BuscarCargasAguardandoNotasFiscais",
                             "ConfirmarRecebimentoCargaAguardandoNotasFiscais",
                             "EnviarArquivoXMLNFe",
                             "IntegrarNotasFiscais",
                             "IntegrarNotasFiscaisComAverbacaoeValePedagio",
                             "IntegrarNotaFiscal",
                             "InformarCancelamentoNotaFiscal",
                             "IntegrarNotaFiscalPorPedido",
                             "SolicitarNotasFiscais",
                             "BuscarCanhotosAvulsos",
                             "BuscarNotasFiscaisComRecebimentoConfirmadoNoDestinatario",
                             "ConfirmarRecebimentoNotaFiscalComRecebimentoConfirmadoNoDestinatario",
                             "ExcluirNotaFiscalPorChave",
                             "ExcluirNotaFiscal",
                             "RemoverNotaFiscal",
                             "InformarNotasFiscaisPorNumeroControle",
                             "InformarDadosContabeisNotaFiscal",
                             "IntegrarDadosNotasFiscais",
                             "EnviarStreamImagemOcorrencia",
                             "EnviarDigitalizacaoCanhoto",
                             "EnviarImagemOcorrencia",
                             "BuscarCanhotosNotasFiscaisDigitalizados",
                             "ConfirmarIntegracaoDigitalizacaoCanhotoNotasFiscais",
                             "BuscarCanhoto",
                             "BuscarCanhotoPorChaveNFe",
                             "SolicitarCancelamentoDoPedido",
                             "EnvioNFeColeta",
                             "BuscarNotasPorNumeroCarga",
                             "EnviarXMLNotaFiscal",
                             "VincularNotaFiscal"}) {
        // The return part follows from the name, so BuscarCanhoto gives BuscarCanhotoResult. An
        // operation whose return part breaks this pattern would need its own push_back outside the
        // loop.
        portType.operations.push_back({.name = name, .returnPart = std::string(name) + "Result"});
    }
    return portType;
}

void registerUnit() {
    invocationRegistry().registerInterface<INFe>(infe());
}

// The unit's initialisation: runs as the module loads, before any of its entry points.
const struct Initialization {
    Initialization() { registerUnit(); }
} initialization;

}  // namespace
}  // namespace WSNFe
