#include "platform/ui/PlainText.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>

namespace platform::ui {
namespace {

constexpr const char* kFilterName = "PlainTextToolTips";

// Qt shows every tooltip in one label of its own, a window of the tooltip type, which it polishes
// before it first sets a text: from then on that label reads its texts as plain text.
class PlainTextToolTips : public QObject {
  public:
    explicit PlainTextToolTips(QObject* application) : QObject(application) { setObjectName(kFilterName); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish)
            if (auto* label = qobject_cast<QLabel*>(watched); label && label->windowType() == Qt::ToolTip)
                label->setTextFormat(Qt::PlainText);
        return false;
    }
};

}  // namespace

void showToolTipsAsPlainText() {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || application->findChild<QObject*>(kFilterName, Qt::FindDirectChildrenOnly))
        return;
    application->installEventFilter(new PlainTextToolTips(application));  // owned by the application
}

QString literalCaption(const QString& text) {
    return QString(text).replace('&', QStringLiteral("&&"));
}

}  // namespace platform::ui
