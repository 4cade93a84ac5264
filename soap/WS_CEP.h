#pragma once

// Postal-code (CEP) and address lookup on a data-access application server. The unit registers
// its port type and XML types as the module loads; the types below only key those entries.
namespace WS_CEP {

struct ISDMCep {};
struct CepStruct {};
struct CepStructArray {};

}  // namespace WS_CEP
