// 64x64 sprites through the engine's node tree and, on the same kind of software
// renderer, by a bare loop making the same SDL calls with precomputed rectangles:
// upright, untinted and opaque ones (where the tree's own cost shows) and rotated,
// tinted, translucent ones (where SDL's rotation dominates). Ends with the ratio of
// engine to bare frame times at 1000 sprites for both, measured interleaved (an
// engine frame, then a bare one, and so on) so that a busy machine slows both
// alike; the upright ratio is the headline.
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

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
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

// The node tree on the engine's software renderer.
class EngineStage {
public:
    EngineStage(int n, bool plain) {
        Director::reset();
        Director* d = Director::getInstance();
        d->setOpenGLView(GLView::createWithRect("bench", Rect(0, 0, W, H)));
        d->getOpenGLView()->setDesignResolutionSize(W, H, ResolutionPolicy::SHOW_ALL);
        _renderer = createSoftwareRenderer(W, H);
        d->setRenderer(_renderer.get());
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
    }
    ~EngineStage() {
        Director::getInstance()->setRenderer(nullptr);
        Director::reset();
    }
    void frame() { Director::getInstance()->step(1.0f / 60); }

private:
    std::unique_ptr<Renderer> _renderer;
};

// The same sprites by hand: the SDL calls the engine's renderer makes, the
// texture in the same format, the rectangles worked out beforehand.
class BareStage {
public:
    BareStage(int n, bool plain) {
        _surface = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_RGB888);
        _r = SDL_CreateSoftwareRenderer(_surface);
        SDL_SetRenderDrawBlendMode(_r, SDL_BLENDMODE_BLEND);
        auto px = ballPixels();
        std::vector<uint8_t> argb(px.size());
        SDL_ConvertPixels(S, S, SDL_PIXELFORMAT_RGBA32, px.data(), S * 4, SDL_PIXELFORMAT_ARGB8888,
                          argb.data(), S * 4);
        _tex = SDL_CreateTexture(_r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, S, S);
        SDL_UpdateTexture(_tex, nullptr, argb.data(), S * 4);
        SDL_SetTextureBlendMode(_tex, SDL_BLENDMODE_BLEND);
        for (const auto& p : placements(n, plain))
            _draws.push_back({SDL_FRect{p.x - S / 2.f, p.y - S / 2.f, S, S}, p.rotation, p});
        frame();
    }
    ~BareStage() {
        SDL_DestroyTexture(_tex);
        SDL_DestroyRenderer(_r);
        SDL_FreeSurface(_surface);
    }
    void frame() {
        SDL_SetRenderDrawColor(_r, 0, 0, 0, 255);
        SDL_RenderClear(_r);
        const SDL_Rect src{0, 0, S, S};
        for (const auto& d : _draws) {
            SDL_SetTextureColorMod(_tex, d.p.r, d.p.g, d.p.b);
            SDL_SetTextureAlphaMod(_tex, d.p.a);
            SDL_SetTextureBlendMode(_tex, SDL_BLENDMODE_BLEND);
            if (d.angle == 0)
                SDL_RenderCopyF(_r, _tex, &src, &d.dst);
            else
                SDL_RenderCopyExF(_r, _tex, &src, &d.dst, d.angle, nullptr, SDL_FLIP_NONE);
        }
    }

private:
    struct Draw {
        SDL_FRect dst;
        double angle;
        Placement p;
    };
    SDL_Surface* _surface = nullptr;
    SDL_Renderer* _r = nullptr;
    SDL_Texture* _tex = nullptr;
    std::vector<Draw> _draws;
};

template <class Stage> void run(benchmark::State& state) {
    const int n = int(state.range(0));
    Stage stage(n, state.range(1) != 0);
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state)
        stage.frame();
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.counters["us_per_sprite"] = elapsed * 1e6 / double(state.iterations()) / n;
}

void BM_EngineSprites(benchmark::State& state) {
    run<EngineStage>(state);
}
void BM_BareSdl(benchmark::State& state) {
    run<BareStage>(state);
}

double seconds(const std::function<void()>& f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Engine over bare at n sprites, each the median of frames taken in turn.
double interleavedRatio(int n, bool plain, int rounds, double& engineMs, double& bareMs) {
    EngineStage engine(n, plain);
    BareStage bare(n, plain);
    std::vector<double> e, b;
    for (int i = 0; i < rounds; ++i) {
        e.push_back(seconds([&] { engine.frame(); }));
        b.push_back(seconds([&] { bare.frame(); }));
    }
    engineMs = median(e) * 1e3;
    bareMs = median(b) * 1e3;
    return median(e) / median(b);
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
    for (bool plain : {true, false}) {
        double e = 0, b = 0;
        double ratio = interleavedRatio(1000, plain, 301, e, b);
        std::printf(
            "engine/bare at 1000 sprites, %s: %.3f (%.2f ms against %.2f ms, medians of 301 interleaved)%s\n",
            plain ? "upright" : "rotated", ratio, e, b, plain ? "  <- headline" : "");
    }
    return 0;
}
