#pragma once

#include <QObject>
#include <QString>

// Headless runs: writes a PNG of each window as it is shown, then closes it so that the run goes on.
class SnapshotRecorder : public QObject {
  public:
    explicit SnapshotRecorder(const QString& folder);
    // Says how many pictures were written and where, also when there were none.
    void report() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void record(QWidget* window);
    QString folder_;
    int count_ = 0;
};
