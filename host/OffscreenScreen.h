#pragma once

#include <filesystem>

// Snapshots show the windows as on a common workstation screen of 1366 x 768 at 96 dpi. Writes the
// offscreen platform's screen file and points QT_QPA_PLATFORM at it; the platform reads the file while
// the application starts, after which the caller removes it.
std::filesystem::path useOffscreenWorkstationScreen();
