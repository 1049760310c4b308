#pragma once

#include <QString>
#include <exception>
#include <functional>

// Errors that no handler of the module catches end in one place. Qt must never see an exception
// unwind through its event dispatch, so every event handler of the module runs inside `guarded`,
// which hands an escaping exception to the installed handler (the application error dialog).
namespace norix::errors {

using Handler = std::function<void(const QString& message)>;

void setHandler(Handler handler);  // an empty handler restores the default (a plain message)
void report(const QString& message);
QString messageOf(const std::exception& error);

// Runs `work`; an exception that escapes it is reported, never rethrown.
template <typename Work>
void guarded(Work&& work) noexcept {
    try {
        work();
    } catch (const std::exception& error) {
        report(messageOf(error));
    } catch (...) {
        report(QStringLiteral("Erro desconhecido"));
    }
}

// A slot for `connect` that runs a member handler inside `guarded`.
template <typename Object, typename... Args>
auto guard(Object* object, void (Object::*handler)(Args...)) {
    return [object, handler](Args... args) { guarded([&] { (object->*handler)(args...); }); };
}

}  // namespace norix::errors
