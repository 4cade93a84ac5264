#pragma once

#include <cstdint>

// The host calls the exports with its register convention: on 32-bit x86 the first three arguments
// travel in EAX, EDX and ECX; elsewhere the platform's own convention applies.
#if defined(__i386__)
#define KRAVO_HOST_CALL __attribute__((regparm(3)))
#else
#define KRAVO_HOST_CALL
#endif

#define KRAVO_EXPORT __attribute__((visibility("default")))

extern "C" {
// 1st and 3rd arguments are ignored; the 2nd is the host's open connection (a PGconn*).
KRAVO_EXPORT void KRAVO_HOST_CALL DBSync(std::int32_t, void* databaseHandle, std::int32_t);
// 1st argument ignored; the 2nd non-zero opens the console modally, after the clock check.
KRAVO_EXPORT void KRAVO_HOST_CALL Ex_F_ConsoleIntegracao(std::int32_t, std::uint8_t modal);
KRAVO_EXPORT void KRAVO_HOST_CALL LibExit();
}

using DBSyncFunction = void(KRAVO_HOST_CALL*)(std::int32_t, void*, std::int32_t);
using LibExitFunction = void(KRAVO_HOST_CALL*)();
using ConsoleFunction = void(KRAVO_HOST_CALL*)(std::int32_t, std::uint8_t modal);
