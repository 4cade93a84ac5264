/*
 * Enters one document-style SOAP service with two operations in the registry that
 * invocationRegistry() returns. Control starts at the namespace-scope object initialization, whose
 * constructor calls registerUnit. The tag type from the header is the template argument, and the
 * whole description travels as one braced initialiser. Nothing here sends a request; the code only
 * records how the service looks.
 */
#include "soap/InvoiceCareServices1.h"

#include "platform/soap/InvocationRegistry.h"

namespace InvoiceCareServices1 {
namespace {

using namespace platform::soap;

// Each returnPart is the operation name plus Result, the usual .NET form. Both are written out by
// hand, so a renamed operation needs its returnPart changed as well. Parameters that set no
// xmlType keep that field's default.
void registerUnit() {
    // The namespace .NET web services use when none is configured.
    invocationRegistry().registerInterface<InvoiceCareServicesSoap>({
        .interfaceName = "InvoiceCareServicesSoap",
        .unit = "InvoiceCareServices1",
        .xmlNamespace = "http://tempuri.org/",
        .encoding = "utf-8",
        .soapActionPattern = "http://tempuri.org/%operationName%",
        .style = BindingStyle::Document,
        .operations = {{
                           .name = "ObterDadosNFe",
                           .parameters = {{.description = "user name"},
                                          {.description = "password"},
                                          {.description = "invoice access key"}},
                           .returnPart = "ObterDadosNFeResult",
                       },
                       {
                           .name = "ObterListagemNFe",
                           .parameters = {{.description = "user name"},
                                          {.description = "password"},
                                          {.description = "invoice kind"},
                                          {.description = "month and year"}},
                           .returnPart = "ObterListagemNFeResult",
                       }},
    });
}

// The unit's initialisation: runs as the module loads, before any of its entry points.
const struct Initialization {
    Initialization() { registerUnit(); }
} initialization;

}  // namespace
}  // namespace InvoiceCareServices1
