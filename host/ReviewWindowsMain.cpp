// kravo-review-windows: kravo-host --snapshot-all runs it once per language for the framework's windows
// that the console never opens. The module is linked in, so that the windows can be opened as its own
// code opens them; the database session is the host's, as in kravo-host.
#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>
#include <filesystem>

#include "frame/Exports.h"
#include "host/FrameworkReview.h"
#include "host/HostSession.h"
#include "host/OffscreenScreen.h"
#include "host/SnapshotWalk.h"

namespace {

struct ReviewOptions {
    std::string server;
    int language = 1;
    QString folder;
};

ReviewOptions parseOptions(const QCoreApplication& app) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Review pictures of the framework's windows, for kravo-host --snapshot-all");
    parser.addHelpOption();
    const QCommandLineOption server("server", "libpq service name or connection string of the ERP database",
                                    "server");
    const QCommandLineOption language("language", "interface language: 1 Portuguese, 2 Spanish, 3 English",
                                      "n", "1");
    const QCommandLineOption folder("snapshot-all", "folder of the pictures", "DIR");
    const QCommandLineOption module("module", "ignored: the module is linked in", "path");
    parser.addOptions({server, language, folder, module});
    parser.process(app);
    ReviewOptions options;
    options.server = parser.value(server).toStdString();
    options.language = parser.value(language).toInt();
    options.folder = parser.value(folder);
    if (options.language < 1 || options.language > 3 || options.folder.isEmpty()) {
        std::fprintf(stderr, "kravo-review-windows: --snapshot-all DIR and --language 1, 2 or 3\n");
        std::exit(2);
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    // The module is linked in: its global windows follow the first application object made, so the
    // options are read with the one QApplication.
    const std::filesystem::path screenConfig = useOffscreenWorkstationScreen();
    QApplication app(argc, argv);
    std::filesystem::remove(screenConfig);
    const ReviewOptions options = parseOptions(app);
    SnapshotWalk walk(options.folder, options.language);
    try {
        const std::string server =
            options.server.empty() ? startLocalDatabase(KRAVO_LOCALDB_SCRIPT) : options.server;
        HostConnection conn = connectToErp(server);
        writeModuleRows(conn.get(), server, options.language, 1);
        DBSync(0, conn.get(), 0);
        FrameworkReview(walk).run();
        LibExit();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kravo-review-windows: %s\n", e.what());
        return 1;
    }
    walk.report();
    return 0;
}
