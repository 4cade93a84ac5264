// Qt's own dialogs as the module shows them: in the interface language, opening in a sensible folder.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

#include "platform/language/Language.h"
#include "platform/ui/Dialogs.h"

using platform::ui::LanguageDispatcher;

TEST(QtTranslation, QtsOwnButtonsFollowTheActiveLanguage) {
    // Builds a new box on each call, so the button's text comes from the translation in force at
    // that moment.
    const auto cancel = [] {
        QDialogButtonBox box(QDialogButtonBox::Cancel);
        return box.button(QDialogButtonBox::Cancel)->text().toStdString();
    };
    {
        LanguageDispatcher dispatcher({"Portuguese", "Spanish", "English"});
        // Locales pair with the languages by position. The empty one installs no translation for
        // English, which leaves Qt's own source texts. Portuguese, the first, is active without
        // being chosen.
        dispatcher.setQtLocales({"pt_BR", "es", ""});
        EXPECT_EQ(cancel(), "Cancelar");
        EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Save As").toStdString(), "Salvar como");
        dispatcher.setActiveLanguage(2);
        EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Save As").toStdString(), "Guardar como");
        dispatcher.setActiveLanguage(3);
        EXPECT_EQ(cancel(), "Cancel");
        // Goes back to Spanish before the scope ends. Had English stayed active, the check after
        // the block would pass even if the translation were left installed.
        dispatcher.setActiveLanguage(2);
    }
    EXPECT_EQ(cancel(), "Cancel") << "a dispatcher that goes takes its translation with it";
}

TEST(SaveDialog, OpensInTheLastFolderUsedElseTheDocumentsElseTheHomeFolder) {
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("HOME");
    // Both variables steer where Qt looks for the user's folders: a configuration folder set
    // outside the test could name a documents folder elsewhere.
    qputenv("HOME", home.path().toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(platform::ui::saveFolder(), home.path().toStdString()) << "no documents folder yet";
    ASSERT_TRUE(QDir(home.path()).mkdir("Documents"));
    EXPECT_EQ(platform::ui::saveFolder(), (home.path() + "/Documents").toStdString());

    ASSERT_TRUE(QDir(home.path()).mkpath("exports/2027"));
    const std::string chosen = (home.path() + "/exports/2027/recursos.csv").toStdString();
    {
        platform::ui::DialogScript script;
        script.onSaveFile = [&](const std::string&) { return chosen; };
        EXPECT_EQ(platform::ui::askSaveFileName("Exportar", "recursos.csv", "*.csv"), chosen);
        // A cancelled dialog returns an empty name and must not replace the remembered folder,
        // which is still exports/2027 after the block.
        script.onSaveFile = [](const std::string&) { return std::string(); };
        EXPECT_EQ(platform::ui::askSaveFileName("Exportar", "recursos.csv", "*.csv"), "") << "cancelled";
    }
    EXPECT_EQ(platform::ui::saveFolder(), (home.path() + "/exports/2027").toStdString());
    // Removes the remembered folder with its parent, so the choice falls back to the documents
    // folder, which still exists.
    ASSERT_TRUE(QDir(home.path() + "/exports").removeRecursively());
    EXPECT_EQ(platform::ui::saveFolder(), (home.path() + "/Documents").toStdString())
        << "a folder that is gone is not offered";
    qputenv("HOME", savedHome);
}
