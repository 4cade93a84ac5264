/*
 * Switches a window's texts between languages while it is open. A dispatcher holds the active
 * language number and calls translate on each bound component, which looks up its window's objects
 * by name and writes the matching texts into them. Binding translates at once, so captions are
 * best registered before bind; those set later appear only at the next translation. Component and
 * dispatcher hold plain pointers to each other, which both destructors clear.
 */
#include "platform/language/Language.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>

#include "platform/grid/Grids.h"
#include "platform/grid/MasterDetailGrid.h"

#include <QFontMetrics>

#include <algorithm>
#include <stdexcept>

namespace platform::ui {

namespace {

// Room around a header caption: its margins and a sort mark.
constexpr int kCaptionPadding = 14;

}  // namespace

TranslationComponent::~TranslationComponent() {
    if (dispatcher_)
        dispatcher_->unbind(this);
}

// Languages count from 1, so the number must be 1 to 3 here; language 3 with an empty third text
// yields texts[0].
const std::string& TranslationComponent::pick(const Texts& texts, int language) {
    const std::string& text = texts[static_cast<size_t>(language - 1)];
    return text.empty() ? texts[0] : text;
}

std::string TranslationComponent::string(const std::string& id) const {
    auto it = strings_.find(id);
    if (it == strings_.end())
        throw std::out_of_range("no translated string " + id);
    return pick(it->second, language_);
}

void TranslationComponent::translate(int language) {
    // Stored before the window check, so string() follows the language even after the window is
    // gone.
    language_ = language;
    if (!window_)
        return;
    // Every component of the name: a window may hold a composite control more than once.
    auto find = [&](const std::string& name) -> QList<QObject*> {
        // findChildren looks only at descendants, so the window's own name is compared first.
        if (window_->objectName().toStdString() == name)
            return {window_.data()};
        return window_->findChildren<QObject*>(QString::fromStdString(name));
    };
    for (const auto& [name, texts] : captions_) {
        const QString text = QString::fromStdString(pick(texts, language));
        for (QObject* target : find(name)) {
            if (target == window_.data())
                window_->setWindowTitle(text);
            else if (auto* button = qobject_cast<QAbstractButton*>(target))
                button->setText(text);
            else if (auto* action = qobject_cast<QAction*>(target))
                action->setText(text);
            else if (auto* label = qobject_cast<QLabel*>(target))
                label->setText(text);
            else if (auto* group = qobject_cast<QGroupBox*>(target))
                group->setTitle(text);
            else if (auto* grid = dynamic_cast<MasterDetailGrid*>(target))
                grid->setEmptyText(text);
        }
    }
    for (const auto& [name, texts] : hints_) {
        const QString text = QString::fromStdString(pick(texts, language));
        for (QObject* target : find(name)) {
            if (auto* widget = qobject_cast<QWidget*>(target))
                widget->setToolTip(text);
            else if (auto* action = qobject_cast<QAction*>(target))
                action->setToolTip(text);
        }
    }
    translateColumns(language);
    translateItems(language);
    // Handlers run last and find the captions, columns and items already in the new language.
    for (const auto& handler : handlers_)
        handler(language);
}

void TranslationComponent::translateColumns(int language) {
    if (columns_.empty())
        return;
    // A column keeps its designed width in Portuguese and grows to a longer translated caption.
    auto caption = [&](GridColumn& column, const QFont& headerFont) {
        auto it = columns_.find(column.name);
        if (it == columns_.end())
            return;
        column.caption = QString::fromStdString(pick(it->second, language));
        // try_emplace records the width only the first time a column name is seen, so growth does
        // not build up from one language to the next. With a designed width of 80 and a caption 90
        // wide, Spanish gives max(80, 90 + 14) = 104, and Portuguese brings back 80. Columns of
        // the same name in this window share the recorded width.
        const int designed = designedWidths_.try_emplace(column.name, column.width).first->second;
        const int needed =
            QFontMetrics(column.headerFont.value_or(headerFont)).horizontalAdvance(column.caption) +
            kCaptionPadding;
        column.width = language == 1 ? designed : std::max(designed, needed);
    };
    for (QueryGrid* grid : window_->findChildren<QueryGrid*>()) {
        for (GridColumn& column : grid->columns())
            caption(column, grid->horizontalHeader()->font());
        grid->applyColumns();
        // The last section is size - 1, so an empty column list must not get to the signal.
        if (grid->model() && !grid->columns().empty())
            emit grid->model()->headerDataChanged(Qt::Horizontal, 0,
                                                  static_cast<int>(grid->columns().size()) - 1);
    }
    for (MasterDetailGrid* grid : window_->findChildren<MasterDetailGrid*>()) {
        for (GridLevel* level : {&grid->masterLevel(), &grid->detailLevel()})
            for (GridColumn& column : level->columns())
                caption(column, grid->header()->font());
        grid->applyColumns();
        grid->header()->viewport()->update();
        grid->viewport()->update();
    }
}

void TranslationComponent::translateItems(int language) {
    for (const auto& [name, lists] : items_) {
        auto* combo = window_->findChild<QComboBox*>(QString::fromStdString(name));
        if (!combo)
            continue;
        // The fallback covers the whole list: one empty entry in a filled list is shown empty.
        const std::vector<std::string>& chosen = lists[static_cast<size_t>(language - 1)];
        const std::vector<std::string>& items = chosen.empty() ? lists[0] : chosen;
        for (int i = 0; i < combo->count() && i < static_cast<int>(items.size()); ++i)
            combo->setItemText(i, QString::fromStdString(items[static_cast<size_t>(i)]));
    }
}

void TranslationComponent::bind(LanguageDispatcher& dispatcher) {
    if (dispatcher_)
        dispatcher_->unbind(this);
    dispatcher_ = &dispatcher;
    dispatcher.bind(this);
}

LanguageDispatcher::LanguageDispatcher(std::vector<std::string> languageNames)
    : names_(std::move(languageNames)) {}

LanguageDispatcher::~LanguageDispatcher() {
    // Without this a component destroyed later would call unbind on a dispatcher that no longer
    // exists.
    for (TranslationComponent* component : components_)
        component->dispatcher_ = nullptr;
    // qApp is null once the application object is gone, and then there is nothing to remove the
    // translator from.
    if (qtTranslation_ && qApp)
        QCoreApplication::removeTranslator(qtTranslation_.get());
}

void LanguageDispatcher::setQtLocales(std::vector<std::string> locales) {
    qtLocales_ = std::move(locales);
    installQtTranslation();
}

void LanguageDispatcher::installQtTranslation() {
    // The old translator goes first, so a language without a locale, or with one that fails to
    // load, leaves none from this dispatcher installed.
    if (qtTranslation_) {
        QCoreApplication::removeTranslator(qtTranslation_.get());
        qtTranslation_.reset();
    }
    const auto index = static_cast<std::size_t>(active_ - 1);
    if (index >= qtLocales_.size() || qtLocales_[index].empty() || !qApp)
        return;
    auto translation = std::make_unique<QTranslator>();
    if (translation->load("qtbase_" + QString::fromStdString(qtLocales_[index]),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translation.get()))
        qtTranslation_ = std::move(translation);
}

void LanguageDispatcher::setActiveLanguage(int language) {
    if (language < 1 || language > static_cast<int>(names_.size()))
        throw std::out_of_range("no language number " + std::to_string(language));
    // Set before installQtTranslation, which picks the locale from active_.
    active_ = language;
    installQtTranslation();
    // Walks a copy because translate runs handlers, and one that binds or unbinds would change
    // components_ during the loop.
    for (TranslationComponent* component : std::vector<TranslationComponent*>(components_))
        component->translate(language);
}

void LanguageDispatcher::bind(TranslationComponent* component) {
    // Binding twice adds one entry but translates again.
    if (std::ranges::find(components_, component) == components_.end())
        components_.push_back(component);
    component->translate(active_);
}

void LanguageDispatcher::unbind(TranslationComponent* component) {
    std::erase(components_, component);
}

}  // namespace platform::ui
