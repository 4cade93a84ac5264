#pragma once

// Transport management: invoices and delivery receipts. The unit registers its port type as the module loads;
// the type below only keys that entry.
namespace WSNFe {

struct INFe {};

}  // namespace WSNFe
