#include "frame/ModuleSettings.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

ModuleSettings ModuleSettings::load() {
    return loadFrom(defaultPath());
}

std::string ModuleSettings::defaultPath() {
    if (const char* path = std::getenv("KRAVO_INTEGRACAO_SETTINGS"))
        return path;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ModuleSettings::defaultPath), &info) && info.dli_fname)
        return (std::filesystem::path(info.dli_fname).parent_path() / "kravo_integracao.conf").string();
    return "kravo_integracao.conf";
}

ModuleSettings ModuleSettings::loadFrom(const std::string& path) {
    ModuleSettings settings;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t eq = line.find('=');
        if (eq == std::string::npos || line.starts_with('#'))
            continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "ROLE PASSWORD")
            settings.rolePassword = value;
        else if (key == "SERVER NAME")
            settings.serverName = value;
        else if (key == "USER NAME")
            settings.userName = value;
        else if (key == "PASSWORD")
            settings.password = value;
    }
    return settings;
}
