/*
 * Puts the picture of the stored mode on the loading image, from a list whose length is checked
 * with the configuration.
 */
#include "frontend/Loading.h"

#include "frontend/Common.h"
#include "platform/engine/Lists.h"

void Loading::Describe(engine::ClassBuilder<Loading>& c) {
    c.Configured("LoadingImg", &Loading::LoadingImg)
        .Configured("LoadingBgs", &Loading::LoadingBgs)
        .Check(&Loading::CheckLists);
}

void Loading::CheckLists(const Loading& l, engine::ReadContext& ctx) {
    frontend::RequireEntries(l.LoadingBgs, 3, "LoadingBgs",
                             "pictures, one per mode (0 desert, 1 snow, 2 base missions)", ctx);
}

void Loading::OnEnable() {
    // Read on each enable, so a mode chosen since the last showing is picked up.
    const int mode = Keys::ReadIndex(*this, Keys::Mode, LoadingBgs.size(), "LoadingBgs");
    LoadingImg->sprite = engine::At(LoadingBgs, mode, "LoadingBgs");
}
