#include "host/MnemonicCheck.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QTabBar>

#include <map>

namespace {

void addMnemonic(std::map<QString, QStringList>& byKey, const QString& text) {
    const QKeySequence key = QKeySequence::mnemonic(text);
    if (!key.isEmpty())
        byKey[key.toString(QKeySequence::PortableText)] << text;
}

}  // namespace

QStringList duplicateMnemonics(const QWidget& window) {
    std::map<QString, QStringList> byKey;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (w->window() != &window || !w->isVisibleTo(&window))
            continue;
        if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            addMnemonic(byKey, button->text());
        else if (const auto* label = qobject_cast<const QLabel*>(w); label && label->buddy())
            addMnemonic(byKey, label->text());
        else if (const auto* group = qobject_cast<const QGroupBox*>(w))
            addMnemonic(byKey, group->title());
        else if (const auto* tabs = qobject_cast<const QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                addMnemonic(byKey, tabs->tabText(i));
    }
    QStringList clashes;
    for (const auto& [key, texts] : byKey)
        if (texts.size() > 1)
            clashes << key + ": " + texts.join(", ");
    return clashes;
}
