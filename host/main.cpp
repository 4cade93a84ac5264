// kravo-host stands in for the ERP: it owns the Qt application, opens the ERP database, loads the
// module, hands it the connection and opens the integration console.
#include <QApplication>
#include <QCommandLineParser>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "host/HostSession.h"
#include "host/ModuleLibrary.h"
#include "host/SnapshotRecorder.h"

namespace {

struct HostOptions {
    std::string server;
    int language = 1;
    bool modeless = false;
    QString snapshotFolder;
    std::string modulePath = KRAVO_MODULE_PATH;
};

HostOptions parseOptions(const QApplication& app) {
    QCommandLineParser parser;
    parser.setApplicationDescription("Host of the integration console module");
    parser.addHelpOption();
    const QCommandLineOption server("server",
                                    "libpq service name or connection string of the ERP database "
                                    "(default: the local demo database)",
                                    "server");
    const QCommandLineOption language("language", "interface language: 1 Portuguese, 2 Spanish, 3 English",
                                      "n", "1");
    const QCommandLineOption modeless("modeless", "open the console modeless");
    const QCommandLineOption snapshot("snapshot", "run offscreen and write a PNG of each window to DIR",
                                      "DIR");
    const QCommandLineOption module("module", "path of libkravo_integracao.so", "path");
    parser.addOptions({server, language, modeless, snapshot, module});
    parser.process(app);

    HostOptions options;
    options.server = parser.value(server).toStdString();
    bool ok = false;
    options.language = parser.value(language).toInt(&ok);
    if (!ok || options.language < 1 || options.language > 3) {
        std::fprintf(stderr, "kravo-host: --language takes 1, 2 or 3\n");
        std::exit(2);
    }
    options.modeless = parser.isSet(modeless);
    options.snapshotFolder = parser.value(snapshot);
    if (parser.isSet(module))
        options.modulePath = parser.value(module).toStdString();
    return options;
}

bool wantsSnapshots(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).starts_with("--snapshot"))
            return true;
    return false;
}

// Snapshots show the windows as on a common workstation screen of 1366 x 768 at 96 dpi.
// The platform reads the file while the application starts.
std::filesystem::path writeScreenConfig() {
    const std::filesystem::path config =
        std::filesystem::temp_directory_path() / ("kravo-host-screen-" + std::to_string(getpid()) + ".json");
    std::ofstream(config)
        << R"({"windowFrameMargins": false, "screens": [{"name": "Workstation", "x": 0, "y": 0, "width": 1366, )"
           R"("height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    return config;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path screenConfig;
    if (wantsSnapshots(argc, argv)) {
        screenConfig = writeScreenConfig();
        setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screenConfig.string()).c_str(), 1);
    }
    QApplication app(argc, argv);
    if (!screenConfig.empty())
        std::filesystem::remove(screenConfig);
    const HostOptions options = parseOptions(app);
    std::unique_ptr<SnapshotRecorder> recorder;
    if (!options.snapshotFolder.isEmpty())
        recorder = std::make_unique<SnapshotRecorder>(options.snapshotFolder);

    try {
        const std::string server =
            options.server.empty() ? startLocalDatabase(KRAVO_LOCALDB_SCRIPT) : options.server;
        HostConnection conn = connectToErp(server);
        writeModuleRows(conn.get(), server, options.language, 1);

        ModuleLibrary module(options.modulePath);
        module.dbSync()(0, conn.get(), 0);
        if (module.console()) {
            module.console()(0, options.modeless ? 0 : 1);
            if (options.modeless)
                app.exec();
        } else {
            std::printf("kravo-host: module loaded and synchronised with %s; it has no console yet\n",
                        PQdb(conn.get()));
        }
        module.libExit()();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kravo-host: %s\n", e.what());
        return 1;
    }
    return 0;
}
