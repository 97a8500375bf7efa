#pragma once

// Ad handles as fields of a component, for the files that describe such fields.

#include <memory>
#include <string>

#include "platform/engine/ValueTraits.h"
#include "platform/sdk/AdSdk.h"

// An ad handle in a component's fields: empty, or the ad's name, unit and state.
template <class T>
requires std::is_base_of_v<AdSdk::Ad, T>
struct engine::ValueTraits<std::shared_ptr<T>> {
    static const ValueType& Type() {
        static ValueType t{ValueKind::Record, "null (an ad handle is made while the game runs)"};
        return t;
    }
    static bool Read(const json& j, std::shared_ptr<T>& out, ReadContext& ctx) {
        if (!j.is_null()) return ctx.Error(Type().expected, j), false;
        out.reset();
        return true;
    }
    static json Write(const std::shared_ptr<T>& v) {
        if (!v) return nullptr;
        return json{{"ad", v->Name()}, {"unit", v->Unit()}, {"state", std::string(EnumName(v->GetState()))}};
    }
};
