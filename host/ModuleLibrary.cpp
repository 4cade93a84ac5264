/*
 * Loads the module, looks up its exports by name, and on destruction calls LibExit before
 * unloading the code it lives in.
 */
#include "host/ModuleLibrary.h"

#include <dlfcn.h>

#include <stdexcept>

// RTLD_NOW makes unresolved symbols fail here and not at a later call.
ModuleLibrary::ModuleLibrary(const std::string& path) : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_)
        throw std::runtime_error("cannot load the module " + path + ": " + dlerror());
    dbSync_ = reinterpret_cast<DBSyncFunction>(dlsym(handle_, "DBSync"));
    libExit_ = reinterpret_cast<LibExitFunction>(dlsym(handle_, "LibExit"));
    console_ = reinterpret_cast<ConsoleFunction>(dlsym(handle_, "Ex_F_ConsoleIntegracao"));
    if (!dbSync_ || !libExit_) {
        // The destructor does not run when a constructor throws, so the handle is closed here.
        dlclose(handle_);
        throw std::runtime_error("the library " + path + " does not export DBSync and LibExit");
    }
}

ModuleLibrary::~ModuleLibrary() {
    libExit_();
    dlclose(handle_);
}
