#include "soap/ApisulLogProd.h"

#include "platform/soap/InvocationRegistry.h"
#include "soap/PortTypeISMP.h"

namespace ApisulLogProd {
namespace {

using namespace platform::soap;

void registerUnit() {
    invocationRegistry().registerInterface<ISMP>(portTypeISMP("ApisulLogProd"));
}

// The unit's initialisation: runs as the module loads, before any of its entry points.
const struct Initialization {
    Initialization() { registerUnit(); }
} initialization;

}  // namespace
}  // namespace ApisulLogProd
