#pragma once

// Meat-traceability reader. The unit registers its port type as the module loads; the type below
// only keys that entry.
namespace WSIntegracaoSafeTrace {

struct LeitorCarnesWS {};

}  // namespace WSIntegracaoSafeTrace
