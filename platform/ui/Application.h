#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform::ui {

class Form;
class DialogScript;

// Ends an event quietly after a window has shown its own message: the dispatcher swallows it.
class SilentAbort : public std::exception {
  public:
    const char* what() const noexcept override { return "Operation aborted"; }
};
[[noreturn]] inline void abortSilently() {
    throw SilentAbort();
}

// The module's application object: it owns the forms it creates, knows the handler of unhandled
// exceptions, and runs every event handler through one dispatcher.
class Application {
  public:
    static Application& instance();

    // Creates a form owned by the application; its creation handler runs before it is returned.
    template <typename T, typename... Args>
    T& createForm(Args&&... args) {
        auto form = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *form;
        adopt(std::move(form));
        return ref;
    }
    // Destroys a form the application owns (its destroy handler runs first); unknown forms are ignored.
    void destroyForm(Form* form);
    bool owns(const Form* form) const;

    // A library's application object starts without its hidden top-level window.
    QWidget* mainWindow() const { return mainWindow_.get(); }
    void ensureMainWindow();

    using ExceptionHook = std::function<void(const std::exception&)>;
    void setExceptionHook(ExceptionHook hook) { hook_ = std::move(hook); }
    bool hasExceptionHook() const { return static_cast<bool>(hook_); }

    // Runs an event handler: a silent abort is swallowed, any other exception goes to the hook or,
    // without one, to the default error box.
    void dispatch(const std::function<void()>& handler);
    void handleException(const std::exception& e);

    void processMessages();

    // Tests script message boxes and modal windows through this; nullptr means real dialogs.
    void setScript(DialogScript* script) { script_ = script; }
    DialogScript* script() const { return script_; }

  private:
    Application() = default;
    void adopt(std::unique_ptr<Form> form);

    std::vector<std::unique_ptr<Form>> forms_;
    std::unique_ptr<QWidget> mainWindow_;
    ExceptionHook hook_;
    DialogScript* script_ = nullptr;
};

// Calls a signal's handler with the signal's arguments, or with none when it takes none.
template <typename Handler, typename... Arguments>
void callSignalHandler(const Handler& handler, const Arguments&... arguments) {
    if constexpr (std::is_invocable_v<const Handler&, const Arguments&...>)
        handler(arguments...);
    else
        handler();
}

// Connects a signal to a handler that runs through the dispatcher, as every event handler does, so
// that its errors reach the module's handler instead of Qt's event loop. The handler takes the
// signal's arguments or none.
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection connectDispatched(const Sender* sender, Signal signal, const QObject* receiver,
                                          Handler handler) {
    // Constrained, so that Qt, counting the arguments the handler takes, never meets a call that does
    // not compile.
    auto dispatched = [handler = std::move(handler)](
        const auto&... arguments) requires std::is_invocable_v<const Handler&, decltype(arguments)...> ||
        std::is_invocable_v<const Handler&> {
        Application::instance().dispatch([&] { callSignalHandler(handler, arguments...); });
    };
    return QObject::connect(sender, signal, receiver, std::move(dispatched));
}

// Releases a form the application owns when the scope ends, also when an exception leaves it.
class ReleaseOnExit {
  public:
    explicit ReleaseOnExit(Form& form) : form_(&form) {}
    ~ReleaseOnExit() { Application::instance().destroyForm(form_); }
    ReleaseOnExit(const ReleaseOnExit&) = delete;
    ReleaseOnExit& operator=(const ReleaseOnExit&) = delete;

  private:
    Form* form_;
};

}  // namespace platform::ui
