/*
 * Watches the whole application for windows being shown, saves a picture of each visible one and
 * closes it, which lets a run without a user go on. The event filter only schedules the work;
 * record does it once control is back in the event loop. The QApplication must exist before the
 * recorder is constructed.
 */
#include "host/SnapshotRecorder.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>

SnapshotRecorder::SnapshotRecorder(const QString& folder) : folder_(QDir(folder).absolutePath()) {
    QDir().mkpath(folder_);
    qApp->installEventFilter(this);
}

bool SnapshotRecorder::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::Show && widget && widget->isWindow()) {
        // The window may be deleted or hidden before the timer fires; QPointer then reads as null.
        QPointer<QWidget> window(widget);
        QTimer::singleShot(0, this, [this, window] {
            if (window && window->isVisible())
                record(window);
        });
    }
    // False lets the event go on to the window.
    return false;
}

void SnapshotRecorder::record(QWidget* window) {
    // A window shown maximized gets its final geometry from the window system a moment later.
    QApplication::processEvents();
    const QString name =
        window->objectName().isEmpty() ? window->metaObject()->className() : window->objectName();
    // The running number has at least two digits, so a first window named F_X gives "01-F_X.png".
    const QString file =
        QDir(folder_).filePath(QString("%1-%2.png").arg(++count_, 2, 10, QChar('0')).arg(name));
    window->grab().save(file);
    std::printf("kravo-host: %s\n", qPrintable(file));
    window->close();
}

void SnapshotRecorder::report() const {
    if (count_ == 0)
        std::printf("kravo-host: no window was shown, so no snapshot was written to %s\n",
                    qPrintable(folder_));
    else
        std::printf("kravo-host: wrote %d snapshot(s) to %s\n", count_, qPrintable(folder_));
}
