#include "platform/ui/DataControls.h"

#include "platform/db/Query.h"
#include "platform/ui/Application.h"

namespace platform::ui {

void FieldLink::bind(db::DataSource* source, std::string fieldName) {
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
    return f && f->query().cachedUpdates();
}

void FieldLink::write(const db::Variant& value) {
    db::Field* f = field();
    if (!f)
        return;
    if (f->query().state() == db::DataSetState::Browse)
        f->query().edit();
    f->setValue(value);
}

void FieldLink::dataChanged(const db::Field* changed) {
    if (!changed || changed == field())
        refresh_();
}

DBEdit::DBEdit(QWidget* parent, const char* name) : QLineEdit(parent), link_([this] { refresh(); }) {
    setObjectName(name);
    connect(this, &QLineEdit::textEdited, this, [this] { modified_ = true; });
    connect(this, &QLineEdit::returnPressed, this,
            [this] { Application::instance().dispatch([this] { updateRecord(); }); });
}

void DBEdit::refresh() {
    const db::Field* f = link_.field();
    setText(f ? QString::fromStdString(f->asString()) : QString());
    QLineEdit::setReadOnly(readOnly_ || !link_.editable());
    modified_ = false;
}

void DBEdit::setReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    QLineEdit::setReadOnly(readOnly_ || !link_.editable());
}

void DBEdit::updateRecord() {
    if (!modified_)
        return;
    modified_ = false;
    link_.write(text().toStdString());
}

void DBEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    Application::instance().dispatch([this] {
        updateRecord();
        if (onExit)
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
    connect(this, &QCheckBox::toggled, this, [this](bool on) {
        if (refreshing_)
            return;
        Application::instance().dispatch([&] { link_.write(on ? checked_ : unchecked_); });
    });
}

void DBCheckBox::refresh() {
    refreshing_ = true;
    const db::Field* f = link_.field();
    setChecked(f && !f->isNull() && f->asString() == checked_.toString());
    setEnabled(link_.editable());
    refreshing_ = false;
}

DBComboBox::DBComboBox(QWidget* parent, const char* name) : QComboBox(parent), link_([this] { refresh(); }) {
    setObjectName(name);
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (refreshing_ || index < 0)
            return;
        Application::instance().dispatch([&] { link_.write(values_.at(static_cast<size_t>(index))); });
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
    for (size_t i = 0; f && !f->isNull() && i < values_.size(); ++i)
        if (values_[i].toString() == f->asString())
            index = static_cast<int>(i);
    setCurrentIndex(index);
    setEnabled(link_.editable());
    refreshing_ = false;
}

void DBLookupComboBox::setList(db::Query& list, const std::string& keyField, const std::string& listField) {
    std::vector<std::pair<QString, db::Variant>> items;
    const db::Field& key = list.fieldByName(keyField);
    const db::Field& text = list.fieldByName(listField);
    for (int row = 0; row < list.recordCount(); ++row)
        items.emplace_back(QString::fromStdString(list.rowValue(row, text.index()).toString()),
                           list.rowValue(row, key.index()));
    setItems(items);
}

DBText::DBText(QWidget* parent, const char* name)
    : QLabel(parent), link_([this] {
          const db::Field* f = link_.field();
          setText(f ? QString::fromStdString(f->asString()) : QString());
      }) {
    setObjectName(name);
}

}  // namespace platform::ui
