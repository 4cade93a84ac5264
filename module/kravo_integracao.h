#pragma once

#include <string>

#include "platform/values/DateTime.h"

// Reads the host's "*BDE*" rows of kravo.kravo_session in order and deletes them; returns them as
// name=value lines with the marker removed from each name.
std::string ParametrosSessaoBDE();

// Whether the server clock is close enough to the workstation's for the modal console: at most three
// hours apart either way, counted in the server clock's whole seconds, so that exactly three hours
// passes.
bool serverClockAcceptable(platform::db::DateTime serverTime, platform::db::DateTime local);

// Raises the error that stopped the library's load sequence, if one did; every export but LibExit
// calls it first.
void checkLoad();
