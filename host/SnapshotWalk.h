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
    SnapshotWalk(const QString& folder, int language);
    // Says how many pictures were written and where.
    void report() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    using Step = std::function<void(QWidget& window)>;
    void windowShown(QWidget* window);
    void record(QWidget& window, const QString& state);
    // The next window shown gets this step.
    void expect(Step step) { expected_.push_back(std::move(step)); }

    void walkConsole(QWidget& console);
    void walkEditor(QWidget& editor, const QString& state);
    void walkLogViewer(QWidget& viewer);
    // This month's entries, whatever their situation.
    static void searchThisMonth(QWidget& viewer);

    QString folder_;
    QString language_;
    int count_ = 0;
    bool consoleSeen_ = false;
    std::deque<Step> expected_;
};
