#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The Alt+letter keys of a window's shown controls (buttons, labels with a buddy, group boxes, tabs)
// that more than one control answers, each as "Alt+P: &Período, &Pré-visualizar". Such a key only
// moves the focus between its controls instead of running one.
QStringList duplicateMnemonics(const QWidget& window);
// The fixed texts a window shows: its title, its shown buttons, labels, group boxes, tabs and
// column captions, each as "objectName\ttext", for comparing a window across languages.
QStringList captionsOf(const QWidget& window);
