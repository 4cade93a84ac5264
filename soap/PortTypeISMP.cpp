/*
 * Builds the ISMP port type by value: the fixed service fields first, then one operation for each
 * name in a list. Only the unit name varies with the caller, so units that register this service
 * share one description and cannot drift apart.
 */
#include "soap/PortTypeISMP.h"

#include <string>

using namespace platform::soap;

PortType portTypeISMP(const char* unit) {
    // The namespace .NET web services use when none is configured.
    PortType portType{
        .interfaceName = "ISMP",
        .unit = unit,
        .xmlNamespace = "http://tempuri.org/",
        .encoding = "utf-8",
        .soapActionPattern = "http://tempuri.org/ISMP/%operationName%",
        .style = BindingStyle::Document,
    };
    for (const char* name : {"InsereSMP", "BuscaSMP", "BuscaListaSMP", "CancelaSMP", "InserePontoSMP",
                             "FinalizaSMP", "BuscaTiposCarga", "BuscaTipoCarga", "BuscaSMPPlanoViagem",
                             "AtualizaPreSMPCarregamento", "ReprogramaSMP", "InserePreSMP"}) {
        // The std::string is needed because two char pointers cannot be added. BuscaSMP gives the
        // return part BuscaSMPResult.
        portType.operations.push_back({.name = name,
                                       .parameters = {{.description = "token", .xmlType = "int"}},
                                       .returnPart = std::string(name) + "Result"});
    }
    return portType;
}
