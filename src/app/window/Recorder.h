#pragma once

// A session written as a runner script: a first comment with the seed and scene to replay it with,
// the saved progress at the start as pref lines, then every input at its frame, with `frames N`
// between. `steeldune run --seed N --scene S --data EMPTY --script FILE` replays it headless to the
// same state.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace store {
class PrefStore;
}

namespace window {

class Recorder {
   public:
    Recorder(uint64_t seed, std::string scene);
    // The saved progress as it stands before the first scene is made.
    void Start(const store::PrefStore& prefs);
    // A script line that takes effect after `frames` frames of the session, and runs `runs` frames
    // itself (an autoplay line); its index, for Replace.
    size_t At(uint64_t frames, std::string line, uint64_t runs = 0);
    void Replace(size_t index, std::string line, uint64_t runs);
    // The session ran this many frames in all.
    void Finish(uint64_t frames);
    std::string Text() const;
    bool Write(const std::filesystem::path& file, std::string& why) const;

    // A token as the script reader reads it back: quoted when it holds a blank, a quote or a
    // backslash, or is empty.
    static std::string Token(std::string_view text);

   private:
    std::string header;
    std::vector<std::string> prefs;
    struct Entry {
        uint64_t frames;
        std::string line;
        uint64_t runs;
    };
    std::vector<Entry> entries;
    uint64_t total = 0;
};

}  // namespace window
