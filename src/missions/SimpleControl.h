#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Node.h"

// Brings a tank model to life without game rules: while W, S, A or D is held it spins the wheels,
// scrolls the track textures and moves or turns the model in its own space.
class SimpleControl : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<SimpleControl>& c);

    std::vector<engine::Ref<engine::Node>> LeftWheels;
    std::vector<engine::Ref<engine::Node>> RightWheels;
    engine::Ref<engine::Node> LeftTrack;
    engine::Ref<engine::Node> RightTrack;
    float wheelsSpeed = 2;   // degrees per frame
    float tracksSpeed = 2;   // texture units per second
    float forwardSpeed = 1;  // distance units per frame
    float rotateSpeed = 1;   // degrees per frame

   protected:
    void Update() override;

   private:
    // One held key's share of the frame: the wheel turn of each side (as multiples of wheelsSpeed)
    // and the track scroll of each side (as multiples of dt × tracksSpeed).
    void Drive(float leftWheels, float rightWheels, float leftTrack, float rightTrack);
};
