#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "platform/language/Language.h"

namespace platform::ui {

// A text in the three languages (Portuguese, Spanish, English) under a component's object name, a
// grid column's name or a string's id.
struct NamedTexts {
    const char* name;
    std::array<const char*, 3> texts;
};

// What a window says, as tables beside it: its translation component reads them once.
struct WindowTexts {
    std::span<const NamedTexts> captions, hints, strings, columns;
};

inline TranslationComponent::Texts textsOf(const std::array<const char*, 3>& texts) {
    return {texts[0], texts[1], texts[2]};
}

inline void loadTexts(TranslationComponent& component, const WindowTexts& texts) {
    for (const NamedTexts& t : texts.captions)
        component.setCaption(t.name, textsOf(t.texts));
    for (const NamedTexts& t : texts.hints)
        component.setHint(t.name, textsOf(t.texts));
    for (const NamedTexts& t : texts.strings)
        component.setString(t.name, textsOf(t.texts));
    for (const NamedTexts& t : texts.columns)
        component.setColumnCaption(t.name, textsOf(t.texts));
}

// The captions of a column table's columns (see platform/grid/ColumnTable.h): a column without a
// caption has none to translate.
template <class Columns>
void loadColumnCaptions(TranslationComponent& component, const Columns& columns) {
    for (const auto& column : columns)
        if (column.captions[0] && *column.captions[0])
            component.setColumnCaption(column.name, textsOf(column.captions));
}

// A combo box's items from a table with one entry per item, each with its `captions` in the three
// languages.
template <class Entries>
void loadItems(TranslationComponent& component, const char* comboBox, const Entries& entries) {
    std::array<std::vector<std::string>, 3> items;
    for (const auto& entry : entries)
        for (int language = 0; language < 3; ++language)
            items[language].push_back(entry.captions[language]);
    component.setItems(comboBox, std::move(items));
}

}  // namespace platform::ui
