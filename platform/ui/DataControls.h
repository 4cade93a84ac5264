#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/DataSource.h"
#include "platform/values/Variant.h"

namespace platform::db {
class Field;
class Query;
}  // namespace platform::db

namespace platform::ui {

// What every data-aware control shares: the field it shows, found by name in its data source's
// query, and the writing of a new value (which puts a browsing query into edit state first).
class FieldLink : public db::DataLink {
  public:
    explicit FieldLink(std::function<void()> refresh) : refresh_(std::move(refresh)) {}

    void bind(db::DataSource* source, std::string fieldName);
    db::DataSource* dataSource() const { return linkedSource(); }
    const std::string& fieldName() const { return fieldName_; }
    db::Field* field() const;  // nullptr while the query is closed or has no such field
    bool editable() const;
    void write(const db::Variant& value);

    void stateChanged() override { refresh_(); }
    void dataChanged(const db::Field* changed) override;

  private:
    std::string fieldName_;
    std::function<void()> refresh_;
};

// A data-aware edit box. Its text goes into the field when the box loses the focus; then, when the
// focus moved on inside the window, its leave handler runs.
class DBEdit : public QLineEdit {
  public:
    DBEdit(QWidget* parent, const char* name);
    void bind(db::DataSource* source, std::string fieldName) { link_.bind(source, std::move(fieldName)); }
    const FieldLink& link() const { return link_; }
    // Writes the text into the field now, when it was changed.
    void updateRecord();
    // Read-only by the window's choice, whatever the field allows.
    void setReadOnly(bool readOnly);
    std::function<void()> onExit;
    // Hears each key pressed in the box (a Qt key code); setting it to 0 consumes the key.
    std::function<void(int& key)> onKeyDown;

  protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void refresh();
    FieldLink link_;
    bool modified_ = false;
    bool readOnly_ = false;
};

// A data-aware check box: the field holds valueChecked or valueUnchecked.
class DBCheckBox : public QCheckBox {
  public:
    DBCheckBox(QWidget* parent, const char* name, const QString& caption, db::Variant valueChecked = 1,
               db::Variant valueUnchecked = 0);
    void bind(db::DataSource* source, std::string fieldName) { link_.bind(source, std::move(fieldName)); }

  private:
    void refresh();
    FieldLink link_;
    db::Variant checked_, unchecked_;
    bool refreshing_ = false;
    bool disabledForField_ = false;
};

// A data-aware combo box with a value list: the user picks an item, the field takes its value.
class DBComboBox : public QComboBox {
  public:
    DBComboBox(QWidget* parent, const char* name);
    void bind(db::DataSource* source, std::string fieldName) { link_.bind(source, std::move(fieldName)); }
    void setItems(const std::vector<std::pair<QString, db::Variant>>& itemsAndValues);

  private:
    void refresh();
    FieldLink link_;
    std::vector<db::Variant> values_;
    bool refreshing_ = false;
    bool disabledForField_ = false;
};

// A data-aware lookup combo box: its items are the rows of a list query, shown by listField and
// standing for keyField; the field holds the key.
class DBLookupComboBox : public DBComboBox {
  public:
    using DBComboBox::DBComboBox;
    void setList(db::Query& list, const std::string& keyField, const std::string& listField);
};

// A lookup combo box bound to no field: its items are the rows of a list query, shown by listField
// and standing for keyField, read again whenever the list query opens or closes. Its value is the
// key of the chosen item.
class LookupComboBox : public QComboBox, private db::DataLink {
  public:
    LookupComboBox(QWidget* parent, const char* name);
    void setListSource(db::DataSource* source, std::string keyField, std::string listField);
    const db::Variant& editValue() const { return value_; }
    void setEditValue(db::Variant value);
    // The user chose an item.
    std::function<void()> onClick;

  private:
    void stateChanged() override { reload(); }
    void reload();
    void showValue();

    std::string keyField_, listField_;
    std::vector<db::Variant> keys_;
    db::Variant value_;
    bool refreshing_ = false;
};

// A label that shows a field.
class DBText : public QLabel {
  public:
    DBText(QWidget* parent, const char* name);
    void bind(db::DataSource* source, std::string fieldName) { link_.bind(source, std::move(fieldName)); }

  private:
    FieldLink link_;
};

}  // namespace platform::ui
