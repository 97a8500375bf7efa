#include "ads/RewardedHandler.h"

#include "platform/engine/Node.h"
#include "platform/engine/Reflection.h"

void RewardedHandler::Describe(engine::ClassBuilder<RewardedHandler>& c) {
    c.Static("_Instance", &_Instance).Static("Rwd_Value", &Rwd_Value).Op("CheckRewarded", &RewardedHandler::CheckRewarded);
}

void RewardedHandler::Awake() {
    _Instance = this;
    Rwd_Value = 0;
    GetNode().KeepAlive();
}

void RewardedHandler::CheckRewarded(std::string Msg) {
    Print("[ads] RewardedHandler.CheckRewarded " +
                      engine::json(Msg).dump(-1, ' ', false, engine::json::error_handler_t::replace));
}
