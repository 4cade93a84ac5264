#pragma once

// Transport management: cargo manifests (MDF-e). The unit registers its port type as the module loads; the
// type below only keys that entry.
namespace WSMDFe {

struct IMDFe {};

}  // namespace WSMDFe
