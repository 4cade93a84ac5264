#pragma once

#include <QObject>
#include <QString>

#include <deque>
#include <functional>

class QWidget;

// Review runs: walks the console of the demo database through its windows and states as a user
// would, writing a PNG of each, named after the language, the window and the state. Modal windows
// run their own loops, so the walk goes on inside them: each window shown gets the next expected
// step, message boxes are recorded and answered, anything unexpected is recorded and closed.
class SnapshotWalk : public QObject {
  public:
    using Step = std::function<void(QWidget& window)>;

    SnapshotWalk(const QString& folder, int language);
    // Says how many pictures were written and where.
    void report() const;
    // A walk as a user who administers none of the shown resource's API: only the read-only editor.
    void walkAsNonAdministrator() { nonAdministrator_ = true; }

    // A PNG of the window as shown, with a pop-up that is open over it.
    void record(QWidget& window, const QString& state, QWidget* popup = nullptr);
    // Where a file of the window in that state goes ("pdf", "png"); counted and said as written.
    QString fileFor(const QString& window, const QString& state, const QString& extension);
    // The next window shown gets this step.
    void expect(Step step) { expected_.push_back(std::move(step)); }
    // Names the message boxes shown from now on after what brought them up.
    void setMessageContext(const QString& context) { messageContext_ = context; }
    int language() const { return language_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void windowShown(QWidget* window);

    void walkConsole(QWidget& console);
    void walkReadOnlyEditor(QWidget& console);
    void walkEditor(QWidget& editor, const QString& state);
    void walkLogViewer(QWidget& viewer);
    // This month's entries, whatever their situation.
    static void searchThisMonth(QWidget& viewer);

    QString folder_;
    int language_;
    QString languageTag_;
    QString messageContext_;
    int count_ = 0;
    bool consoleSeen_ = false;
    bool nonAdministrator_ = false;
    std::deque<Step> expected_;
};
