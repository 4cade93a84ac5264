#pragma once

#include <QString>

#include <string>
#include <vector>

#include "console/U_ConsoleIntegracao.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "tests/testkit/DatabaseTest.h"

class QWidget;

namespace testkit {

// The module loaded into the test process and synchronised (DBSync) with a fresh copy of the
// reference database through the host's connection; message boxes and modal windows are scripted.
class ModuleTest : public DatabaseTest {
  protected:
    // Errors that escape window events: collected in `errors`, or shown in the module's own error
    // dialog as DBSync installs it.
    enum class WindowErrors { Collected, ShownByTheModule };

    explicit ModuleTest(const std::string& hostUser = "postgres",
                        WindowErrors windowErrors = WindowErrors::Collected);
    ~ModuleTest() override;

    // The console as the host opens it without waiting for it.
    static TF_ConsoleIntegracao& openConsole();
    // A click of the user: through the dispatcher, and nothing when the button is disabled.
    static void userClick(platform::ui::SpeedButton* button);
    // A click made by code (a menu item, a shortcut): runs the handler whatever the button's state.
    static void codeClick(platform::ui::SpeedButton* button);
    // Saves the window as the user's screen shows it, as <name>.png in the build's screenshot folder.
    static void screenshot(QWidget& window, const QString& name);
    // A file of that name in the build's screenshot folder, which is made when missing.
    static QString outputPath(const QString& fileName);
    // The values of one column of a query as texts, in row order, read without moving its cursor;
    // none while the query is closed.
    static std::vector<std::string> columnValues(const platform::db::Query& q, int column);
    static std::vector<std::string> columnValues(const platform::db::Query& q, const std::string& fieldName);

    platform::ui::DialogScript script;
    std::vector<std::string> errors;
};

}  // namespace testkit
