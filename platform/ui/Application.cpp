/*
 * Owns the forms and routes the failures of event handlers to one place. A new form enters the
 * list in adopt before its creation handler runs, and leaves it through destroyForm, which also
 * undoes a failed creation. Handlers run inside dispatch, which passes their exceptions to
 * handleException, where a hook takes precedence over the error box.
 */
#include "platform/ui/Application.h"

#include <QApplication>

#include <algorithm>

#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"

namespace platform::ui {

Application& Application::instance() {
    static Application application;
    return application;
}

void Application::adopt(std::unique_ptr<Form> form) {
    Form& ref = *form;
    forms_.push_back(std::move(form));
    try {
        ref.onCreate();
    } catch (...) {
        destroyForm(&ref);
        throw;
    }
}

void Application::destroyForm(Form* form) {
    auto it = std::ranges::find_if(forms_, [&](const auto& f) { return f.get() == form; });
    if (it == forms_.end())
        return;
    // Taken out of the list before its destroy handler runs, so a handler that calls destroyForm
    // for the same form finds nothing and returns; the form is freed when this pointer goes out of
    // scope.
    std::unique_ptr<Form> owned = std::move(*it);
    forms_.erase(it);
    owned->onDestroy();
}

bool Application::owns(const Form* form) const {
    return std::ranges::any_of(forms_, [&](const auto& f) { return f.get() == form; });
}

void Application::ensureMainWindow() {
    if (!mainWindow_) {
        mainWindow_ = std::make_unique<QWidget>();
        mainWindow_->setObjectName("Application");
    }
}

void Application::dispatch(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const SilentAbort&) {
    } catch (const std::exception& e) {
        handleException(e);
    }
}

void Application::handleException(const std::exception& e) {
    if (hook_) {
        // The hook may fail too (its own server lookup); that must not escape into Qt's event loop.
        try {
            hook_(e);
            return;
        } catch (const SilentAbort&) {
            return;
        } catch (const std::exception& inner) {
            showError(inner.what());
            return;
        }
    }
    showError(e.what());
}

void Application::processMessages() {
    QCoreApplication::processEvents();
}

}  // namespace platform::ui
