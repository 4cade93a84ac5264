#pragma once

#include <QPushButton>
#include <QStringList>
#include <QTreeWidget>

#include <vector>

#include "platform/ui/Form.h"

// A short list of log entries tied to one entry (its attempts, or the failures it settled): the
// user picks the one to go to with a double click, Enter or the OK button.
class LogLinksWindow : public platform::ui::Form {
  public:
    struct Texts {
        QString title, heading, ok, cancel;
        QStringList columns;
    };
    struct Row {
        long long id = 0;
        QStringList cells;
        bool failed = false;
    };

    LogLinksWindow(const Texts& texts, const std::vector<Row>& rows);

    // The id of the row picked; 0 when none was.
    long long chosenId() const;
    void choose(int row);

    QTreeWidget* list;
    QPushButton *okButton, *cancelButton;

  private:
    std::vector<long long> ids_;
};
