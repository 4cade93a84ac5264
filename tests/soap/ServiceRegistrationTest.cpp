#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/soap/InvocationRegistry.h"
#include "platform/soap/RemotableTypeRegistry.h"
#include "soap/ApisulLog.h"
#include "soap/ApisulLogProd.h"
#include "soap/InvoiceCareServices1.h"
#include "soap/U_AverbacaoSeguroATM.h"
#include "soap/U_RoterizacaoVisilogWS.h"
#include "soap/WSCTe.h"
#include "soap/WSCargas.h"
#include "soap/WSIntegracaoRavex.h"
#include "soap/WSIntegracaoSafeTrace.h"
#include "soap/WSMDFe.h"
#include "soap/WSNFe.h"
#include "soap/WS_CEP.h"
#include "soap/WS_MDE.h"
#include "soap/WS_PamCard.h"

namespace {

using platform::soap::BindingStyle;
using platform::soap::invocationRegistry;
using platform::soap::Operation;
using platform::soap::PortType;
using platform::soap::remotableTypeRegistry;
using platform::soap::XmlType;

const BindingStyle kRpc = BindingStyle::Rpc;
const BindingStyle kDocument = BindingStyle::Document;

enum class ReturnParts { None, OperationNameResult, Return };

struct ExpectedPortType {
    const PortType& byType;  // the entry the interface's type resolves to
    std::string interfaceName;
    std::string unit;
    std::size_t operationCount;
    std::optional<std::string> encoding;
    BindingStyle style;
    ReturnParts returnParts;
};

// The catalogue in load order. Built on demand: the registries are read only after every unit has
// registered.
std::vector<ExpectedPortType> catalogue() {
    const auto& r = invocationRegistry();
    const auto none = ReturnParts::None;
    const auto result = ReturnParts::OperationNameResult;
    return {
        {r.portType<WS_CEP::ISDMCep>(), "ISDMCep", "WS_CEP", 9, "utf-8", kRpc, none},
        {r.portType<WSIntegracaoRavex::SiviraFullWebServiceSoap>(), "SiviraFullWebServiceSoap",
         "WSIntegracaoRavex", 27, "utf-8", kDocument, none},
        {r.portType<WSIntegracaoRavex::SiviraFullWebServiceHttpGet>(), "SiviraFullWebServiceHttpGet",
         "WSIntegracaoRavex", 11, "utf-8", kRpc, none},
        {r.portType<WSIntegracaoRavex::SiviraFullWebServiceHttpPost>(), "SiviraFullWebServiceHttpPost",
         "WSIntegracaoRavex", 11, "utf-8", kRpc, none},
        {r.portType<WSIntegracaoSafeTrace::LeitorCarnesWS>(), "LeitorCarnesWS", "WSIntegracaoSafeTrace", 1,
         "UTF-8", kDocument, none},
        {r.portType<WS_PamCard::WSTransacional>(), "WSTransacional", "WS_PamCard", 1, std::nullopt, kDocument,
         ReturnParts::Return},
        {r.portType<InvoiceCareServices1::InvoiceCareServicesSoap>(), "InvoiceCareServicesSoap",
         "InvoiceCareServices1", 2, "utf-8", kDocument, result},
        {r.portType<WSCargas::ICargas>(), "ICargas", "WSCargas", 101, "utf-8", kDocument, result},
        {r.portType<WSNFe::INFe>(), "INFe", "WSNFe", 34, "utf-8", kDocument, result},
        {r.portType<WSCTe::ICTe>(), "ICTe", "WSCTe", 42, "utf-8", kDocument, result},
        {r.portType<WSMDFe::IMDFe>(), "IMDFe", "WSMDFe", 11, "utf-8", kDocument, result},
        {r.portType<U_RoterizacaoVisilogWS::VisiLog_Rotas_PRO_WSSoap>(), "VisiLog_Rotas_PRO_WSSoap",
         "U_RoterizacaoVisilogWS", 3, "utf-8", kDocument, none},
        {r.portType<ApisulLogProd::ISMP>(), "ISMP", "ApisulLogProd", 12, "utf-8", kDocument, result},
        {r.portType<U_AverbacaoSeguroATM::ATMWebSvrPortType>(), "ATMWebSvrPortType", "U_AverbacaoSeguroATM",
         7, "ISO-8859-1", kRpc, none},
        {r.portType<WS_MDE::ISDM>(), "ISDM", "WS_MDE", 9, "utf-8", kRpc, none},
        {r.portType<ApisulLog::ISMP>(), "ISMP", "ApisulLog", 12, "utf-8", kDocument, result},
    };
}

std::vector<std::string> operationNames(const PortType& portType) {
    std::vector<std::string> names;
    for (const Operation& operation : portType.operations) {
        names.push_back(operation.name);
    }
    return names;
}

TEST(ServiceRegistration, RegistersTheSixteenPortTypesInLoadOrder) {
    const std::deque<PortType>& registered = invocationRegistry().portTypes();
    const std::vector<ExpectedPortType> expected = catalogue();
    ASSERT_EQ(registered.size(), 16u);
    ASSERT_EQ(expected.size(), 16u);

    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ExpectedPortType& e = expected[i];
        SCOPED_TRACE(e.unit + "." + e.interfaceName);
        EXPECT_EQ(&e.byType, &registered[i]);
        EXPECT_EQ(registered[i].interfaceName, e.interfaceName);
        EXPECT_EQ(registered[i].unit, e.unit);
        EXPECT_EQ(registered[i].operations.size(), e.operationCount);
        EXPECT_EQ(registered[i].encoding, e.encoding);
        EXPECT_EQ(registered[i].style, e.style);
    }
}

TEST(ServiceRegistration, NamesEveryOperationOfAPortTypeOnce) {
    for (const PortType& portType : invocationRegistry().portTypes()) {
        SCOPED_TRACE(portType.unit + "." + portType.interfaceName);
        const std::vector<std::string> names = operationNames(portType);
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
        EXPECT_EQ(std::ranges::count(names, ""), 0);
    }
}

TEST(ServiceRegistration, ResolvesTheSoapActionOfAnOperationFromItsPortTypesPattern) {
    const auto& r = invocationRegistry();
    const struct {
        const PortType& portType;
        std::string operation;
        std::optional<std::string> action;
    } cases[] = {
        {r.portType<WS_CEP::ISDMCep>(), "ConsultaCep", "urn:U_SDM-ISDMCep#ConsultaCep"},
        {r.portType<WS_MDE::ISDM>(), "AS_GetRecords", "urn:U_SDM-ISDM#AS_GetRecords"},
        {r.portType<U_AverbacaoSeguroATM::ATMWebSvrPortType>(), "averbaNFe20", "urn:ATMWebSvr#averbaNFe20"},
        {r.portType<WSCargas::ICargas>(), "BuscarCarga", "http://tempuri.org/ICargas/BuscarCarga"},
        {r.portType<WSCTe::ICTe>(), "EnviarCTe", "http://tempuri.org/ICTe/EnviarCTe"},
        {r.portType<ApisulLog::ISMP>(), "InsereSMP", "http://tempuri.org/ISMP/InsereSMP"},
        {r.portType<InvoiceCareServices1::InvoiceCareServicesSoap>(), "ObterDadosNFe",
         "http://tempuri.org/ObterDadosNFe"},
        {r.portType<U_RoterizacaoVisilogWS::VisiLog_Rotas_PRO_WSSoap>(), "getRotasPer",
         "http://tempuri.org/getRotasPer"},
        // The provider's host is not recorded, only the service's path.
        {r.portType<WSIntegracaoRavex::SiviraFullWebServiceSoap>(), "Autenticar",
         "/sivirafull/Service.asmx/Autenticar"},
        {r.portType<WSIntegracaoRavex::SiviraFullWebServiceHttpGet>(), "Autenticar", std::nullopt},
        {r.portType<WSIntegracaoRavex::SiviraFullWebServiceHttpPost>(), "GravarLog", std::nullopt},
        {r.portType<WSIntegracaoSafeTrace::LeitorCarnesWS>(), "xml", std::nullopt},
        {r.portType<WS_PamCard::WSTransacional>(), "execute", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.portType.interfaceName + "." + c.operation);
        EXPECT_EQ(c.portType.soapAction(c.operation), c.action);
    }
}

TEST(ServiceRegistration, RegistersReturnPartsOnlyWhereTheServiceNamesThem) {
    for (const ExpectedPortType& e : catalogue()) {
        SCOPED_TRACE(e.unit + "." + e.interfaceName);
        for (const Operation& operation : e.byType.operations) {
            SCOPED_TRACE(operation.name);
            switch (e.returnParts) {
                case ReturnParts::None:
                    EXPECT_EQ(operation.returnPart, "");
                    break;
                case ReturnParts::OperationNameResult:
                    EXPECT_EQ(operation.returnPart, operation.name + "Result");
                    break;
                case ReturnParts::Return:
                    EXPECT_EQ(operation.returnPart, "return");
                    break;
            }
        }
    }
}

TEST(ServiceRegistration, EntersBothRiskManagementPortTypesAndIgnoresARepeatedRegistration) {
    auto& registry = invocationRegistry();
    const PortType& production = registry.portType<ApisulLogProd::ISMP>();
    const PortType& second = registry.portType<ApisulLog::ISMP>();

    EXPECT_NE(&production, &second);
    EXPECT_EQ(production.unit, "ApisulLogProd");
    EXPECT_EQ(second.unit, "ApisulLog");
    EXPECT_EQ(production.interfaceName, second.interfaceName);
    EXPECT_EQ(production.xmlNamespace, second.xmlNamespace);
    EXPECT_EQ(operationNames(production), operationNames(second));

    PortType changed = second;
    changed.unit = "Changed";
    changed.operations.clear();
    registry.registerInterface<ApisulLog::ISMP>(changed);

    EXPECT_EQ(registry.portTypes().size(), 16u);
    EXPECT_EQ(registry.portType<ApisulLog::ISMP>().unit, "ApisulLog");
    EXPECT_EQ(registry.portType<ApisulLog::ISMP>().operations.size(), 12u);
}

TEST(ServiceRegistration, CarriesTheElevenSimpleOperationsOnTheGetAndPostBindingsWithTextParameters) {
    const auto& r = invocationRegistry();
    const std::vector<std::string> simple = {"sgrCancelaProgramacao",
                                             "sgrRetornaReservasCliente",
                                             "Autenticar",
                                             "GravarLog",
                                             "RetornarViagemDevolucao",
                                             "CancelarViagem",
                                             "RetornarAnomalias",
                                             "RetornarNFsEntregues",
                                             "RetornarStatusVeiculo",
                                             "ConsultarPlacaDisponivel",
                                             "CancelarViagemPlanejada"};
    const PortType& soap = r.portType<WSIntegracaoRavex::SiviraFullWebServiceSoap>();

    for (const PortType* binding : {&r.portType<WSIntegracaoRavex::SiviraFullWebServiceHttpGet>(),
                                    &r.portType<WSIntegracaoRavex::SiviraFullWebServiceHttpPost>()}) {
        SCOPED_TRACE(binding->interfaceName);
        EXPECT_EQ(operationNames(*binding), simple);
        for (const Operation& operation : binding->operations) {
            SCOPED_TRACE(operation.name);
            EXPECT_NO_THROW(soap.operation(operation.name));
            ASSERT_GE(operation.parameters.size(), 2u);
            EXPECT_EQ(operation.parameters[0].description, "login");
            EXPECT_EQ(operation.parameters[1].description, "password");
            for (const auto& parameter : operation.parameters) {
                EXPECT_EQ(parameter.xmlType, "string") << parameter.description;
            }
        }
    }
}

TEST(ServiceRegistration, RegistersTheNamedXmlTypesInLoadOrder) {
    const auto& r = remotableTypeRegistry();
    const struct {
        const XmlType& byType;
        std::string className;
        std::string xmlName;
        std::string xmlNamespace;
    } expected[] = {
        {r.type<WS_CEP::CepStruct>(), "CepStruct", "CepStruct", "urn:ActionWebService"},
        {r.type<WS_CEP::CepStructArray>(), "CepStructArray", "CepStructArray", ""},
        {r.type<WSIntegracaoRavex::programacao>(), "programacao", "programacao", "/sivirafull/Service.asmx"},
        {r.type<WS_PamCard::requestTO>(), "requestTO", "requestTO", ""},
        {r.type<WS_PamCard::fieldTO>(), "fieldTO", "fieldTO", ""},
        {r.type<WS_PamCard::responseTO>(), "responseTO", "responseTO", ""},
        {r.type<WSCargas::BookingPortage>(), "BookingPortage", "BookingPortage", ""},
        {r.type<WSCargas::BookingPortage2>(), "BookingPortage2", "BookingPortage", ""},
        {r.type<WS_MDE::NFeStruct>(), "NFeStruct", "NFeStruct", "urn:U_SDM"},
        {r.type<WS_MDE::NFeStructArray>(), "NFeStructArray", "NFeStructArray", ""},
    };
    const std::deque<XmlType>& registered = r.types();
    ASSERT_EQ(registered.size(), std::size(expected));

    for (std::size_t i = 0; i < registered.size(); ++i) {
        const auto& e = expected[i];
        SCOPED_TRACE(e.className);
        EXPECT_EQ(&e.byType, &registered[i]);
        EXPECT_EQ(registered[i].className, e.className);
        EXPECT_EQ(registered[i].xmlName, e.xmlName);
        EXPECT_EQ(registered[i].xmlNamespace, e.xmlNamespace);
    }
}

TEST(ServiceRegistration, RecordsTheNamedMembersOfArrayValuedProperties) {
    const auto& r = remotableTypeRegistry();

    const auto& recipients = r.type<WSIntegracaoRavex::programacao>().members;
    ASSERT_EQ(recipients.size(), 1u);
    EXPECT_EQ(recipients[0].name, "destinatarios");
    EXPECT_EQ(recipients[0].itemName, "DestinatarioProgramacao");

    const auto& fields = r.type<WS_PamCard::requestTO>().members;
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].name, "fields");
    EXPECT_EQ(fields[0].itemType, "fieldTO");
}

// Every complex type an operation or a member names must be registered, or a proxy bound later
// could not map it.
TEST(ServiceRegistration, RegistersEveryComplexTypeTheOperationsAndMembersName) {
    const std::set<std::string> builtIn = {"", "string", "int", "byte"};
    std::set<std::string> registered;
    std::set<std::string> named;
    for (const XmlType& type : remotableTypeRegistry().types()) {
        registered.insert(type.xmlName);
        for (const auto& member : type.members) {
            named.insert(member.itemType);
        }
    }
    for (const PortType& portType : invocationRegistry().portTypes()) {
        for (const Operation& operation : portType.operations) {
            named.insert(operation.returnType);
            for (const auto& parameter : operation.parameters) {
                named.insert(parameter.xmlType);
            }
        }
    }
    for (const std::string& type : named) {
        if (!builtIn.contains(type)) {
            EXPECT_TRUE(registered.contains(type)) << type;
        }
    }
    EXPECT_TRUE(named.contains("CepStructArray"));
    EXPECT_TRUE(named.contains("responseTO"));
}

}  // namespace
