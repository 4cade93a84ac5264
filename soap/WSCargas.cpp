/*
 * Registers the ICargas port type and two XML type entries for bookings. The constructor of
 * initialization calls registerUnit, which works on two registries in turn: the interface registry
 * receives the port type built by icargas, and the remotable type registry receives BookingPortage
 * and BookingPortage2. The tag types from the header serve as template arguments, so no object of
 * them is created here. The operation list in icargas is the part that grows with the service; the
 * rest is fixed description.
 */
#include "soap/WSCargas.h"

#include <string>

#include "platform/soap/InvocationRegistry.h"
#include "platform/soap/RemotableTypeRegistry.h"

namespace WSCargas {
namespace {

using namespace platform::soap;

// Fills in the fields common to the whole service, then appends the operations. The designators
// must follow the order in which PortType declares its members, or the initialiser does not
// compile. The action pattern has ICargas between the namespace and the operation name, so the
// action for FecharCarga ends in ICargas/FecharCarga.
PortType icargas() {
    // The namespace .NET web services use when none is configured.
    PortType portType{
        .interfaceName = "ICargas",
        .unit = "WSCargas",
        .xmlNamespace = "http://tempuri.org/",
        .encoding = "utf-8",
        .soapActionPattern = "http://tempuri.org/ICargas/%operationName%",
        .style = BindingStyle::Document,
    };
    // Each literal is used unchanged as an operation name, and its return part is derived from it,
    // so editing the spelling here changes both. Several names are nearly alike yet stand for
    // different operations: BuscarCargasPorTransportador, BuscarCargasPorTransportadorV2 and
    // BuscarCargaPorTransportador are three entries. A missing comma still compiles, because
    // adjacent literals are joined: FecharCarga and AverbarCarga would turn into the one name
    // FecharCargaAverbarCarga, and both real operations would be lost.
    for (const char* name : {"GerarEncaixeRetira",
                             "AtualizarPLPeObejtoPostalCorreios",
                             "RecebimentoBooking",
                             "SolicitarPreCalculoCarga",
                             "InformarRotaCarga",
                             "IntegrarValePedagioCarga",
                             "InformarDadosTransporteCarga",
                             "InformarEmbarqueContainer",
                             "GerarCarregamento",
                             "AjustarDatasPedido",
                             "CallbackIntegracaoBooking",
                             "SalvarDocumentoTransporte",
                             "AdicionarCargaCompleta",
                             "EnviarCancelamentoCarga",
                             "EnviarCargaDocumentos",
                             "ConfirmarFrete",
                             "InformarSeparacaoMercadoria",
                             "SalvarNavioViagemDirecao",
                             "AlterarQuantidadeContainerBooking",
                             "BuscarCargasPorTransportador",
                             "BuscarCargasPorTransportadorV2",
                             "ConfirmarIntegracaoCargaTransportador",
                             "EncerrarCarga",
                             "BuscaTiposDeOperacao",
                             "BuscarModelosVeiculares",
                             "BuscarTiposDeCargaEmbarcador",
                             "ConsultarCargaAtivaPorNumero",
                             "AtualizarPedido",
                             "AdicionarCarga",
                             "AdicionarAgrupamentoDeCargas",
                             "AgruparCargas",
                             "AtualizarCarga",
                             "AtualizarValorFrete",
                             "AtualizarStatusPreCarga",
                             "AtualizarRolagemCarga",
                             "BuscarCarga",
                             "BuscarCargasAgrupadasAguardandoIntegracao",
                             "ConfirmarIntegracaoCargasAgrupadas",
                             "BuscarSituacaoCarga",
                             "BuscarDocumentacao",
                             "BuscarDocumentacoesPendentesIntegracao",
                             "BuscarCargasPendentesIntegracao",
                             "BuscarCargasRedespachoPendenteIntegracao",
                             "AdicionarPedido",
                             "TransferirPedidoEntreCargas",
                             "RemoverPedido",
                             "ConfirmarIntegracaoCarga",
                             "FecharCarga",
                             "AverbarCarga",
                             "BloquearCancelamentoCarga",
                             "InformarSinitroAvariaCarga",
                             "BuscarCargasAguardandoConfirmacaoCancelamento",
                             "ConfirmarRecebimentoCancelamentoCarga",
                             "SolicitarCancelamentoDaCarga",
                             "SolicitarCancelamentoDosDocumentosDaCarga",
                             "SolicitarCancelamentoDoPedido",
                             "ConsultarDetalhesCancelamentoDaCarga",
                             "ConsultarDetalhesCancelamentoDocumentosDaCarga",
                             "ConsultarRateioFreteProdutos",
                             "BuscarCargaPorCodigosIntegracao",
                             "BuscarResumoCargaPorCodigosIntegracao",
                             "BuscarCarregamentoEmMontagemPendenteIntegracao",
                             "BuscarCarregamentosPendentesIntegracao",
                             "BuscarPreCarga",
                             "ConfirmarIntegracaoCarregamento",
                             "ConfirmarIntegracaoCarregamentoEmMontagem",
                             "VincularCargas",
                             "BloquearCargaFilaCarregamento",
                             "LiberarCargaFilaCarregamento",
                             "LiberarEmissaoSemNFe",
                             "SolicitarEnvioEmailDocumentosDaCarga",
                             "ConfirmarImpressaoCarga",
                             "ConfirmarIntegracaoCargaComCanhotosDigitalizados",
                             "AlterarNumeroCarga",
                             "RemoverOutrosNumerosCarga",
                             "ConsultarCargaPedido",
                             "InformarInicioViagemCarga",
                             "BuscarCargasCanceladasPorTransportador",
                             "ConfirmarIntegracaoCancelamentoTransportador",
                             "BuscarDiarioBordo",
                             "AlterarPedido",
                             "AtualizarModeloVeicularCarga",
                             "BuscarReciboValePedagio",
                             "BuscarListaReciboValePedagio",
                             "BuscarDocumentoCIOT",
                             "ConsultarAlteracoesPedidosFinalizadas",
                             "BuscarCargasComCanhotosDigitalizados",
                             "CriarFaixaTemperatura",
                             "AtualizarFaixaTemperatura",
                             "BuscarEDINotfisCargas",
                             "BuscarAgrupamentoCarga",
                             "ConfirmarConsultaAlteracoesPedidosFinalizadas",
                             "BuscarCargaPedidoDestinado",
                             "BuscarDetalhesValePedagio",
                             "ConfirmarIntegracaoCargaPedidoDestinado",
                             "DisponibilizarCargaPedidosDestinadoParaSeparacao",
                             "BuscarCargaPorTransportador",
                             "SalvarProduto",
                             "IniciarViagem",
                             "FinalizarViagem",
                             "AtualizarPrevisaoEntrega"}) {
        // The conversion to std::string comes first because a char pointer and a literal cannot be
        // added. BuscarCarga thus gets the return part BuscarCargaResult. push_back appends
        // without comparing, so a name listed twice would yield two operations. Parameters and
        // return type are not set and keep their defaults.
        portType.operations.push_back({.name = name, .returnPart = std::string(name) + "Result"});
    }
    // Returning the local by its plain name lets the compiler build it directly in the caller's
    // place; wrapping it in std::move would rule that out.
    return portType;
}

// The registries are reached through function calls and not through objects defined here. That
// matters because the order in which different source files initialise their namespace-scope
// objects is not fixed, so this function should not come to depend on such an object from another
// unit.
void registerUnit() {
    invocationRegistry().registerInterface<ICargas>(icargas());

    // A document-style type is registered twice: under its own name, and as the element of the
    // same name through a second class. Their namespace is not recorded.
    RemotableTypeRegistry& types = remotableTypeRegistry();
    // The two entries differ in tag type and className but share the xmlName BookingPortage. Two
    // tag types are needed, since the tag is what keys an entry. If the element is ever renamed,
    // the xmlName has to change in both calls.
    types.registerType<BookingPortage>({.className = "BookingPortage", .xmlName = "BookingPortage"});
    types.registerType<BookingPortage2>({.className = "BookingPortage2", .xmlName = "BookingPortage"});
}

// The unit's initialisation: runs as the module loads, before any of its entry points.
const struct Initialization {
    // Nothing in this source file has external linkage, so no other code can refer to it by name.
    // If it is placed in a static library, a linker may leave its object file out, and then this
    // constructor does not run and none of the entries above are made.
    Initialization() { registerUnit(); }
} initialization;

}  // namespace
}  // namespace WSCargas
