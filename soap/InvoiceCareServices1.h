#pragma once

// Electronic-invoice (NF-e) data. The unit registers its port type as the module loads; the type
// below only keys that entry.
namespace InvoiceCareServices1 {

struct InvoiceCareServicesSoap {};

}  // namespace InvoiceCareServices1
