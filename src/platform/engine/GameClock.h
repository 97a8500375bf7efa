#pragma once

namespace engine {

// Clock times are sums of float steps: a wait of d seconds is due once elapsed >= d - kTimeEpsilon.
inline constexpr double kTimeEpsilon = 1e-9;

// Time as the game sees it. The scale is read once at the start of each frame.
class GameClock {
   public:
    float TimeScale() const { return timeScale; }
    // The scale this frame began with; the whole frame runs on it.
    float FrameTimeScale() const { return frameTimeScale; }
    void SetTimeScale(float scale) { timeScale = scale < 0 ? 0 : scale; }
    float DeltaTime() const { return deltaTime; }
    float UnscaledDeltaTime() const { return unscaledDeltaTime; }
    double Time() const { return time; }
    double UnscaledTime() const { return unscaledTime; }
    long FrameCount() const { return frameCount; }

    void BeginFrame(double unscaledStep) {
        frameTimeScale = timeScale;
        unscaledDeltaTime = float(unscaledStep);
        deltaTime = float(unscaledStep * timeScale);
        time += unscaledStep * timeScale;
        unscaledTime += unscaledStep;
        ++frameCount;
    }

   private:
    float timeScale = 1;
    float frameTimeScale = 1;
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    double time = 0;
    double unscaledTime = 0;
    long frameCount = 0;
};

}  // namespace engine
