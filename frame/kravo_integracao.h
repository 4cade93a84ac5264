#pragma once

#include <string>

// Reads the host's "*BDE*" rows of kravo.kravo_session in order and deletes them; returns them as
// name=value lines with the marker removed from each name.
std::string ParametrosSessaoBDE();
