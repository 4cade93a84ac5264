#pragma once

// Received electronic invoices on a data-access application server. The unit registers its port
// type and XML types as the module loads; the types below only key those entries.
namespace WS_MDE {

struct ISDM {};
struct NFeStruct {};
struct NFeStructArray {};

}  // namespace WS_MDE
