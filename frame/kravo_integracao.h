#pragma once

#include <string>

// Reads the host's "*BDE*" rows of kravo.kravo_session in order and deletes them; returns them as
// name=value lines with the marker removed from each name.
std::string ParametrosSessaoBDE();

// Raises the error that stopped the library's load sequence, if one did; every export but LibExit
// calls it first.
void verificaCarregamento();
