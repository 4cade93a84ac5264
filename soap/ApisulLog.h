#pragma once

// Transport risk management (SMP requests), second unit of the same service. The unit registers its port type
// as the module loads; the type below only keys that entry.
namespace ApisulLog {

struct ISMP {};

}  // namespace ApisulLog
