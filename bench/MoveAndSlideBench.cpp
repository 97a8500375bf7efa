// One move-and-slide of a tank through a field of solids, as the tank makes it every frame, beside
// the same move tested against every solid: what the broadphase query saves.

#include <benchmark/benchmark.h>

#include <optional>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Shapes.h"
#include "platform/store/PrefStore.h"

namespace engine {
namespace {

// Solids on a 200 x 200 field: boxes and rocks a few units across, with lanes between them.
struct SolidField {
    static constexpr float kSide = 200;
    static constexpr float kStep = 0.2f;  // 12 units a second at 60 frames a second

    explicit SolidField(int solids) {
        prefs = store::PrefStore::OpenInMemory();
        eng = std::make_unique<Engine>(
            EngineOptions{.scenes = &library, .prefs = prefs.get(), .output = [](const std::string&) {}});
        Random rng{uint64_t(solids)};
        for (int i = 0; i < solids; ++i) {
            Node& n = eng->CreateNode("Solid");
            n.SetLocalPosition({rng.Range(0.0f, kSide), 0, rng.Range(0.0f, kSide)});
            if (i % 3 == 0) {
                n.AddComponent<SphereCollider>().radius = rng.Range(0.5f, 2.0f);
            } else {
                n.AddComponent<BoxCollider>().size = {rng.Range(1.0f, 5.0f), 2, rng.Range(1.0f, 5.0f)};
            }
            shapes.push_back(n.GetComponent<Collider>());
        }
        Node& tank = eng->CreateNode("Tank");
        tank.SetLocalPosition({kSide / 2, 0, kSide / 2});
        body = &tank.AddComponent<SphereCollider>();
        body->radius = 1.5f;
        body->moving = true;
        eng->Frame();  // lays the broadphase out
        PlanMoves();
    }

    // Moves from places all over the field in every direction, the same list for both versions.
    static constexpr int kMoves = 4096;
    void PlanMoves() {
        Random rng{7};
        for (int i = 0; i < kMoves; ++i) {
            starts.push_back({rng.Range(0.0f, kSide), 0, rng.Range(0.0f, kSide)});
            float a = rng.Range(0.0f, 6.2831853f);
            motions.push_back({std::cos(a) * kStep, 0, std::sin(a) * kStep});
        }
    }
    // Puts the tank at the start of move i and returns its motion.
    Vec3 Prepare(long i) {
        size_t k = size_t(i % kMoves);
        body->GetNode().SetLocalPosition(starts[k]);
        return motions[k];
    }

    std::vector<Vec3> starts, motions;
    SceneLibrary library;
    std::unique_ptr<store::PrefStore> prefs;
    std::unique_ptr<Engine> eng;
    std::vector<Collider*> shapes;
    SphereCollider* body = nullptr;
};

// The slide of Physics::MoveAndSlide with every solid a candidate.
Vec3 BruteMoveAndSlide(Node& node, const Collider& body, const std::vector<Collider*>& solids, Vec3 motion) {
    constexpr float kSkin = 1e-3f;
    Vec3 remaining{motion.x, 0, motion.z};
    const Shape start = body.WorldShape();
    Vec3 moved{}, normals[4];
    // Out of any solid it starts in first, the deepest first, as the engine's move does.
    for (int round = 0; round < 4; ++round) {
        Shape at = start;
        at.center += moved;
        std::optional<engine::GroundPenetration> deepest;
        for (const Collider* c : solids) {
            std::optional<engine::GroundPenetration> p = engine::PenetrationOnGround(at, c->WorldShape());
            if (p && p->depth > kSkin && (!deepest || p->depth > deepest->depth)) deepest = p;
        }
        if (!deepest) break;
        moved += deepest->normal * (deepest->depth + kSkin);
    }
    int hits = 0;
    while (hits < 4 && Dot(remaining, remaining) > 0) {
        Shape at = start;
        at.center += moved;
        GroundSweep first;
        for (const Collider* c : solids) {
            GroundSweep s = SweepOnGround(at, remaining, c->WorldShape(), kSkin);
            if (s.result == GroundSweep::Result::Hit &&
                (first.result != GroundSweep::Result::Hit || s.fraction < first.fraction))
                first = s;
        }
        if (first.result != GroundSweep::Result::Hit) {
            moved += remaining;
            break;
        }
        moved += remaining * first.fraction;
        Vec3 rest = remaining * (1 - first.fraction);
        rest -= first.normal * Dot(rest, first.normal);
        for (int k = 0; k < hits; ++k)
            if (Dot(rest, normals[k]) < -1e-4f * Length(rest)) rest = {};
        normals[hits++] = first.normal;
        remaining = rest;
    }
    node.SetWorldPosition(node.WorldPosition() + moved);
    return moved;
}

void BM_MoveAndSlide(benchmark::State& state) {
    SolidField field(int(state.range(0)));
    long i = 0, blocked = 0;
    for (auto _ : state) {
        Vec3 motion = field.Prepare(i++);
        Vec3 applied = field.eng->physics.MoveAndSlide(*field.body, motion);
        blocked += applied.x != motion.x || applied.z != motion.z;
    }
    state.counters["solids"] = double(state.range(0));
    state.counters["blocked_share"] = double(blocked) / double(state.iterations());
}
BENCHMARK(BM_MoveAndSlide)->Arg(250)->Arg(1000)->ArgName("solids")->Unit(benchmark::kNanosecond);

void BM_MoveAndSlideBruteForce(benchmark::State& state) {
    SolidField field(int(state.range(0)));
    Node& tank = field.body->GetNode();
    long i = 0, blocked = 0;
    for (auto _ : state) {
        Vec3 motion = field.Prepare(i++);
        Vec3 applied = BruteMoveAndSlide(tank, *field.body, field.shapes, motion);
        blocked += applied.x != motion.x || applied.z != motion.z;
    }
    state.counters["solids"] = double(state.range(0));
    state.counters["blocked_share"] = double(blocked) / double(state.iterations());
}
BENCHMARK(BM_MoveAndSlideBruteForce)->Arg(250)->Arg(1000)->ArgName("solids")->Unit(benchmark::kNanosecond);

// Both must make the same moves, or the comparison says nothing.
void BM_MoveAndSlideAgreesWithBruteForce(benchmark::State& state) {
    SolidField field(1000);
    Node& tank = field.body->GetNode();
    long blocked = 0;
    for (auto _ : state) {
        for (long i = 0; i < SolidField::kMoves; ++i) {
            Vec3 motion = field.Prepare(i);
            Vec3 a = field.eng->physics.MoveAndSlide(*field.body, motion);
            field.Prepare(i);
            Vec3 b = BruteMoveAndSlide(tank, *field.body, field.shapes, motion);
            blocked += a.x != motion.x || a.z != motion.z;
            if (Distance(a, b) > 1e-6f) {
                state.SkipWithError(("the moves part at move " + std::to_string(i)).c_str());
                return;
            }
        }
    }
    state.counters["blocked_share"] = double(blocked) / double(SolidField::kMoves);
}
BENCHMARK(BM_MoveAndSlideAgreesWithBruteForce)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace engine

BENCHMARK_MAIN();
