#pragma once

// Freight-payment transactions. The unit registers its port type and XML types as the module
// loads; the types below only key those entries.
namespace WS_PamCard {

struct WSTransacional {};
struct requestTO {};
struct fieldTO {};
struct responseTO {};

}  // namespace WS_PamCard
