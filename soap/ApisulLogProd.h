#pragma once

// Transport risk management (SMP requests). The unit registers its port type as the module loads; the type
// below only keys that entry.
namespace ApisulLogProd {

struct ISMP {};

}  // namespace ApisulLogProd
