#include "platform/ui/PlainText.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>

namespace platform::ui {
namespace {

// Qt shows every tooltip in one label of its own, a window of the tooltip type, which it polishes
// before it first sets a text: from then on that label reads its texts as plain text.
class PlainTextToolTips : public QObject {
  public:
    explicit PlainTextToolTips(QObject* application) : QObject(application) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish)
            if (auto* label = qobject_cast<QLabel*>(watched); label && label->windowType() == Qt::ToolTip)
                label->setTextFormat(Qt::PlainText);
        return false;
    }
};

// The filter's code lives in the module, which a host may unload before its application goes: the
// filter goes first.
class InstalledFilter {
  public:
    ~InstalledFilter() { delete filter.data(); }
    QPointer<PlainTextToolTips> filter;
};

InstalledFilter& installed() {
    static InstalledFilter once;  // made on first use: windows may be made while the module loads
    return once;
}

}  // namespace

void showToolTipsAsPlainText() {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || installed().filter)
        return;
    installed().filter = new PlainTextToolTips(application);  // goes with the application or the module
    application->installEventFilter(installed().filter);
}

QString literalCaption(const QString& text) {
    return QString(text).replace('&', QStringLiteral("&&"));
}

}  // namespace platform::ui
