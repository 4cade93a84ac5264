#include "soap/ApisulLog.h"

#include "platform/soap/InvocationRegistry.h"
#include "soap/PortTypeISMP.h"

namespace ApisulLog {
namespace {

using namespace platform::soap;

void registerUnit() {
    invocationRegistry().registerInterface<ISMP>(portTypeISMP("ApisulLog"));
}

// The unit's initialisation: runs as the module loads, before any of its entry points.
const struct Initialization {
    Initialization() { registerUnit(); }
} initialization;

}  // namespace
}  // namespace ApisulLog
