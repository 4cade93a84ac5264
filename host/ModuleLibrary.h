#pragma once

#include <string>

#include "module/Exports.h"

// The module loaded with dlopen, its exports resolved by name. When the object goes, LibExit runs
// (also when an error ended the session) and the module is unloaded.
class ModuleLibrary {
  public:
    explicit ModuleLibrary(const std::string& path);
    ~ModuleLibrary();
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;

    DBSyncFunction dbSync() const { return dbSync_; }
    ConsoleFunction console() const { return console_; }  // nullptr when the module has no console

  private:
    void* handle_;
    DBSyncFunction dbSync_;
    LibExitFunction libExit_;
    ConsoleFunction console_;
};
