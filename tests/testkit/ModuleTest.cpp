/*
 * Sets up and tears down the module around each test and gives tests helpers to click, take
 * pictures and read query columns. The constructor synchronises the module through the host's
 * connection, then adjusts global state: the read server and the application's exception hook. The
 * destructor undoes this, because those globals outlive the test object.
 */
#include "tests/testkit/ModuleTest.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

#include <cstdlib>

#include "frame/U_Datamodule_Library.h"
#include "module/Exports.h"
#include "platform/ui/Application.h"

namespace testkit {

ModuleTest::ModuleTest(const std::string& hostUser, WindowErrors windowErrors) : DatabaseTest(hostUser) {
    DBSync(0, host.get(), 0);
    // The windows that only read then use a read-only session of their own on the test database, as
    // they would on a standby.
    if (std::getenv("KRAVO_TEST_READ_CONNECTION")) {
        const std::string conninfo = database.connectionString();
        // Cuts the string at its last " user=", dropping the user and whatever follows: "host=h
        // dbname=d user=u" becomes "host=h dbname=d".
        DataModule_Library->useReadServer(conninfo.substr(0, conninfo.rfind(" user=")));
    }
    // This has to follow DBSync, which installs the module's own error dialog, or the collecting
    // hook would be replaced.
    if (windowErrors == WindowErrors::Collected)
        platform::ui::Application::instance().setExceptionHook(
            [this](const std::exception& e) { errors.push_back(e.what()); });
}

ModuleTest::~ModuleTest() {
    // The console goes first, while the hook and the connections it may use still exist. The hook
    // holds this object's address, so it is cleared before errors is destroyed. The base class
    // releases the host's connection and the database after this body.
    if (F_ConsoleIntegracao)
        platform::ui::Application::instance().destroyForm(F_ConsoleIntegracao);
    platform::ui::Application::instance().setExceptionHook(nullptr);
    DataModule_Library->useReadServer("");
    DataModule_Library->Database1.close();
}

TF_ConsoleIntegracao& ModuleTest::openConsole() {
    Ex_F_ConsoleIntegracao(0, 0);
    return *F_ConsoleIntegracao;
}

void ModuleTest::userClick(platform::ui::SpeedButton* button) {
    button->QToolButton::click();
}

void ModuleTest::codeClick(platform::ui::SpeedButton* button) {
    platform::ui::Application::instance().dispatch([button] { button->runClickHandler(); });
}

void ModuleTest::screenshot(QWidget& window, const QString& name) {
    QCoreApplication::sendPostedEvents();  // pending layouts, as the user's screen has them
    window.grab().save(outputPath(name + ".png"));
}

QString ModuleTest::outputPath(const QString& fileName) {
    QDir().mkpath(SCREENSHOT_DIR);
    return QDir(SCREENSHOT_DIR).filePath(fileName);
}

std::vector<std::string> ModuleTest::columnValues(const platform::db::Query& q, int column) {
    std::vector<std::string> values;
    if (!q.active())
        return values;
    for (int row = 0; row < q.recordCount(); ++row)
        values.push_back(q.rowValue(row, column).toString());
    return values;
}

std::vector<std::string> ModuleTest::columnValues(const platform::db::Query& q,
                                                  const std::string& fieldName) {
    // A closed query returns here, before the field name is looked up.
    if (!q.active())
        return {};
    return columnValues(q, q.fieldByName(fieldName).index());
}

}  // namespace testkit
