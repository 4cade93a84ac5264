// kravo-host stands in for the ERP: it owns the Qt application, opens the ERP database, loads the
// module, hands it the connection and opens the integration console.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "host/HostSession.h"
#include "host/ModuleLibrary.h"
#include "host/OffscreenScreen.h"
#include "host/SnapshotRecorder.h"
#include "host/SnapshotWalk.h"

namespace {

// Filled once by parseOptions and only read afterwards. An empty string means the option was not
// given, and runHost and main branch on that; modulePath alone starts with a built-in value.
struct HostOptions {
    std::string server;
    int language = 1;
    bool modeless = false;
    QString snapshotFolder;
    QString walkFolder;
    bool oneLanguage = false;
    std::string walkUser;
    std::string modulePath = KRAVO_MODULE_PATH;
};

// Returns only with usable options: process() itself ends the program for --help or an unknown
// option, and a bad language exits below with status 2.
HostOptions parseOptions(const QCoreApplication& app) {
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
    const QCommandLineOption snapshotAll(
        "snapshot-all",
        "run offscreen, walk the console through its windows and states in the three "
        "languages and write a PNG of each to DIR",
        "DIR");
    QCommandLineOption oneLanguage("snapshot-all-language", "walk in the language of --language only");
    // Marks a child process started by walkEveryLanguage. Without it, main would take the child
    // for the parent and start the whole set of walks again.
    oneLanguage.setFlags(QCommandLineOption::HiddenFromHelp);
    QCommandLineOption walkUser("snapshot-all-user", "walk logged in as this user of the same database",
                                "name");
    walkUser.setFlags(QCommandLineOption::HiddenFromHelp);
    const QCommandLineOption module("module", "path of libkravo_integracao.so", "path");
    parser.addOptions({server, language, modeless, snapshot, snapshotAll, oneLanguage, walkUser, module});
    parser.process(app);

    HostOptions options;
    options.server = parser.value(server).toStdString();
    bool ok = false;
    options.language = parser.value(language).toInt(&ok);
    // toInt yields ok = false for "abc", while "4" parses and is refused by the range.
    // languageName relies on 1 to 3, as it indexes an array without checking.
    if (!ok || options.language < 1 || options.language > 3) {
        std::fprintf(stderr, "kravo-host: --language takes 1, 2 or 3\n");
        std::exit(2);
    }
    options.modeless = parser.isSet(modeless);
    options.snapshotFolder = parser.value(snapshot);
    options.walkFolder = parser.value(snapshotAll);
    options.oneLanguage = parser.isSet(oneLanguage);
    options.walkUser = parser.value(walkUser).toStdString();
    // Asked for explicitly because value() of an absent option is empty and would wipe out the
    // default path.
    if (parser.isSet(module))
        options.modulePath = parser.value(module).toStdString();
    return options;
}

// Tells only whether one of the variables exists, not whether a display answers. QT_QPA_PLATFORM
// counts because it names the Qt platform to use, which may need no display.
bool hasDisplay() {
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("QT_QPA_PLATFORM");
}

const char* languageName(int language) {
    static const char* const kNames[] = {"Portuguese", "Spanish", "English"};
    // Languages count from 1 and the array from 0: language 3 reads kNames[2], "English".
    return kNames[language - 1];
}

// Needs the QApplication to exist already, since the module makes its windows with it. Any
// std::exception from connecting, loading or synchronising becomes a line on stderr and status 1.
int runHost(QApplication& app, const HostOptions& options) {
    try {
        std::string server =
            options.server.empty() ? startLocalDatabase(KRAVO_LOCALDB_SCRIPT) : options.server;
        // The user is changed in the string before connecting, so that the connection and
        // writeModuleRows both get the same login.
        if (!options.walkUser.empty())
            server = asUser(server, options.walkUser);
        HostConnection conn = connectToErp(server);
        announceCompany(conn.get(), kHostCompany);
        writeModuleRows(conn.get(), server, options.language, kHostCompany);
        std::printf("kravo-host: interface language %d, %s\n", options.language,
                    languageName(options.language));

        // Declared after conn and therefore destroyed before it: the connection handed to DBSync
        // outlives the library object, on the exception path too.
        ModuleLibrary module(options.modulePath);
        module.dbSync()(0, conn.get(), 0);
        if (module.console()) {
            // With 1 the console runs its own modal loop and the call returns once it closes. With
            // 0 it returns at once, so app.exec() has to keep the events running.
            module.console()(0, options.modeless ? 0 : 1);
            if (options.modeless)
                app.exec();
        } else {
            std::printf("kravo-host: module loaded and synchronised with %s; it has no console yet\n",
                        PQdb(conn.get()));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kravo-host: %s\n", e.what());
        return 1;
    }
    return 0;
}

}  // namespace

// One walk per language, each in a process of its own: a process loads the module once. Each
// language has three: the console as its administrator, the console as a user who administers
// none of an API's resources, and the framework's windows that the console does not open.
int walkEveryLanguage(int argc, char** argv) {
    // Gathers the arguments every child shares, less the caller's --language, since each child
    // gets its own: "--snapshot-all out --language 2" leaves "--snapshot-all out". The 11 below is
    // the length of "--language=".
    QStringList common;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--language") == 0)
            ++i;  // and its value
        else if (std::strncmp(argv[i], "--language=", 11) != 0)
            common << QString::fromLocal8Bit(argv[i]);
    }
    const QString host = QString::fromLocal8Bit(argv[0]);
    // The program for the framework's windows is looked for in the host's own directory, whatever
    // the current directory is.
    const QString review = QFileInfo(host).absoluteDir().filePath("kravo-review-windows");
    int status = 0;
    for (int language = 1; language <= 3; ++language) {
        const QStringList walk = common + QStringList{"--language", QString::number(language)};
        // execute() waits for its process and a braced list is evaluated from left to right, so
        // the three walks run one after the other.
        const int walked[] = {
            QProcess::execute(host, walk + QStringList{"--snapshot-all-language"}),
            QProcess::execute(
                host, walk + QStringList{"--snapshot-all-language", "--snapshot-all-user", "kravo_operador"}),
            QProcess::execute(review, walk),
        };
        // Keeps the first non-zero result while the remaining walks still run: 0, 2, 1 gives 2. A
        // process that cannot be started gives a negative value, which counts as a failure as
        // well.
        for (const int w : walked)
            status = status != 0 ? status : w;
    }
    return status;
}

int main(int argc, char** argv) {
    // Declared outside the block so that the options outlive the parsing object. Qt allows one
    // application object at a time, so that one must be gone before the QApplication below is
    // built.
    HostOptions options;
    {
        // Options are read before any window system is touched: help and mistakes need no display.
        const QCoreApplication parsing(argc, argv);
        options = parseOptions(parsing);
        if (!options.walkFolder.isEmpty() && !options.oneLanguage)
            return walkEveryLanguage(argc, argv);
    }
    std::filesystem::path screenConfig;
    // Has to come before the QApplication, which picks its platform and screen while being
    // constructed. The path returned stays on disk until then and is removed right afterwards.
    if (!options.snapshotFolder.isEmpty() || !options.walkFolder.isEmpty()) {
        screenConfig = useOffscreenWorkstationScreen();
    } else if (!hasDisplay()) {
        std::fprintf(stderr,
                     "kravo-host: no display to show the console on; --snapshot DIR writes its windows as "
                     "PNG files instead\n");
        return 2;
    }
    QApplication app(argc, argv);
    if (!screenConfig.empty())
        std::filesystem::remove(screenConfig);
    // Declared after app, so both are destroyed while it still exists. They are made before
    // runHost because the console opens in there; when both folders are given, the walk wins and
    // no recorder is made.
    std::unique_ptr<SnapshotRecorder> recorder;
    std::unique_ptr<SnapshotWalk> walk;
    if (!options.walkFolder.isEmpty()) {
        walk = std::make_unique<SnapshotWalk>(options.walkFolder, options.language);
        if (!options.walkUser.empty())
            walk->walkAsNonAdministrator();
    } else if (!options.snapshotFolder.isEmpty())
        recorder = std::make_unique<SnapshotRecorder>(options.snapshotFolder);
    // The reports follow whatever the status is, so pictures written before a failure are still
    // accounted for.
    const int status = runHost(app, options);
    if (recorder)
        recorder->report();
    if (walk)
        walk->report();
    return status;
}
