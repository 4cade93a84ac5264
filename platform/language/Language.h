#pragma once

#include <QPointer>
#include <QTranslator>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class LanguageDispatcher;

// The texts of one window in the three languages (1 Portuguese, 2 Spanish, 3 English): captions and
// hints of its components by object name, grid column captions by column name, combo box items, and
// strings by id. A missing text falls back to Portuguese. A master-detail grid's caption is the text
// it shows while it has no rows.
class TranslationComponent {
  public:
    using Texts = std::array<std::string, 3>;

    explicit TranslationComponent(QWidget* window) : window_(window) {}
    ~TranslationComponent();
    TranslationComponent(const TranslationComponent&) = delete;
    TranslationComponent& operator=(const TranslationComponent&) = delete;

    void setCaption(const std::string& component, Texts texts) { captions_[component] = std::move(texts); }
    void setHint(const std::string& component, Texts texts) { hints_[component] = std::move(texts); }
    void setString(const std::string& id, Texts texts) { strings_[id] = std::move(texts); }
    void setColumnCaption(const std::string& column, Texts texts) { columns_[column] = std::move(texts); }
    // The items of a combo box in their order; the current item stays the current one.
    void setItems(const std::string& component, std::array<std::vector<std::string>, 3> items) {
        items_[component] = std::move(items);
    }
    // Runs after each translation, for texts a window composes itself.
    void onTranslate(std::function<void(int language)> handler) { handlers_.push_back(std::move(handler)); }

    // A string in the active language; raises when the id is unknown.
    std::string string(const std::string& id) const;
    int language() const { return language_; }
    QWidget* window() const { return window_; }
    void translate(int language);

    void bind(LanguageDispatcher& dispatcher);

  private:
    friend class LanguageDispatcher;
    static const std::string& pick(const Texts& texts, int language);

    QPointer<QWidget> window_;
    LanguageDispatcher* dispatcher_ = nullptr;
    int language_ = 1;
    void translateColumns(int language);
    void translateItems(int language);

    std::map<std::string, Texts> captions_, hints_, strings_, columns_;
    std::map<std::string, std::array<std::vector<std::string>, 3>> items_;
    std::vector<std::function<void(int)>> handlers_;
    std::map<std::string, int> designedWidths_;  // by column name, as first translated
};

// Holds the active language and retranslates every bound window when it changes. Dispatcher and
// components release each other whichever goes first: a modeless window may outlive the dispatcher.
class LanguageDispatcher {
  public:
    explicit LanguageDispatcher(std::vector<std::string> languageNames);
    ~LanguageDispatcher();
    LanguageDispatcher(const LanguageDispatcher&) = delete;
    LanguageDispatcher& operator=(const LanguageDispatcher&) = delete;

    const std::vector<std::string>& languageNames() const { return names_; }
    int activeLanguage() const { return active_; }
    void setActiveLanguage(int language);  // 1-based; raises outside the list
    // Qt's own texts (its file dialog, its standard buttons) follow the active language too, from
    // Qt's translations of each language's locale ("pt_BR", "es"; empty: Qt's own English).
    void setQtLocales(std::vector<std::string> locales);

    void bind(TranslationComponent* component);
    void unbind(TranslationComponent* component);

  private:
    void installQtTranslation();

    std::vector<std::string> names_;
    std::vector<std::string> qtLocales_;
    std::unique_ptr<QTranslator> qtTranslation_;
    int active_ = 1;
    std::vector<TranslationComponent*> components_;
};

}  // namespace platform::ui
