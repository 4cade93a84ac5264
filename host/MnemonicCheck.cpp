/*
 * Reads the texts of a window's controls for two reports, the Alt keys that several texts claim
 * and the list of captions. Both walk all descendant widgets, skip hidden ones and those of other
 * windows, and choose the text by widget type. Visibility is judged relative to the window, so the
 * window itself need not be on screen.
 */
#include "host/MnemonicCheck.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QTabBar>

#include <map>

namespace {

void addMnemonic(std::map<QString, QStringList>& byKey, const QString& text) {
    // "&Sair" and "&sair" both give "Alt+S"; a text without a mnemonic, or with only an escaped
    // "&&", gives an empty sequence and is left out.
    const QKeySequence key = QKeySequence::mnemonic(text);
    if (!key.isEmpty())
        byKey[key.toString(QKeySequence::PortableText)] << text;
}

}  // namespace

QStringList duplicateMnemonics(const QWidget& window) {
    std::map<QString, QStringList> byKey;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        // The search is recursive and also finds dialogs and popups parented to this window; their
        // window() is their own.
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
    // The map is ordered by key, so the report comes out in the same order for the same texts.
    for (const auto& [key, texts] : byKey)
        if (texts.size() > 1)
            clashes << key + ": " + texts.join(", ");
    return clashes;
}

QStringList captionsOf(const QWidget& window) {
    QStringList captions{"window\t" + window.windowTitle()};
    // Line breaks become blanks to keep each caption on one line, and blank texts are dropped. A
    // widget without an object name is listed under its class name.
    const auto add = [&](const QWidget* w, const QString& text) {
        if (!text.trimmed().isEmpty())
            captions << (w->objectName().isEmpty() ? QString(w->metaObject()->className())
                                                   : w->objectName()) +
                            "\t" + QString(text).replace('\n', ' ');
    };
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (w->window() != &window || !w->isVisibleTo(&window))
            continue;
        // What a grid's cells show is data, not a caption; its header is.
        bool inCell = false;
        // Starts at the parent, so a view is not inside itself. A header is a child of its view
        // and is skipped here; its captions come from the view's model below.
        for (const QWidget* p = w->parentWidget(); p && p != &window; p = p->parentWidget())
            inCell = inCell || qobject_cast<const QAbstractItemView*>(p);
        if (inCell)
            continue;
        if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            add(w, button->text());
        else if (const auto* label = qobject_cast<const QLabel*>(w))
            add(w, label->text());
        else if (const auto* group = qobject_cast<const QGroupBox*>(w))
            add(w, group->title());
        else if (const auto* tabs = qobject_cast<const QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                add(w, tabs->tabText(i));
        // A header is part of its view, whose captions are read once.
        if (const auto* view = qobject_cast<const QAbstractItemView*>(w);
            view && view->model() && !qobject_cast<const QHeaderView*>(w)) {
            // The model is asked, not the screen, so columns that are hidden or scrolled out of
            // sight are listed too.
            for (int c = 0; c < view->model()->columnCount(); ++c)
                add(w, view->model()->headerData(c, Qt::Horizontal).toString());
        }
    }
    return captions;
}
