/*
 * Shows message boxes and the save dialog, and lets an installed DialogScript take the user's
 * place in both. The convenience calls end in messageBox(), which asks the application for a
 * script first and runs a real box only without one; askSaveFileName() chooses the same way. Modal
 * windows reach the script through modalShown(). The folder of the last chosen file is kept for
 * the life of the process and shared by later save dialogs.
 */
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

#include <memory>
#include <stdexcept>
#include <utility>

#include "platform/ui/Application.h"
#include "platform/ui/Form.h"

namespace platform::ui {

const char* messageTitle(MessageKind kind) {
    switch (kind) {
        case MessageKind::Warning:
            return "Advertência";
        case MessageKind::Information:
            return "Informação";
        case MessageKind::Error:
            return "Erro";
        case MessageKind::Confirmation:
            return "Confirmação";
    }
    // Only a value outside the enumerators gets here.
    return "";
}

namespace {

using Choices = std::vector<std::pair<QPushButton*, ModalResult>>;

// The box shows its text as plain text: messages quote names and answers from the database and peers.
std::unique_ptr<QMessageBox> makeMessageBox(MessageKind kind, const std::string& text, MessageButtons buttons,
                                            Choices& choices) {
    // Starts without standard buttons, so only those added below, with their own captions, appear.
    // The box owns the buttons, so the pointers in choices are good only while it lives.
    auto box = std::make_unique<QMessageBox>(kind == MessageKind::Warning       ? QMessageBox::Warning
                                             : kind == MessageKind::Information ? QMessageBox::Information
                                             : kind == MessageKind::Error       ? QMessageBox::Critical
                                                                                : QMessageBox::Question,
                                             QString::fromUtf8(messageTitle(kind)), QString(),
                                             QMessageBox::NoButton, QApplication::activeWindow());
    box->setTextFormat(Qt::PlainText);
    box->setText(QString::fromStdString(text));
    auto add = [&](const char* caption, QMessageBox::ButtonRole role, ModalResult result) {
        choices.emplace_back(box->addButton(QString::fromUtf8(caption), role), result);
    };
    switch (buttons) {
        case MessageButtons::Ok:
            add("OK", QMessageBox::AcceptRole, ModalResult::Ok);
            break;
        case MessageButtons::YesNo:
            add("&Sim", QMessageBox::YesRole, ModalResult::Yes);
            add("&Não", QMessageBox::NoRole, ModalResult::No);
            break;
        case MessageButtons::YesNoCancel:
            add("&Sim", QMessageBox::YesRole, ModalResult::Yes);
            add("&Não", QMessageBox::NoRole, ModalResult::No);
            add("Cancela", QMessageBox::RejectRole, ModalResult::Cancel);
            break;
    }
    return box;
}

}  // namespace

ModalResult messageBox(MessageKind kind, const std::string& text, MessageButtons buttons) {
    Choices choices;
    if (DialogScript* script = Application::instance().script()) {
        // The hook gets a box that is shown but not executed; the result comes from
        // messageShown(), whatever button the hook clicks.
        if (script->onMessageBox) {
            const std::unique_ptr<QMessageBox> box = makeMessageBox(kind, text, buttons, choices);
            box->show();
            script->onMessageBox(*box);
        }
        return script->messageShown({kind, messageTitle(kind), text, buttons});
    }
    const std::unique_ptr<QMessageBox> box = makeMessageBox(kind, text, buttons, choices);
    box->exec();
    for (const auto& [button, result] : choices)
        if (box->clickedButton() == button)
            return result;
    // No listed button was clicked. A YesNo box then yields Cancel, which neither of its buttons
    // stands for, so callers should test for Yes rather than for "not No".
    return buttons == MessageButtons::Ok ? ModalResult::Ok : ModalResult::Cancel;
}

namespace {

QString& lastSaveFolder() {
    static QString folder;
    return folder;
}

}  // namespace

std::string saveFolder() {
    // An empty path would make QDir mean the current folder, which exists, so emptiness is tested
    // first. A remembered folder may also have been removed since.
    if (!lastSaveFolder().isEmpty() && QDir(lastSaveFolder()).exists())
        return lastSaveFolder().toStdString();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return (QDir(documents).exists() ? documents : QDir::homePath()).toStdString();
}

std::string askSaveFileName(const std::string& title, const std::string& suggestedName,
                            const std::string& filter) {
    std::string chosen;
    if (DialogScript* script = Application::instance().script())
        chosen = script->saveFileAsked(title, suggestedName, filter);
    else
        chosen =
            QFileDialog::getSaveFileName(
                QApplication::activeWindow(), QString::fromStdString(title),
                QDir(QString::fromStdString(saveFolder())).filePath(QString::fromStdString(suggestedName)),
                QString::fromStdString(filter))
                .toStdString();
    // Choosing /data/out/list.csv makes /data/out the next starting folder; a cancelled dialog
    // leaves the remembered one alone. Scripted choices count too.
    if (!chosen.empty())
        lastSaveFolder() = QFileInfo(QString::fromStdString(chosen)).absolutePath();
    return chosen;
}

void showWarning(const std::string& text) {
    messageBox(MessageKind::Warning, text, MessageButtons::Ok);
}
void showInformation(const std::string& text) {
    messageBox(MessageKind::Information, text, MessageButtons::Ok);
}
void showError(const std::string& text) {
    messageBox(MessageKind::Error, text, MessageButtons::Ok);
}
ModalResult confirm(const std::string& text, MessageButtons buttons) {
    return messageBox(MessageKind::Confirmation, text, buttons);
}

DialogScript::DialogScript() {
    Application::instance().setScript(this);
}

DialogScript::~DialogScript() {
    // When a newer script has replaced this one, the newer stays installed.
    if (Application::instance().script() == this)
        Application::instance().setScript(nullptr);
}

std::vector<std::string> DialogScript::shownTexts() const {
    std::vector<std::string> texts;
    for (const Shown& s : shown_)
        texts.push_back(s.text);
    return texts;
}

// Records the message before looking for an answer, so a box that fails for want of one still
// appears in shown(). With Yes and No queued, a warning followed by two confirmations gets Ok,
// Yes, No: an Ok box takes nothing from the queue.
ModalResult DialogScript::messageShown(const Shown& message) {
    shown_.push_back(message);
    if (message.buttons == MessageButtons::Ok)
        return ModalResult::Ok;  // nothing to choose
    if (answers_.empty())
        throw std::logic_error("no scripted answer for the message box: " + message.text);
    const ModalResult result = answers_.front();
    answers_.pop_front();
    return result;
}

// The request is recorded even when no callback is set and the call throws.
std::string DialogScript::saveFileAsked(const std::string& title, const std::string& suggestedName,
                                        const std::string& filter) {
    suggestedFileNames.push_back(suggestedName);
    saveFileTitles.push_back(title);
    saveFileFilters.push_back(filter);
    if (!onSaveFile)
        throw std::logic_error("no script for the save dialog of " + suggestedName);
    return onSaveFile(suggestedName);
}

// Runs in place of the window's event loop: Form::showModal() goes on once onModal returns, and
// Form throws when the callback left the window open.
void DialogScript::modalShown(Form& form) {
    modalWindows.push_back(form.objectName().toStdString());
    if (!onModal)
        throw std::logic_error("no script for the modal window " + form.objectName().toStdString());
    onModal(form);
}

}  // namespace platform::ui
