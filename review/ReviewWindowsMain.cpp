// kravo-review-windows: kravo-host --snapshot-all runs it once per language for the framework's windows
// that the console never opens. The module is linked in, so that the windows can be opened as its own
// code opens them; the database session is the host's, as in kravo-host.
#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>
#include <filesystem>

#include "host/HostSession.h"
#include "host/OffscreenScreen.h"
#include "host/SnapshotWalk.h"
#include "module/Exports.h"
#include "review/FrameworkReview.h"

namespace {

struct ReviewOptions {
    std::string server;
    int language = 1;
    QString folder;
};

ReviewOptions parseOptions(const QStringList& arguments) {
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
    parser.process(arguments);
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

// The host's application object exists before the module loads, and the module's load sequence
// creates its windows while the program initialises; so this program makes its application first, as
// the test programs do, and never destroys it: the module's windows go before it.
int qtArgc = 1;
char programName[] = "kravo-review-windows";
char* qtArgv[] = {programName, nullptr};

struct HostApplication {
    HostApplication() : screenConfig(useOffscreenWorkstationScreen()) {
        application = new QApplication(qtArgc, qtArgv);  // deliberately never destroyed
    }
    std::filesystem::path screenConfig;
    QApplication* application;
};
__attribute__((init_priority(101))) HostApplication hostApplication;

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::remove(hostApplication.screenConfig);
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const ReviewOptions options = parseOptions(arguments);
    SnapshotWalk walk(options.folder, options.language);
    try {
        const std::string server =
            options.server.empty() ? startLocalDatabase(KRAVO_LOCALDB_SCRIPT) : options.server;
        HostConnection conn = connectToErp(server);
        announceCompany(conn.get(), kHostCompany);
        writeModuleRows(conn.get(), server, options.language, kHostCompany);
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
