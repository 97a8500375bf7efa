#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Enums.h"

// The device's short on-screen message, as a stand-in: each toast prints "[toast] TEXT" and is
// kept. It lives in the boot scene; game code reaches it through Instance and shows nothing
// without one.
class ToastService : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<ToastService>& c);

    enum class Length { Short, Long };
    struct Toast {
        std::string text;
        Length length;
        bool operator==(const Toast&) const = default;
    };

    static inline engine::Ref<ToastService> Instance;

    void ShowToast(std::string text, Length length);
    const std::vector<Toast>& Shown() const { return shown; }

    // The shorthand for game code.
    static void Show(const std::string& text, Length length);

   protected:
    void Awake() override;

   private:
    std::vector<Toast> shown;
};

template <>
struct engine::EnumTraits<ToastService::Length> {
    using E = ToastService::Length;
    static constexpr std::array<std::pair<std::string_view, E>, 2> members{{{"Short", E::Short}, {"Long", E::Long}}};
};
