#pragma once

// Transport management: transport documents (CT-e). The unit registers its port type as the module loads; the
// type below only keys that entry.
namespace WSCTe {

struct ICTe {};

}  // namespace WSCTe
