#pragma once

// Fleet telematics (trips, schedules, drivers, deliveries): one service offered through a SOAP,
// an HTTP GET and an HTTP POST port type. The unit registers them and their XML types as the
// module loads; the types below only key those entries.
namespace WSIntegracaoRavex {

struct SiviraFullWebServiceSoap {};
struct SiviraFullWebServiceHttpGet {};
struct SiviraFullWebServiceHttpPost {};
struct programacao {};

}  // namespace WSIntegracaoRavex
