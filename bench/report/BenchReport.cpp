// Reads the JSON results of the benchmark programs (several repetitions each) and prints the median
// of every figure, then one line per goal: its figure, its baseline, the ratio of their medians and
// whether the goal is met. A reading, not a test: only a benchmark that failed makes it exit 1.
//
//   BenchReport RESULT.json...

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

// Below: the figure under the limit. AtMost: the figure at most the limit in every repetition. Zero: the
// counter 0 in every repetition. RatioAtMost: the figure at most limit times its baseline.
// BeyondAtMost: the figure at most limit above its baseline.
enum class Check { None, Below, AtMost, Zero, RatioAtMost, BeyondAtMost };

// A figure and what it is read against. A time figure is the measured time of one iteration
// divided by perIteration; a counter figure is the counter as reported.
struct Goal {
    std::string label{};
    // Matched exactly against the run names in the results, so suffixes such as "/real_time",
    // "/units:1000" or "/iterations:8000" belong to it. A benchmark registered with other
    // arguments shows here as "not run".
    std::string figure{};
    std::string baseline{};  // empty: the goal stands alone
    std::string baselineLabel{};
    std::string counter{};  // empty: the measured time
    // How many items one iteration handles. It divides the baseline's time as well, so that the
    // two stay comparable, and has no effect on a counter figure.
    double perIteration = 1;
    std::string unit{};  // empty for a time: its own unit, ns to s
    // Leave it at 1 when a time has no unit, because Show then hands the value to FormatTime,
    // which expects seconds.
    double scale = 1;    // seconds (or the counter) to unit
    Check check = Check::None;
    // Compared after scaling, so it is given in `unit`: 2 with "ms" means two milliseconds. For
    // RatioAtMost it is a bare factor, and Zero does not read it.
    double limit = 0;
};

// A counter of a steady render frame: none, or at most `limit`, in every repetition.
Goal RenderCount(const std::string& scene, const std::string& figure, const std::string& what,
                 const std::string& counter, const std::string& unit, double limit = -1) {
    // The default limit of -1 selects Zero, and the max turns it into 0; a limit of 100 gives
    // AtMost with 100. The suffix is added here because the results list these benchmarks under
    // names ending in "/real_time".
    return {.label = "render, " + scene + ": " + what,
            .figure = figure + "/real_time",
            .counter = counter,
            .unit = unit,
            .check = limit < 0 ? Check::Zero : Check::AtMost,
            .limit = std::max(limit, 0.0)};
}

// Comparisons the benchmark files set up. The physics step and the frame of 1000 units have stated
// figures; the others show their ratio until one is given.
const std::vector<Goal> kGoals = {
    {.label = "physics step, 1000 colliders (engine frames)",
     .figure = "BM_PhysicsStepFrame/physics:1",
     .baseline = "BM_PhysicsStepBroadphaseOnly",
     .baselineLabel = "bare broadphase",
     .perIteration = 1000,
     .unit = "ns/collider",
     .scale = 1e9,
     .check = Check::Below,
     .limit = 150},
    {.label = "engine frame, 1000 units of the Mission scene",
     .figure = "BM_UnitsFrame/units:1000",
     .baseline = "BM_UnitsBroadphaseOnly/units:1000",
     .baselineLabel = "their colliders in a bare broadphase",
     .perIteration = 1000,
     .unit = "ns/unit",
     .scale = 1e9,
     .check = Check::Below,
     .limit = 150},
    {.label = "start-up, steeldune run of frames 1",
     .figure = "BM_StartupSteeldune/real_time",
     .baseline = "BM_StartupEmptyProgram/real_time",
     .baselineLabel = "empty program",
     .unit = "ms",
     .scale = 1e3,
     .check = Check::BeyondAtMost,
     .limit = 2},
    {.label = "level 20 played by the bot, whole process",
     .figure = "BM_Level20ByBot/real_time",
     .baseline = "BM_Level20WithoutBot/real_time",
     .baselineLabel = "the same seconds without the bot"},
    {.label = "Update dispatch, 1000 components",
     .figure = "BM_FrameOfTrivialComponents/1000",
     .baseline = "BM_PlainVirtualLoop/1000",
     .baselineLabel = "plain virtual loop",
     .perIteration = 1000,
     .unit = "ns/component",
     .scale = 1e9},
    {.label = "Update dispatch, 100000 components",
     .figure = "BM_FrameOfTrivialComponents/100000",
     .baseline = "BM_PlainVirtualLoop/100000",
     .baselineLabel = "plain virtual loop",
     .perIteration = 100000,
     .unit = "ns/component",
     .scale = 1e9},
    {.label = "steady frames, 200-unit battle",
     .figure = "BM_SteadyFrameAllocations/200",
     .counter = "allocs_per_frame",
     .unit = "allocs/frame",
     .check = Check::Zero},
    // The Mission figures run a fixed number of frames, so that every one is inside the level's time.
    {.label = "steady frames, Mission scene",
     .figure = "BM_MissionSteadyFrame/iterations:8000",
     .counter = "allocs_per_frame",
     .unit = "allocs/frame",
     .check = Check::Zero},
    {.label = "Mission load from file",
     .figure = "BM_LoadMissionFromFile",
     .baseline = "BM_ParseMissionJson",
     .baselineLabel = "JSON parse",
     .check = Check::RatioAtMost,
     .limit = 2},
    {.label = "Mission load, description cached",
     .figure = "BM_LoadMissionCached",
     .baseline = "BM_ParseMissionJson",
     .baselineLabel = "JSON parse"},
    {.label = "broadphase, 10000 colliders, all triggers",
     .figure = "BM_TriggerFrame/colliders:10000/trigger%:100",
     .baseline = "BM_TriggerFrameAllPairs/colliders:10000/trigger%:100",
     .baselineLabel = "every pair tested",
     .perIteration = 10000,
     .unit = "ns/collider",
     .scale = 1e9},
    {.label = "segment cast, 10000 colliders",
     .figure = "BM_SegmentCast/10000",
     .baseline = "BM_SegmentCastAllProxies/10000",
     .baselineLabel = "every proxy tested",
     .unit = "ns",
     .scale = 1e9,
     .check = Check::Below,
     .limit = 1000},
    {.label = "segment cast, 10000 colliders against 1000",
     .figure = "BM_SegmentCast/10000",
     .baseline = "BM_SegmentCast/1000",
     .baselineLabel = "1000 colliders",
     .unit = "ns",
     .scale = 1e9},
    {.label = "render, Mission level 20, 1280x720 OpenGL ES",
     .figure = "BM_RenderMission20/real_time",
     .baseline = "BM_RenderEmptyFrame/real_time",
     .baselineLabel = "empty frame",
     .unit = "ms",
     .scale = 1e3,
     .check = Check::Below,
     .limit = 4},
    {.label = "render, 200-unit battle, 1280x720 OpenGL ES",
     .figure = "BM_RenderBattle/real_time",
     .baseline = "BM_RenderEmptyFrame/real_time",
     .baselineLabel = "empty frame",
     .unit = "ms",
     .scale = 1e3,
     .check = Check::Below,
     .limit = 4},
    {.label = "render, 200-unit battle, a unit turning (shadow map drawn every frame)",
     .figure = "BM_RenderBattleMoving/real_time",
     .baseline = "BM_RenderEmptyFrame/real_time",
     .baselineLabel = "empty frame",
     .unit = "ms",
     .scale = 1e3,
     .check = Check::Below,
     .limit = 4},
    RenderCount("Mission level 20", "BM_RenderMission20", "draw calls a frame", "draw_calls", "draws", 100),
    RenderCount("Mission level 20", "BM_RenderMission20", "heap allocations a steady frame", "allocs_per_frame",
                "allocs/frame"),
    RenderCount("Mission level 20", "BM_RenderMission20", "shader programs built after the first frames",
                "programs_built", "programs"),
    RenderCount("Mission level 20", "BM_RenderMission20", "texture images uploaded after the first frames",
                "textures_uploaded", "textures"),
    RenderCount("200-unit battle", "BM_RenderBattle", "draw calls a frame", "draw_calls", "draws", 100),
    RenderCount("200-unit battle", "BM_RenderBattle", "heap allocations a steady frame", "allocs_per_frame",
                "allocs/frame"),
    RenderCount("200-unit battle", "BM_RenderBattle", "shader programs built after the first frames", "programs_built",
                "programs"),
    RenderCount("200-unit battle", "BM_RenderBattle", "texture images uploaded after the first frames",
                "textures_uploaded", "textures"),
    {.label = "engine and logic, Mission level 20",
     .figure = "BM_EngineFrameMission20/iterations:30000",
     .unit = "ms",
     .scale = 1e3,
     .check = Check::Below,
     .limit = 1},
    {.label = "engine and logic, shooting level 20 (12 soldiers alerted)",
     .figure = "BM_EngineFrameShooting20/iterations:20000",
     .unit = "us",
     .scale = 1e6,
     .check = Check::Below,
     .limit = 8},
    {.label = "engine and logic, 200-unit battle",
     .figure = "BM_EngineFrameBattle/iterations:30000",
     .unit = "ms",
     .scale = 1e3,
     .check = Check::Below,
     .limit = 1},
    {.label = "steady frames, Mission level 20",
     .figure = "BM_EngineFrameMission20/iterations:30000",
     .counter = "allocs_per_frame",
     .unit = "allocs/frame",
     .check = Check::Zero},
    {.label = "PrefStore SetInt",
     .figure = "BM_SetInt_PrefStore",
     .baseline = "BM_SetInt_RawSqlite",
     .baselineLabel = "raw SQLite"},
    {.label = "PrefStore GetInt",
     .figure = "BM_GetInt_PrefStore",
     .baseline = "BM_GetInt_RawSqlite",
     .baselineLabel = "raw SQLite"},
};

// One benchmark's repetitions.
struct Result {
    std::string program;
    // Sort key for the printed list, so benchmarks keep their place in the program instead of
    // following the alphabet as the map does.
    int order = 0;
    std::vector<double> seconds;  // measured time per iteration
    // Keyed by counter name, with one value for each repetition that reported a number. A
    // repetition that failed adds nothing.
    std::map<std::string, std::vector<double>> counters;
    // Empty unless a repetition failed; a later failure replaces an earlier message. One failure
    // is enough to hide the benchmark's figures in both tables and to make main return 1.
    std::string error;
};

// Takes a copy, because sorting in place would reorder the caller's repetitions. An even count
// averages the middle two: {4, 1, 3, 2} gives 2.5. An empty list gives NaN, which the formatting
// functions print as "-".
double Median(std::vector<double> v) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Relative spread of the repetitions, (max - min) / median.
double Spread(const std::vector<double>& v) {
    // A single repetition says nothing about scatter, so the answer is NaN and not a misleading 0.
    if (v.size() < 2) return NAN;
    // For {9, 10, 12} the result is (12 - 9) / 10 = 0.3, which PrintMedians shows as 30.0%.
    auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    double m = Median(v);
    return m != 0 ? (*hi - *lo) / m : NAN;
}

// Brings times from all programs to one base, since each benchmark may report in its own unit: 250
// "us" becomes 0.00025. An unknown unit throws, which ends the whole report through main's
// handler, as a guessed factor would falsify the ratios.
double ToSeconds(double value, const std::string& unit) {
    if (unit == "ns") return value * 1e-9;
    if (unit == "us") return value * 1e-6;
    if (unit == "ms") return value * 1e-3;
    if (unit == "s") return value;
    throw std::runtime_error("unknown time unit \"" + unit + "\"");
}

// Shortens a number to about three significant digits. Large values are divided and formatted
// again, so 2.5e9 becomes "2.5G" and 1e12 becomes "1000G", there being no larger suffix.
std::string Format(double v) {
    if (std::isnan(v)) return "-";
    char buf[32];
    // The size decides the format, so a negative value gets the same precision as its positive
    // twin.
    double a = std::fabs(v);
    if (a >= 1e9) return Format(v / 1e9) + "G";
    if (a >= 1e6) return Format(v / 1e6) + "M";
    // Examples: 123.4 prints as 123, 45.67 as 45.7, 1.234 as 1.23 and 0.00123 as 0.0012. Zero is
    // tested separately, or it would fall to the last format meant for tiny values.
    std::snprintf(buf, sizeof buf, a == 0 || a >= 100 ? "%.0f" : a >= 10 ? "%.1f" : a >= 0.01 ? "%.3g" : "%.2g", v);
    return buf;
}

// Picks the largest unit in which the number is at least 1: 0.0025 gives "2.5 ms". Anything below
// a microsecond, zero included, is shown in nanoseconds.
std::string FormatTime(double seconds) {
    if (std::isnan(seconds)) return "-";
    double a = std::fabs(seconds);
    if (a >= 1) return Format(seconds) + " s";
    if (a >= 1e-3) return Format(seconds * 1e3) + " ms";
    if (a >= 1e-6) return Format(seconds * 1e6) + " us";
    return Format(seconds * 1e9) + " ns";
}

// Every other number in a run is a counter.
const std::set<std::string> kStandardFields = {"name",
                                               "family_index",
                                               "per_family_instance_index",
                                               "run_name",
                                               "run_type",
                                               "repetitions",
                                               "repetition_index",
                                               "threads",
                                               "iterations",
                                               "real_time",
                                               "cpu_time",
                                               "time_unit",
                                               "aggregate_name",
                                               "aggregate_unit",
                                               "error_occurred",
                                               "error_message",
                                               "label"};

// The length test must come first: the sizes are unsigned, so a tail longer than the string would
// wrap the start position round to a huge number and make compare throw.
bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Collects all the result files before anything is printed. Read is called once for each file and
// adds to the same two containers, so a goal can compare figures from different programs.
struct Results {
    // Keyed by run name, which the repetitions of a benchmark share; that is what gathers them
    // into one Result.
    std::map<std::string, Result> byName;
    // In the order of the command line, which is also the order of the printed sections.
    std::vector<std::string> programs;

    // Repairs the text line by line, parses it, then files each repetition under its run name.
    // Failures are thrown with the path in front, so that main can say which file was at fault.
    void Read(const std::string& path) {
        std::ifstream in(path);
        if (!in) throw std::runtime_error(path + ": cannot open");
        // The library writes a NaN or infinite statistic (the spread of a counter that is always 0)
        // as a bare NaN or Infinity, which JSON has no word for.
        static const std::regex nonFinite(R"(^(\s*"[^"]*": )-?(NaN|Infinity)(,?)\s*$)");
        // The pattern is anchored to a whole line, so the text is repaired before it is joined. A
        // line `"x": NaN,` becomes `"x": null,`: the key with its indent and the trailing comma
        // are put back around the null.
        std::string text, line;
        while (std::getline(in, line)) text += std::regex_replace(line, nonFinite, "$1null$3") + "\n";
        // A program whose benchmarks a filter left out writes nothing.
        if (text.find_first_not_of(" \t\r\n") == std::string::npos) return;
        nlohmann::json doc;
        try {
            // The parser's own exception does not know the file, so it is caught here and thrown
            // again with the path added.
            doc = nlohmann::json::parse(text);
        } catch (const nlohmann::json::exception& e) {
            throw std::runtime_error(path + ": not benchmark JSON: " + e.what());
        }
        // The path of the result file stands in when the context names no executable.
        std::string program = doc.value("/context/executable"_json_pointer, path);
        // Keeps what follows the last slash. Without a slash find_last_of returns npos, and npos +
        // 1 wraps to 0, so the whole string is kept.
        program = program.substr(program.find_last_of('/') + 1);
        programs.push_back(program);
        // The contains test has to come first: on a document that is not const, operator[] would
        // insert a missing key as null.
        if (!doc.contains("benchmarks") || !doc["benchmarks"].is_array())
            throw std::runtime_error(path + ": no \"benchmarks\" list");
        for (const auto& b : doc["benchmarks"]) {
            // With repetitions the library also writes aggregate rows such as mean and stddev.
            // Counting them as repetitions would distort the medians worked out here. A row
            // without a run type is taken as a measurement.
            if (b.value("run_type", "iteration") != "iteration") continue;
            std::string name = b.value("run_name", b.value("name", ""));
            // The entry is created before the error check, so a benchmark that failed is still
            // listed and reads as an ERROR, not as "not run".
            Result& r = byName[name];
            r.program = program;
            // Family 2, instance 3 gives 20003. Families stay in sequence as long as none has
            // 10000 instances or more.
            r.order = b.value("family_index", 0) * 10000 + b.value("per_family_instance_index", 0);
            if (b.value("error_occurred", false)) {
                r.error = b.value("error_message", "failed");
                // The times of a failed repetition are left out, since it may have stopped early.
                continue;
            }
            std::string unit = b.value("time_unit", "ns");
            // The library ends the name in "/real_time" when a benchmark asks for wall time. That
            // matters for the start-up runs: their work is done in a child process, so the CPU
            // time of the benchmark itself would miss it. Other names use CPU time.
            double t = EndsWith(name, "/real_time") ? b.value("real_time", NAN) : b.value("cpu_time", NAN);
            r.seconds.push_back(ToSeconds(t, unit));
            // Counters sit beside the library's own fields in each row, so they are found by
            // exclusion. Strings fail the number test, and so do values turned into null above. A
            // numeric field the library adds later would print as a counter until it is put in
            // kStandardFields.
            for (const auto& [key, value] : b.items())
                if (value.is_number() && !kStandardFields.contains(key)) r.counters[key].push_back(value.get<double>());
        }
    }

    // A null result means the benchmark is in none of the files read. The pointer leads into the
    // map, so it must not outlive this object.
    const Result* Find(const std::string& name) const {
        auto it = byName.find(name);
        return it == byName.end() ? nullptr : &it->second;
    }
};

// The rfind from position 0 tests for a prefix: "per_unit" at 2e-7 prints as "per_unit=200 ns",
// while "allocs_per_frame" has "per_" inside and stays a plain number. A counter named "per_..."
// must therefore hold seconds.
std::string CounterText(const std::string& key, const std::vector<double>& values) {
    // Inverted rates (time per item) come out in seconds.
    return key + "=" + (key.rfind("per_", 0) == 0 ? FormatTime(Median(values)) : Format(Median(values)));
}

void PrintMedians(const Results& results) {
    for (const std::string& program : results.programs) {
        // The order comes first in the pair, so the plain sort follows it and uses the name just
        // to break ties.
        std::vector<std::pair<int, std::string>> names;
        for (const auto& [name, r] : results.byName)
            if (r.program == program) names.push_back({r.order, name});
        std::sort(names.begin(), names.end());
        size_t width = 0;
        for (const auto& n : names) width = std::max(width, n.second.size());
        std::cout << "== " << program << " (median of repetitions, spread = (max - min) / median)\n";
        for (const auto& [order, name] : names) {
            const Result& r = results.byName.at(name);
            // The subtraction cannot wrap, because width is the longest of these same names; the 2
            // leaves a gap before the next column.
            std::string line = name + std::string(width - name.size() + 2, ' ');
            if (!r.error.empty()) {
                std::cout << line << "ERROR: " << r.error << "\n";
                continue;
            }
            char spread[32];
            std::snprintf(spread, sizeof spread, "%5.1f%%", Spread(r.seconds) * 100);
            std::string time = FormatTime(Median(r.seconds));
            // Right-aligns the time in ten characters. The size test guards the unsigned
            // subtraction against a longer text. The number after "x" is how many repetitions the
            // median rests on.
            line += std::string(time.size() < 10 ? 10 - time.size() : 0, ' ') + time + "  spread " + spread + "  x" +
                    std::to_string(r.seconds.size());
            for (const auto& [key, values] : r.counters) line += "  " + CounterText(key, values);
            std::cout << line << "\n";
        }
    }
}

// The figure of one goal for each repetition of a benchmark.
std::optional<double> FigureOf(const Goal& g, const Result& r) {
    // A time figure: a median of 0.00012 s with 1000 items per iteration and a scale of 1e9 gives
    // 120 ns per item. The median keeps one disturbed repetition from deciding the goal.
    if (g.counter.empty()) {
        if (r.seconds.empty()) return std::nullopt;
        return Median(r.seconds) / g.perIteration * g.scale;
    }
    // A missing counter gives no value instead of 0, which would wrongly meet a goal of none.
    auto it = r.counters.find(g.counter);
    if (it == r.counters.end() || it->second.empty()) return std::nullopt;
    // One repetition that allocates (or draws more) is enough to miss a goal of none (or a most).
    if (g.check == Check::Zero || g.check == Check::AtMost)
        return *std::max_element(it->second.begin(), it->second.end()) * g.scale;
    return Median(it->second) * g.scale;
}

// Without a unit the value is still in seconds, and FormatTime chooses how to show it.
std::string Show(const Goal& g, double value) {
    return g.unit.empty() ? FormatTime(value) : Format(value) + " " + g.unit;
}

// Limits go through Show so that they read in the same unit as the figure. A ratio has no unit and
// is formatted bare. A new Check needs a case here and a verdict in PrintGoals.
std::string GoalText(const Goal& g) {
    switch (g.check) {
        case Check::Below: return "goal < " + Show(g, g.limit);
        case Check::AtMost: return "goal <= " + Show(g, g.limit) + " in every repetition";
        case Check::Zero: return "goal 0 " + g.unit + " in every repetition";
        case Check::RatioAtMost: return "goal ratio <= " + Format(g.limit);
        case Check::BeyondAtMost: return "goal <= " + Show(g, g.limit) + " beyond the baseline";
        case Check::None: break;
    }
    return "goal: no figure stated";
}

// Prints one line per goal in the order of kGoals. A goal that cannot be judged still gets its
// line, with the reason, so a gap in the results is visible.
void PrintGoals(const Results& results) {
    std::cout << "== goals (medians of interleaved repetitions)\n";
    for (const Goal& g : kGoals) {
        std::string line = g.label + ": ";
        const Result* fig = results.Find(g.figure);
        const Result* base = g.baseline.empty() ? nullptr : results.Find(g.baseline);
        // A null base can mean that the goal names no baseline or that its baseline was not run;
        // the second is the one to report. If both benchmarks are missing, the figure's name is
        // printed.
        if (!fig || (!g.baseline.empty() && !base)) {
            std::cout << line << "not run (" << (fig ? g.baseline : g.figure) << ")\n";
            continue;
        }
        // When both failed, the figure's message is shown ahead of the baseline's.
        if (!fig->error.empty() || (base && !base->error.empty())) {
            std::cout << line << "ERROR: " << (fig->error.empty() ? base->error : fig->error) << "\n";
            continue;
        }
        std::optional<double> value = FigureOf(g, *fig);
        // In practice this concerns counters, because a repetition read without an error always
        // adds a time.
        if (!value) {
            std::cout << line << "ERROR: " << g.figure << " reports no " << g.counter << "\n";
            continue;
        }
        line += Show(g, *value);
        // Uses the same Goal as the figure, so both get the same counter, division and scale, and
        // their ratio and difference are meaningful.
        std::optional<double> baseValue = base ? FigureOf(g, *base) : std::nullopt;
        if (base) {
            line += ", baseline " + g.baselineLabel + " " + (baseValue ? Show(g, *baseValue) : "-");
            line += ", ratio " + (baseValue && *baseValue != 0 ? Format(*value / *baseValue) : std::string("-"));
        } else {
            line += ", baseline: none";
        }
        line += ", " + GoalText(g);
        // Verdicts compare the unrounded value: 149.6 against a limit of 150 prints as 150 and is
        // still met. A goal with no check gets no verdict.
        if (g.check == Check::Below) line += *value < g.limit ? ": met" : ": missed";
        if (g.check == Check::AtMost) line += *value <= g.limit ? ": met" : ": missed";
        if (g.check == Check::Zero) line += *value == 0 ? ": met" : ": missed";
        if (g.check == Check::RatioAtMost || g.check == Check::BeyondAtMost) {
            // A baseline of 0 is treated like a missing one, as no ratio can be formed from it.
            if (!baseValue || *baseValue == 0) {
                line += ": no baseline";
            } else {
                // A load of 5 ms against a parse of 3 ms is a ratio of 1.67, within a limit of 2.
                // For BeyondAtMost, 3.1 ms against 1.4 ms is 1.7 ms beyond, within 2 ms.
                bool met =
                    g.check == Check::RatioAtMost ? *value / *baseValue <= g.limit : *value - *baseValue <= g.limit;
                line += met ? ": met" : ": missed";
            }
        }
        std::cout << line << "\n";
    }
}

}  // namespace

// Returns 2 when there are no arguments or a file cannot be used, which keeps a broken invocation
// apart from a failed benchmark. A missed goal leaves the result at 0.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: BenchReport RESULT.json...\n";
        return 2;
    }
    Results results;
    try {
        // All files are read before the first table, so a bad last file ends the run without a
        // partial report on standard output.
        for (int i = 1; i < argc; ++i) results.Read(argv[i]);
    } catch (const std::exception& e) {
        std::cerr << "BenchReport: " << e.what() << "\n";
        return 2;
    }
    PrintMedians(results);
    PrintGoals(results);
    // Runs after both tables, so the report is complete even when a benchmark failed, and it also
    // covers benchmarks that no goal mentions.
    for (const auto& [name, r] : results.byName)
        if (!r.error.empty()) return 1;
    return 0;
}
