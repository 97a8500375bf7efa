#pragma once

// The three SDK stand-ins in a boot scene of their own, beside a scene "A" with a probe that
// counts what the game's frame gave it. No adapter: tests see the SDKs as the network does.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameTypes.h"
#include "platform/sdk/AdSdk.h"
#include "platform/sdk/LocationAdSdk.h"
#include "platform/sdk/ToastService.h"
#include "tests/platform/engine/EngineFixture.h"

namespace sdktest {

// Counts Start, Update, LateUpdate, delayed calls and sequence steps.
class FrameProbe : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<FrameProbe>& c) { c.Op("Tick", &FrameProbe::Tick); }
    int starts = 0, updates = 0, lateUpdates = 0, delayed = 0, steps = 0;
    bool sawKey = false;
    void Tick() { ++delayed; }
    void Every(double seconds) { StartSequence("Every", Loop(seconds)); }
    engine::Sequence Loop(double seconds) {
        for (;;) {
            co_await engine::WaitScaled{seconds};
            ++steps;
        }
    }

   protected:
    void Start() override { ++starts; }
    void Update() override {
        ++updates;
        if (GetInput().GetKeyDown("Space")) sawKey = true;
    }
    void LateUpdate() override { ++lateUpdates; }
};

inline const char* kBoot = R"({"nodes": [
    {"name": "AdSdk", "components": [{"type": "AdSdk"}]},
    {"name": "LocationAdSdk", "components": [{"type": "LocationAdSdk"}]},
    {"name": "Toast", "components": [{"type": "ToastService"}]}]})";

class SdkFixture : public enginetest::EngineFixture {
   protected:
    SdkFixture() {
        RegisterGameTypes(engine::TypeRegistry::Global());
        engine::TypeRegistry::Global().Register<FrameProbe>("SdkTestFrameProbe");
        SetBootScene(kBoot);
        AddScene("A", R"({"nodes": [{"name": "Probe", "components": [{"type": "SdkTestFrameProbe"}]}]})");
    }

    void BootSdks() {
        Boot();
        sdk = AdSdk::Instance.Get();
        location = LocationAdSdk::Instance.Get();
        probe = NodeAt("Probe").GetComponent<FrameProbe>();
        ASSERT_NE(sdk, nullptr);
        ASSERT_NE(location, nullptr);
        ASSERT_NE(probe, nullptr);
    }

    // The lines printed since the last call that start with the prefix.
    std::vector<std::string> SdkLines(const std::string& prefix = "[sdk] AdSdk ") {
        std::vector<std::string> out;
        for (size_t i = sdkTaken; i < printed.size(); ++i)
            if (printed[i].rfind(prefix, 0) == 0) out.push_back(printed[i]);
        sdkTaken = printed.size();
        return out;
    }

    // Frames until the count of printed lines equal to `line` grows, at most `limit`; how many ran.
    int FramesUntil(const std::string& line, int limit = 1000) {
        auto count = [&] { return std::count(printed.begin(), printed.end(), line); };
        auto before = count();
        for (int i = 1; i <= limit; ++i) {
            eng->Frame();
            if (count() > before) return i;
        }
        return -1;
    }

    AdSdk* sdk = nullptr;
    LocationAdSdk* location = nullptr;
    FrameProbe* probe = nullptr;
    size_t sdkTaken = 0;
};

}  // namespace sdktest
