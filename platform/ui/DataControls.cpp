#include "platform/ui/DataControls.h"

#include <QKeyEvent>

#include "platform/db/FieldKind.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"

namespace platform::ui {
namespace {

// A control that cannot write its field is disabled; it enables itself again only when it was the
// one that disabled it, so that a window's own locking of the control stays.
void followEditable(QWidget& control, bool editable, bool& disabledForField) {
    // The flag turns true only if the control was enabled at that moment, and stays true over
    // repeated calls. A control the window had already disabled leaves it false, so a later
    // editable field does not enable it.
    if (!editable) {
        disabledForField = disabledForField || control.isEnabled();
        control.setEnabled(false);
    } else if (disabledForField) {
        disabledForField = false;
        control.setEnabled(true);
    }
}

}  // namespace

void FieldLink::bind(db::DataSource* source, std::string fieldName) {
    // Leaves the old source first, so that binding again does not keep notifications coming from
    // it. A null source just unbinds, and the refresh then shows the control empty.
    if (linkedSource())
        linkedSource()->removeLink(this);
    fieldName_ = std::move(fieldName);
    if (source)
        source->addLink(this);
    refresh_();
}

db::Field* FieldLink::field() const {
    db::Query* q = linkedSource() ? linkedSource()->dataSet() : nullptr;
    return q && q->active() ? q->findField(fieldName_) : nullptr;
}

bool FieldLink::editable() const {
    const db::Field* f = field();
    // Only a query with cached updates counts as writable; with no field the answer is false as
    // well.
    return f && f->query().cachedUpdates();
}

void FieldLink::write(const db::Variant& value) {
    db::Field* f = field();
    if (!f)
        return;
    // Only a browsing query needs edit(); one in another state, such as after an insert, takes the
    // value as it is.
    if (f->query().state() == db::DataSetState::Browse)
        f->query().edit();
    f->setValue(value);
}

void FieldLink::dataChanged(const db::Field* changed) {
    // A null argument stands for a change that is not limited to one field, so it refreshes as
    // well.
    if (!changed || changed == field())
        refresh_();
}

DBEdit::DBEdit(QWidget* parent, const char* name) : QLineEdit(parent), link_([this] { refresh(); }) {
    setObjectName(name);
    // textEdited fires for the user's typing but not for setText, so refresh() can fill the box
    // without marking it as modified.
    connect(this, &QLineEdit::textEdited, this, [this] { modified_ = true; });
    connectDispatched(this, &QLineEdit::returnPressed, this, [this] { updateRecord(); });
}

void DBEdit::refresh() {
    const db::Field* f = link_.field();
    QString shown = f ? QString::fromStdString(f->asString()) : QString();
    // A Brazilian workstation reads and types the decimal comma; writing takes a point as well.
    if (f && f->kind() == db::FieldKind::Float)
        shown.replace('.', ',');
    setText(shown);
    QLineEdit::setReadOnly(readOnly_ || !link_.editable());
    // The box now matches the field; typed text not yet written has been replaced and will not be
    // written later.
    modified_ = false;
}

void DBEdit::setReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    QLineEdit::setReadOnly(readOnly_ || !link_.editable());
}

void DBEdit::updateRecord() {
    if (!modified_)
        return;
    // Cleared before the write, so that a value the field rejects with an exception is not tried
    // again on the next focus change unless the user edits it.
    modified_ = false;
    link_.write(text().toStdString());
}

void DBEdit::keyPressEvent(QKeyEvent* event) {
    int key = event->key();
    // The handler runs on a copy of the key code. If it throws, the dispatcher deals with the
    // error and the key, unless already set to 0, still reaches the box.
    if (onKeyDown)
        Application::instance().dispatch([&] { onKeyDown(key); });
    if (key)
        QLineEdit::keyPressEvent(event);
}

void DBEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // The leave handler is about moving on inside the window; a window that closes or loses the
    // active state to another one does not leave its fields.
    const bool leavesWindow =
        event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason;
    // One dispatch covers both steps: when writing the text throws, onExit does not run on a value
    // that never got into the field.
    Application::instance().dispatch([this, leavesWindow] {
        updateRecord();
        if (onExit && !leavesWindow)
            onExit();
    });
}

DBCheckBox::DBCheckBox(QWidget* parent, const char* name, const QString& caption, db::Variant valueChecked,
                       db::Variant valueUnchecked)
    : QCheckBox(caption, parent),
      link_([this] { refresh(); }),
      checked_(std::move(valueChecked)),
      unchecked_(std::move(valueUnchecked)) {
    setObjectName(name);
    connectDispatched(this, &QCheckBox::toggled, this, [this](bool on) {
        // setChecked in refresh() fires toggled too; without this test, merely showing a record
        // would write to it and put the query into edit state.
        if (!refreshing_)
            link_.write(on ? checked_ : unchecked_);
    });
}

void DBCheckBox::refresh() {
    refreshing_ = true;
    const db::Field* f = link_.field();
    // Compared as text, so a number and a string of the same spelling match. Null or any value
    // other than the checked one shows as unchecked.
    setChecked(f && !f->isNull() && f->asString() == checked_.toString());
    followEditable(*this, link_.editable(), disabledForField_);
    refreshing_ = false;
}

DBComboBox::DBComboBox(QWidget* parent, const char* name) : QComboBox(parent), link_([this] { refresh(); }) {
    setObjectName(name);
    markFocus(*this);
    connectDispatched(this, &QComboBox::activated, this, [this](int index) {
        if (!refreshing_ && index >= 0)
            link_.write(values_.at(static_cast<size_t>(index)));
    });
}

void DBComboBox::setItems(const std::vector<std::pair<QString, db::Variant>>& itemsAndValues) {
    refreshing_ = true;
    clear();
    values_.clear();
    for (const auto& [item, value] : itemsAndValues) {
        addItem(item);
        values_.push_back(value);
    }
    refreshing_ = false;
    refresh();
}

void DBComboBox::refresh() {
    refreshing_ = true;
    const db::Field* f = link_.field();
    int index = -1;
    // A null field or an unlisted value leaves -1, no selection. The loop does not stop at a
    // match, so of equal values the last wins: 1, 2, 2 with field value 2 selects index 2.
    for (size_t i = 0; f && !f->isNull() && i < values_.size(); ++i)
        if (values_[i].toString() == f->asString())
            index = static_cast<int>(i);
    setCurrentIndex(index);
    followEditable(*this, link_.editable(), disabledForField_);
    refreshing_ = false;
}

void DBLookupComboBox::setList(db::Query& list, const std::string& keyField, const std::string& listField) {
    std::vector<std::pair<QString, db::Variant>> items;
    const db::Field& key = list.fieldByName(keyField);
    const db::Field& text = list.fieldByName(listField);
    // The rows are copied once and no link to the list is kept, so later changes in it show only
    // after another setList.
    for (int row = 0; row < list.recordCount(); ++row)
        items.emplace_back(QString::fromStdString(list.rowValue(row, text.index()).toString()),
                           list.rowValue(row, key.index()));
    setItems(items);
}

LookupComboBox::LookupComboBox(QWidget* parent, const char* name) : QComboBox(parent) {
    setObjectName(name);
    markFocus(*this);
    connectDispatched(this, &QComboBox::activated, this, [this](int index) {
        if (refreshing_ || index < 0)
            return;
        value_ = keys_.at(static_cast<size_t>(index));
        if (onClick)
            onClick();
    });
}

void LookupComboBox::setListSource(db::DataSource* source, std::string keyField, std::string listField) {
    if (linkedSource())
        linkedSource()->removeLink(this);
    keyField_ = std::move(keyField);
    listField_ = std::move(listField);
    if (source)
        source->addLink(this);
    reload();
}

void LookupComboBox::setEditValue(db::Variant value) {
    value_ = std::move(value);
    showValue();
}

// Rebuilds items and keys together but leaves value_ alone, so the choice survives while the list
// query is closed and is shown again once it reopens with that key.
void LookupComboBox::reload() {
    refreshing_ = true;
    clear();
    keys_.clear();
    db::Query* list = linkedSource() ? linkedSource()->dataSet() : nullptr;
    if (list && list->active()) {
        const int key = list->fieldByName(keyField_).index();
        const int text = list->fieldByName(listField_).index();
        for (int row = 0; row < list->recordCount(); ++row) {
            addItem(QString::fromStdString(list->rowValue(row, text).toString()));
            keys_.push_back(list->rowValue(row, key));
        }
    }
    refreshing_ = false;
    showValue();
}

// Only the display follows the value: a key missing from the list shows no selection, while
// editValue() still returns it.
void LookupComboBox::showValue() {
    refreshing_ = true;
    int index = -1;
    for (size_t i = 0; !value_.isNull() && i < keys_.size(); ++i)
        if (keys_[i].toString() == value_.toString())
            index = static_cast<int>(i);
    setCurrentIndex(index);
    refreshing_ = false;
}

DBText::DBText(QWidget* parent, const char* name)
    : QLabel(parent), link_([this] {
          const db::Field* f = link_.field();
          setText(f ? QString::fromStdString(f->asString()) : QString());
      }) {
    setObjectName(name);
    setTextFormat(Qt::PlainText);
}

}  // namespace platform::ui
