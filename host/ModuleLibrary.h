#pragma once

#include <string>

#include "frame/Exports.h"

// The module loaded with dlopen, its exports resolved by name; unloaded when the object goes.
class ModuleLibrary {
  public:
    explicit ModuleLibrary(const std::string& path);
    ~ModuleLibrary();
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;

    DBSyncFunction dbSync() const { return dbSync_; }
    LibExitFunction libExit() const { return libExit_; }
    ConsoleFunction console() const { return console_; }  // nullptr when the module has no console

  private:
    void* handle_;
    DBSyncFunction dbSync_;
    LibExitFunction libExit_;
    ConsoleFunction console_;
};
