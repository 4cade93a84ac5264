#pragma once

// Transport management: loads, orders, bookings. The unit registers its port type and XML types as
// the module loads; the types below only key those entries.
namespace WSCargas {

struct ICargas {};
struct BookingPortage {};
struct BookingPortage2 {};

}  // namespace WSCargas
