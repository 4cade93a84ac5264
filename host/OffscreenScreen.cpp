/*
 * Writes a screen description for Qt's offscreen platform and selects it through the environment,
 * which must happen before the QApplication is created.
 */
#include "host/OffscreenScreen.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

std::filesystem::path useOffscreenWorkstationScreen() {
    // The process id keeps runs at the same time apart.
    const std::filesystem::path config =
        std::filesystem::temp_directory_path() / ("kravo-host-screen-" + std::to_string(getpid()) + ".json");
    // The temporary stream closes at the end of the statement, so the file is complete before its
    // path is published.
    std::ofstream(config)
        << R"({"windowFrameMargins": false, "screens": [{"name": "Workstation", "x": 0, "y": 0, "width": 1366, )"
           R"("height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config.string()).c_str(), 1);
    return config;
}
