// Rotated, tinted, alpha-blended 64x64 sprites: through the engine's node tree
// and, on the same kind of software renderer, by a bare loop making the same SDL
// calls with precomputed rectangles. Ends with the ratio of frame times at 1000.
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

using namespace engine;

namespace {

constexpr int W = 640, H = 1136, S = 64;

std::vector<uint8_t> ballPixels() {
    std::vector<uint8_t> px(S * S * 4);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            float dx = x + 0.5f - S / 2.f, dy = y + 0.5f - S / 2.f;
            float a = std::clamp(S / 2.f - std::sqrt(dx * dx + dy * dy), 0.f, 1.f);
            uint8_t* p = &px[(y * S + x) * 4];
            p[0] = uint8_t(128 + x * 2), p[1] = uint8_t(200 - y * 2), p[2] = 220, p[3] = uint8_t(a * 255);
        }
    return px;
}

struct Placement {
    float x, y, rotation;
    uint8_t r, g, b, a;
};

// plain: upright, untinted and opaque, the cheapest copy (where the tree's own cost shows most).
std::vector<Placement> placements(int n, bool plain = false) {
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> px(40, W - 40), py(40, H - 40), rot(5, 355);
    std::uniform_int_distribution<int> c(90, 255), a(120, 230);
    std::vector<Placement> out(n);
    for (auto& p : out) {
        p = {px(rng), py(rng), rot(rng), uint8_t(c(rng)), uint8_t(c(rng)), uint8_t(c(rng)), uint8_t(a(rng))};
        if (plain) p.rotation = 0, p.r = p.g = p.b = p.a = 255;
    }
    return out;
}

std::map<std::pair<int, int>, double>
    g_frameSeconds; // (0 engine / 1 bare, n) -> mean frame time, rotated only

void record(benchmark::State& state, int kind, int n, bool plain, double seconds) {
    double per = seconds / double(state.iterations());
    if (!plain) g_frameSeconds[{kind, n}] = per;
    state.counters["us_per_sprite"] = per * 1e6 / n;
}

void BM_EngineSprites(benchmark::State& state) {
    const int n = int(state.range(0));
    const bool plain = state.range(1) != 0;
    Director::reset();
    Director* d = Director::getInstance();
    d->setOpenGLView(GLView::createWithRect("bench", Rect(0, 0, W, H)));
    d->getOpenGLView()->setDesignResolutionSize(W, H, ResolutionPolicy::SHOW_ALL);
    auto renderer = createSoftwareRenderer(W, H);
    d->setRenderer(renderer.get());
    Scene* scene = Scene::create();
    auto px = ballPixels();
    Texture2D* tex = Texture2D::createWithRGBA(px.data(), S, S);
    for (const auto& p : placements(n, plain)) {
        Sprite* s = Sprite::createWithTexture(tex);
        s->setPosition(p.x, H - p.y); // the bare loop's y runs down
        s->setRotation(p.rotation);
        s->setColor(Color3B(p.r, p.g, p.b));
        s->setOpacity(p.a);
        scene->addChild(s);
    }
    d->runWithScene(scene);
    d->step(1.0f / 60);
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state)
        d->step(1.0f / 60);
    record(state, 0, n, plain, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    d->setRenderer(nullptr);
    Director::reset();
}

void BM_BareSdl(benchmark::State& state) {
    const int n = int(state.range(0));
    const bool plain = state.range(1) != 0;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    auto px = ballPixels();
    SDL_Texture* tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, S, S);
    SDL_UpdateTexture(tex, nullptr, px.data(), S * 4);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    struct Draw {
        SDL_FRect dst;
        double angle;
        Placement p;
    };
    std::vector<Draw> draws;
    for (const auto& p : placements(n, plain))
        draws.push_back({SDL_FRect{p.x - S / 2.f, p.y - S / 2.f, S, S}, p.rotation, p});
    const SDL_Rect src{0, 0, S, S};
    auto frame = [&] {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        for (const auto& d : draws) {
            SDL_SetTextureColorMod(tex, d.p.r, d.p.g, d.p.b);
            SDL_SetTextureAlphaMod(tex, d.p.a);
            if (d.angle == 0)
                SDL_RenderCopyF(r, tex, &src, &d.dst);
            else
                SDL_RenderCopyExF(r, tex, &src, &d.dst, d.angle, nullptr, SDL_FLIP_NONE);
        }
    };
    frame();
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state)
        frame();
    record(state, 1, n, plain, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    SDL_DestroyTexture(tex);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surface);
}

// Args: sprites, plain (0: rotated, tinted, translucent).
BENCHMARK(BM_EngineSprites)
    ->Args({100, 0})
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSdl)
    ->Args({100, 0})
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    setLogSink([](const std::string&, const std::string&) {}, true);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto e = g_frameSeconds.find({0, 1000}), b = g_frameSeconds.find({1, 1000});
    if (e != g_frameSeconds.end() && b != g_frameSeconds.end() && b->second > 0)
        std::printf("engine/bare at 1000 sprites: %.3f\n", e->second / b->second);
    else
        std::printf("engine/bare at 1000 sprites: not measured\n");
    return 0;
}
