#pragma once

#include <string>

// Deployment settings of the module that must not live in its code: the password of the role the
// module enables when it logs in by itself, the login of the development server, the CA file an
// https:// API address is verified against, and the servers of the read connection. They are read
// from kravo_integracao.conf beside the module's library, or from the file KRAVO_INTEGRACAO_SETTINGS
// names; lines "KEY=value". A missing file gives empty settings; a file that group or others may read
// or write, or that cannot be read, raises an error that says why.
struct ModuleSettings {
    std::string rolePassword;  // ROLE PASSWORD
    std::string serverName;    // SERVER NAME
    std::string userName;      // USER NAME
    std::string password;      // PASSWORD
    std::string apiCaFile;     // API CA FILE: PEM certificates trusted instead of the system's
    // READ SERVER: a libpq connection string naming the hot standbys the windows that only read
    // use (several hosts, target_session_attrs); empty: they read through the module's connection.
    std::string readServer;

    static ModuleSettings load();
    static ModuleSettings loadFrom(const std::string& path);
    static std::string defaultPath();
};
