#pragma once

#include "platform/soap/PortType.h"

// The transport-risk service's port type, described alike by the two units that register it.
platform::soap::PortType portTypeISMP(const char* unit);
