/*
 * Routes static Show calls to the component that Awake last stored in Instance, where each toast
 * is printed and then recorded.
 */
#include "platform/sdk/ToastService.h"

#include "platform/engine/Node.h"
#include "platform/engine/Reflection.h"

void ToastService::Describe(engine::ClassBuilder<ToastService>& c) {
    c.Static("Instance", &Instance).Op("ShowToast", &ToastService::ShowToast);
}

void ToastService::Awake() { Instance = this; }

void ToastService::ShowToast(std::string text, Length length) {
    // Must come before the push_back, which moves text away.
    Print("[toast] " + engine::EscapeText(text));
    shown.push_back({std::move(text), length});
}

void ToastService::Show(const std::string& text, Length length) {
    if (ToastService* t = Instance.Get()) t->ShowToast(text, length);
}
