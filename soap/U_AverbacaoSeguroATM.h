#pragma once

// Cargo-insurance endorsement of CT-e and NF-e. The unit registers its port type as the module
// loads; the type below only keys that entry.
namespace U_AverbacaoSeguroATM {

struct ATMWebSvrPortType {};

}  // namespace U_AverbacaoSeguroATM
