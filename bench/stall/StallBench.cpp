// A frame of the real stall on the software renderer at 640x1136: the game scene
// with its background, buttons, pot and money, three guests seated and thirty
// balloons afloat. The update (scheduler and actions: the game manager's frame,
// the guests, the balloons' drift) and the draw (the scene's visit into the
// renderer) are timed apart, frame after frame, as the balloons move. The
// steam is up first (twenty seconds of play: about fifteen puffs rising), and
// the draw is set against the floor, one copy of a whole 640x1136 frame
// between two warm buffers, taken in turn with it. Under callgrind (run by the
// program itself when valgrind is installed; ODEN_BENCH_NO_CALLGRIND skips it)
// both are counted in instructions, which the machine's load cannot move. The
// renderer draws only the rows that changed since the last frame; the frame
// drawn whole is timed and counted beside it.
//
//   bench-stall                      # Google Benchmark cases, then a summary
//   bench-stall --screenshot f.png   # the frame that is measured, to look at
//   bench-stall --breakdown          # the draw's time by picture, dearest first (each drawn as
//                                    # it comes, nothing under a solid picture left out)
//   bench-stall --summary            # the summary alone (web/test/measure.mjs)

#include "BalloonMan.h"
#include "GameMan.h"
#include "GuestMan.h"
#include "StallScene.h"

#include "engine/Director.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

#include "sdl/SdlRenderer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

using namespace engine;

namespace {

using stall::H;
using stall::W;

std::string g_dir;
std::unique_ptr<Renderer> g_renderer;

void update() {
    stall::update();
}

void boot() {
    setLogSink([](const std::string&, const std::string&) {}, true);
    char pattern[] = "/tmp/oden-stall-bench-XXXXXX";
    g_dir = mkdtemp(pattern) ? pattern : "/tmp";
    g_renderer = createSoftwareRenderer(W, H);
    stall::boot(g_renderer.get(), g_dir + "/");
}

void shutDown() {
    stall::shutDown();
    g_renderer.reset();
    std::error_code ec;
    std::filesystem::remove_all(g_dir, ec);
}

void draw() {
    stall::draw(g_renderer.get());
}

// The floor: one frame's bytes from one warm buffer to another.
std::vector<uint8_t> g_from(size_t(W) * H * 4, 1), g_to(size_t(W) * H * 4, 2);

void copyFrame() {
    std::memcpy(g_to.data(), g_from.data(), g_from.size());
    benchmark::DoNotOptimize(g_to.data());
    benchmark::ClobberMemory();
}

// What callgrind counts: `frames` copies, then `frames` updates and draws.
__attribute__((noinline)) void copyFrames(int frames) {
    for (int i = 0; i < frames; ++i)
        copyFrame();
}
__attribute__((noinline)) void drawOnly() {
    draw();
}
// The frame drawn whole, as if the last one's pixels were gone: the rows that
// did not change drawn too.
__attribute__((noinline)) void drawWholeOnly() {
    if (auto* sdl = dynamic_cast<SdlRenderer*>(g_renderer.get())) sdl->forgetLastFrame();
    draw();
}
void drawFrames(int frames, bool whole) {
    for (int i = 0; i < frames; ++i) {
        update();
        if (whole)
            drawWholeOnly();
        else
            drawOnly();
    }
}

// Instructions of one copy, one draw and one whole draw, by callgrind; zeros when it cannot be run.
std::tuple<double, double, double> countInstructions() {
    if (std::getenv("ODEN_BENCH_NO_CALLGRIND") || std::system("valgrind --version >/dev/null 2>&1") != 0)
        return {0, 0, 0};
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {0, 0, 0};
    self[n] = '\0';
    const int frames = 20;
    auto count = [&](const char* fn, const char* mode) {
        std::string out = g_dir + "/callgrind." + fn;
        std::string cmd = std::string("valgrind --tool=callgrind --collect-atstart=no '--toggle-collect=*") +
                          fn + "*' --callgrind-out-file=" + out + " '" + self + "' " + mode + " " +
                          std::to_string(frames) + " >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) return 0.0;
        std::ifstream in(out);
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0)
                return std::strtod(line.c_str() + line.find(':') + 1, nullptr) / frames;
        return 0.0;
    };
    return {count("copyFrames", "--copy-only"), count("drawOnly", "--draw-only"),
            count("drawWholeOnly", "--draw-whole-only")};
}

double seconds(void (*f)()) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_StallUpdate(benchmark::State& state) {
    for (auto _ : state)
        update();
}
BENCHMARK(BM_StallUpdate)->Unit(benchmark::kMicrosecond);

void BM_StallDraw(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        update();
        state.ResumeTiming();
        draw();
    }
}
BENCHMARK(BM_StallDraw)->Unit(benchmark::kMillisecond);

struct What {
    int guests = 0;
    size_t balloons = 0;
    int steam = 0;
};

int countSteam(Node* n) {
    int c = 0;
    for (Node* child : n->getChildren()) {
        auto* s = dynamic_cast<Sprite*>(child);
        if (s && s->getTexture() && s->getTexture()->getPath().find("steam") != std::string::npos) ++c;
        c += countSteam(child);
    }
    return c;
}

What counted() {
    What w;
    GameMan* gm = GameMan::GetInstance();
    for (int s = 0; s < 3; ++s)
        w.guests += gm->GetGuestMan()->GetGuest(s) != nullptr;
    w.balloons = gm->GetBalloonMan()->GetBalloons().size();
    w.steam = countSteam(stall::scene());
    return w;
}

// Forwards to the software renderer, timing each picture's draws.
class TimingRenderer : public Renderer {
public:
    explicit TimingRenderer(Renderer* inner) : _inner(inner) {}
    void beginFrame(const Color4B& c) override { _inner->beginFrame(c); }
    void drawTexture(Texture2D* t, const Rect& src, const Size& size, const AffineTransform& m,
                     const Color4B& tint, bool fx, bool fy) override {
        auto t0 = std::chrono::steady_clock::now();
        _inner->drawTexture(t, src, size, m, tint, fx, fy);
        double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        std::string name =
            (t && !t->getPath().empty() ? t->getPath().substr(t->getPath().rfind('/') + 1) : "(made)") +
            (tint.a != 255 ? " alpha" : "");
        auto& e = _byPicture[name];
        e.first += us;
        e.second += 1;
    }
    void drawPolygon(const std::vector<Vec2>& pts, const Color4F& fill, float bw,
                     const Color4F& border) override {
        auto t0 = std::chrono::steady_clock::now();
        _inner->drawPolygon(pts, fill, bw, border);
        auto& e = _byPicture["(polygons)"];
        e.first += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        e.second += 1;
    }
    void endFrame() override { _inner->endFrame(); }
    bool readPixels(int x, int y, int w, int h, std::vector<uint8_t>& rgba) override {
        return _inner->readPixels(x, y, w, h, rgba);
    }
    int pixelWidth() const override { return _inner->pixelWidth(); }
    int pixelHeight() const override { return _inner->pixelHeight(); }

    void print(int frames) const {
        std::vector<std::pair<double, std::string>> rows;
        for (auto& [name, e] : _byPicture)
            rows.push_back({e.first / frames, name + " x" + std::to_string(e.second / frames)});
        std::sort(rows.rbegin(), rows.rend());
        for (auto& [us, name] : rows)
            std::printf("%8.1f us  %s\n", us, name.c_str());
    }

private:
    Renderer* _inner;
    std::map<std::string, std::pair<double, int>> _byPicture;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    std::string shot;
    bool breakdown = false, summaryOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) shot = argv[i + 1];
        if (std::strcmp(argv[i], "--breakdown") == 0) breakdown = true;
        if (std::strcmp(argv[i], "--summary") == 0) summaryOnly = true;
    }
    if (argc == 3 && (std::strcmp(argv[1], "--copy-only") == 0 || std::strcmp(argv[1], "--draw-only") == 0 ||
                      std::strcmp(argv[1], "--draw-whole-only") == 0)) {
        int frames = std::atoi(argv[2]);
        if (argv[1][2] == 'c') {
            copyFrame();
            copyFrames(frames);
            return 0;
        }
        boot();
        drawFrames(frames, std::strcmp(argv[1], "--draw-whole-only") == 0);
        shutDown();
        return 0;
    }
    boot();
    if (breakdown) {
        // Each picture timed as it lands: none kept to the frame's end, none left out.
        if (auto* sdl = dynamic_cast<SdlRenderer*>(g_renderer.get())) sdl->setHiddenSkipped(false);
        TimingRenderer timing(g_renderer.get());
        const int frames = 200;
        for (int i = 0; i < frames; ++i) {
            update();
            timing.beginFrame(Color4B(0, 0, 0, 255));
            stall::scene()->visit(&timing, AffineTransform::IDENTITY);
            timing.endFrame();
        }
        timing.print(frames);
        shutDown();
        return 0;
    }
    if (!shot.empty()) {
        draw();
        std::vector<uint8_t> bottomUp, rgba(size_t(W) * H * 4);
        g_renderer->readPixels(0, 0, W, H, bottomUp);
        for (int y = 0; y < H; ++y)
            std::memcpy(&rgba[size_t(y) * W * 4], &bottomUp[size_t(H - 1 - y) * W * 4], size_t(W) * 4);
        Image img;
        bool ok = img.initWithRawData(rgba.data(), W, H) && img.saveToFile(shot, false);
        std::printf("%s %s\n", ok ? "wrote" : "could not write", shot.c_str());
        shutDown();
        return ok ? 0 : 1;
    }
    if (!summaryOnly) {
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }

    // The summary: update, draw and the floor's copy of the same frames, in turn.
    std::vector<double> up, dr, dw, cp;
    for (int i = 0; i < 601; ++i) {
        up.push_back(seconds(update));
        dr.push_back(seconds(draw));
        dw.push_back(seconds(drawWholeOnly));
        if (i % 2 == 0) cp.push_back(seconds(copyFrame));
    }
    What w = counted();
    std::printf("stall at %dx%d, software renderer: %d guests, %zu balloons, %d steam puffs\n", W, H,
                w.guests, w.balloons, w.steam);
    std::printf("update: median %.1f us (%.2f %% of a 16.7 ms frame)\n", median(up) * 1e6,
                median(up) * 100 / (1.0 / 60));
    std::printf("copy:   median %.1f us (one warm %dx%dx4 frame, the floor)\n", median(cp) * 1e6, W, H);
    std::printf("draw:   median %.2f ms, %.1f copies (the rows that changed since the last frame)\n",
                median(dr) * 1e3, median(dr) / median(cp));
    std::printf("whole:  median %.2f ms, %.1f copies (the frame drawn whole)\n", median(dw) * 1e3,
                median(dw) / median(cp));
    auto [copyIns, drawIns, wholeIns] = countInstructions();
    shutDown();
    if (copyIns > 0 && drawIns > 0)
        std::printf(
            "callgrind: copy %.0f, draw %.0f instructions a frame, %.1f copies; whole %.0f, %.1f copies\n",
            copyIns, drawIns, drawIns / copyIns, wholeIns, wholeIns / copyIns);
    else
        std::printf("callgrind: no instruction count (valgrind not run)\n");
    return 0;
}
