// kravo-host as a newcomer runs it: without a display, headless with snapshots, and with a module
// that cannot load.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "tests/testkit/TestDatabase.h"

using ::testing::HasSubstr;

namespace {

// Output and errors are kept apart because the tests check them separately. The exit code means
// something only if the program did not crash. Members are filled by position in runHost, so their
// order matters.
struct HostRun {
    int exitCode;
    bool crashed;
    std::string out, err;
};

// Runs a host program with no display in its environment, and the module's settings file if given.
HostRun runHost(const QString& program, const QStringList& arguments, const QString& settingsFile = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Taken out so that the desktop, Qt platform or settings of whoever runs the tests cannot
    // change the result.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "KRAVO_INTEGRACAO_SETTINGS"})
        env.remove(name);
    if (!settingsFile.isEmpty())
        env.insert("KRAVO_INTEGRACAO_SETTINGS", settingsFile);
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    // Allows one minute. A program that cannot be started also ends up here, and the exception
    // fails the test.
    if (!process.waitForFinished(60000))
        throw std::runtime_error("kravo-host did not finish");
    return {process.exitCode(), process.exitStatus() == QProcess::CrashExit,
            process.readAllStandardOutput().toStdString(), process.readAllStandardError().toStdString()};
}

}  // namespace

TEST(KravoHost, HelpAndMistakesNeedNoDisplay) {
    const HostRun help = runHost(KRAVO_HOST_PATH, {"--help"});
    EXPECT_EQ(help.exitCode, 0) << help.err;
    EXPECT_THAT(help.out, HasSubstr("--snapshot <DIR>"));
    EXPECT_THAT(help.out, HasSubstr("1 Portuguese, 2 Spanish, 3 English"));

    // The language is valid, so the lack of a display is the only reason to refuse. Exit code 2
    // marks a call that cannot be carried out, while a module that fails to load gives 1 in the
    // tests below.
    const HostRun noDisplay = runHost(KRAVO_HOST_PATH, {"--language", "2"});
    EXPECT_EQ(noDisplay.exitCode, 2);
    EXPECT_THAT(noDisplay.err,
                HasSubstr("no display to show the console on; --snapshot DIR writes its windows"));

    // A snapshot folder is given so that the missing display cannot be what stops the run.
    const HostRun wrongLanguage = runHost(KRAVO_HOST_PATH, {"--language", "4", "--snapshot", "x"});
    EXPECT_EQ(wrongLanguage.exitCode, 2);
    EXPECT_THAT(wrongLanguage.err, HasSubstr("--language takes 1, 2 or 3"));
}

TEST(KravoHost, SaysWhichLanguageAndWhatItWroteWhere) {
    testkit::TestDatabase database;
    const std::pair<const char*, const char*> languages[] = {{"1", "interface language 1, Portuguese"},
                                                             {"2", "interface language 2, Spanish"},
                                                             {"3", "interface language 3, English"}};
    for (const auto& [number, said] : languages) {
        QTemporaryDir dir;
        // A folder that does not exist before the run.
        const QString folder = dir.filePath("fotos");
        const HostRun run = runHost(KRAVO_HOST_PATH, {"--language", number, "--snapshot", folder, "--server",
                                                      QString::fromStdString(database.connectionString())});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_THAT(run.out, HasSubstr(said));
        // Whatever windows the module shows, the host says how many pictures it wrote, and where.
        const QRegularExpression report(
            "kravo-host: (?:wrote (\\d+) snapshot\\(s\\)|no window was shown, so no "
            "snapshot was written) to (.+)\\n");
        const QRegularExpressionMatch reported = report.match(QString::fromStdString(run.out));
        ASSERT_TRUE(reported.hasMatch()) << run.out;
        // The host must report the absolute path, whichever form it was given.
        EXPECT_EQ(reported.captured(2), QDir(folder).absolutePath());
        EXPECT_EQ(QDir(folder).entryList({"*.png"}, QDir::Files).size(), reported.captured(1).toInt());
    }
}

TEST(KravoHost, AnUnreadableGridTextsFileFailsTheLoadCleanly) {
    testkit::TestDatabase database;
    // The grid texts are read beside the host's executable: a copy of the host in a folder of its own,
    // where the file is a folder (unreadable whoever runs the test).
    QTemporaryDir dir;
    const QString host = dir.filePath("kravo-host");
    ASSERT_TRUE(QFile::copy(KRAVO_HOST_PATH, host));
    ASSERT_TRUE(QDir(dir.path()).mkdir("traducaodevexpress.ini"));

    // The copy stands alone in its folder, so the module's path is passed explicitly.
    const HostRun run = runHost(host, {"--module", KRAVO_MODULE_PATH, "--snapshot", dir.filePath("fotos"),
                                       "--server", QString::fromStdString(database.connectionString())});
    // An exception that escaped would abort the process, which counts as a crash and usually
    // prints "terminate"; both are ruled out, leaving an ordinary exit with code 1.
    EXPECT_FALSE(run.crashed) << run.err;
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, HasSubstr("kravo-host: The module did not load: Cannot read file \"" +
                                   dir.filePath("traducaodevexpress.ini").toStdString() + "\""));
    EXPECT_THAT(run.err, ::testing::Not(HasSubstr("terminate")));
}

TEST(KravoHost, ASettingsFileOthersMayReadFailsTheLoadWithTheReason) {
    testkit::TestDatabase database;
    QTemporaryDir dir;
    QFile settings(dir.filePath("kravo_integracao.conf"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("ROLE PASSWORD=SEGREDO\n");
    // Closed before the host starts, so that the text is written out to the file.
    settings.close();
    // Replaces the whole set of permissions: read and write for the owner, nothing for the group,
    // read for others, which is 0604. The last one alone has to be enough for the refusal.
    settings.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);

    const HostRun run = runHost(KRAVO_HOST_PATH,
                                {"--snapshot", dir.filePath("fotos"), "--server",
                                 QString::fromStdString(database.connectionString())},
                                settings.fileName());
    EXPECT_FALSE(run.crashed) << run.err;
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, HasSubstr("kravo-host: The module did not load: Settings file \"" +
                                   settings.fileName().toStdString() + "\" has group or world access"));
    // The message names the file and the reason but must not repeat what the file contains.
    EXPECT_THAT(run.err, ::testing::Not(HasSubstr("SEGREDO")));
}
