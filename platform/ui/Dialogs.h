#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

class QMessageBox;

namespace platform::ui {

class Form;
class WorkProgress;

// What a modal window or message box ended with; the numbers are the ones the module compares with.
enum class ModalResult { None = 0, Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

enum class MessageKind { Warning, Information, Error, Confirmation };
enum class MessageButtons { Ok, YesNo, YesNoCancel };

// Standard message boxes with the Portuguese titles and button captions.
void showWarning(const std::string& text);
void showInformation(const std::string& text);
void showError(const std::string& text);
ModalResult confirm(const std::string& text, MessageButtons buttons = MessageButtons::YesNo);
ModalResult messageBox(MessageKind kind, const std::string& text, MessageButtons buttons);

const char* messageTitle(MessageKind kind);

// The save dialog: the file the user chose (UTF-8 path), or empty when he cancelled. filter is in
// Qt's form, "Arquivos CSV (*.csv)".
std::string askSaveFileName(const std::string& title, const std::string& suggestedName,
                            const std::string& filter);
// Where the save dialog opens: the folder of the file last chosen in it, else the user's documents
// folder, else his home folder; never the process's working folder.
std::string saveFolder();

// Stands in for the user in tests: answers message boxes from a queue, records what was shown, and
// hands each modal window to a callback that plays the user's part and closes it.
class DialogScript {
  public:
    struct Shown {
        MessageKind kind;
        std::string title;
        std::string text;
        MessageButtons buttons;
    };

    DialogScript();  // installs itself on the application
    ~DialogScript();
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    void answer(ModalResult result) { answers_.push_back(result); }
    const std::vector<Shown>& shown() const { return shown_; }
    std::vector<std::string> shownTexts() const;
    size_t pendingAnswers() const { return answers_.size(); }

    // Answers a save dialog from the suggested name; empty cancels. Without it a save dialog fails.
    std::function<std::string(const std::string& suggestedName)> onSaveFile;
    std::vector<std::string> suggestedFileNames;
    std::vector<std::string> saveFileTitles, saveFileFilters;  // as each save dialog showed them

    // Called with each window shown modally; it must close the window (a modal result or close()).
    std::function<void(Form&)> onModal;
    std::vector<std::string> modalWindows;  // object names, in the order they were shown
    // Called each time long work reports its progress, as the user sees it; may click "Cancelar".
    std::function<void(WorkProgress&)> onProgress;
    // When set, each message box is also built and shown as the user would see it, and handed here
    // before its scripted answer is taken.
    std::function<void(QMessageBox&)> onMessageBox;

    ModalResult messageShown(const Shown& message);
    void modalShown(Form& form);
    std::string saveFileAsked(const std::string& title, const std::string& suggestedName,
                              const std::string& filter);

  private:
    std::deque<ModalResult> answers_;
    std::vector<Shown> shown_;
};

}  // namespace platform::ui
