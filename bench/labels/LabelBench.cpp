// What a balloon label costs to rasterise: the whole line through SDL_ttf (what a
// label without an atlas pays every time), our label with an empty atlas (each
// glyph rendered once), and our label from a warm atlas (glyphs copied only).
// Then what thirty balloon labels cost to draw each frame on SDL's software
// renderer: one composed quad per label against one quad per glyph straight
// from the atlas page. Ends with "fresh/cached label rasterisation: R".
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "engine/Texture2D.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace {

const char* const FONT = "NotoSansCJKsc-Medium.otf";

// Teaser-like lines: short, mostly distinct characters.
const std::vector<std::string> TEXTS = {
    "今天的萝卜真入味", "工作又被老板骂了", "下雨天最适合喝酒", "我女儿下个月结婚", "这家店开了多少年",
    "终于考上了大学",   "电车又晚点了啊",   "你还记得那首歌吗", "猫咪昨晚没回家",   "明天要去东京出差",
    "鸡蛋再来一个吧",   "年轻时我想当画家", "海边的风很冷",     "父亲的手表坏了",   "她说要去北海道",
    "加班到凌晨三点",   "樱花快要开了",     "小时候家里很穷",   "我想辞职开面包店", "钓鱼一条也没钓到",
    "老朋友搬去大阪",   "第一次来这条街",   "红豆饼最好吃",     "股票全都跌了",     "弟弟寄来一封信",
    "冬天的夜空很美",   "牛筋煮得刚刚好",   "医生让我戒烟",     "邻居家的狗很吵",   "想念故乡的味道",
};

std::string fontPath() {
    FileUtils::getInstance()->setSearchPaths({"custom-fonts"});
    std::string p = FileUtils::getInstance()->fullPathForFilename(FONT);
    return p.empty() ? "/usr/share/fonts/opentype/noto/NotoSansCJK-Medium.ttc" : p;
}

int faceIndex(const std::string& path) {
    return path.size() > 4 && path.substr(path.size() - 4) == ".ttc" ? 2 : 0;
}

// Whole line through SDL_ttf on a font opened fresh per batch, as a label without a shared atlas does.
void BM_TtfWholeLine(benchmark::State& state) {
    TTF_Init();
    std::string path = fontPath();
    size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TTF_Font* font = TTF_OpenFontIndex(path.c_str(), 20, faceIndex(path));
        state.ResumeTiming();
        SDL_Surface* s =
            TTF_RenderUTF8_Blended(font, TEXTS[i++ % TEXTS.size()].c_str(), SDL_Color{0, 0, 0, 255});
        benchmark::DoNotOptimize(s);
        SDL_FreeSurface(s);
        state.PauseTiming();
        TTF_CloseFont(font);
        state.ResumeTiming();
    }
}

// Measuring alone: what creating a label costs before it is drawn.
void BM_LabelCreateAndMeasure(benchmark::State& state) {
    TTFConfig cfg(FONT, 20);
    FontAtlasCache::getFontAtlasTTF(cfg)->isUsable();
    size_t i = 0;
    for (auto _ : state) {
        Label* l = Label::createWithTTF(cfg, TEXTS[i++ % TEXTS.size()], TextHAlignment::CENTER);
        benchmark::DoNotOptimize(l->getContentSize());
        if (i % 64 == 0) AutoreleasePool::getInstance()->clear();
    }
    AutoreleasePool::getInstance()->clear();
}

// A label whose glyphs are all new: every glyph goes through the font engine once.
void BM_LabelFreshAtlas(benchmark::State& state) {
    TTFConfig cfg(FONT, 20);
    size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FontAtlasCache::purgeCachedData();
        FontAtlasCache::getFontAtlasTTF(cfg)->isUsable();
        state.ResumeTiming();
        Label* l = Label::createWithTTF(cfg, TEXTS[i++ % TEXTS.size()], TextHAlignment::CENTER);
        l->updateTexture();
        benchmark::DoNotOptimize(l->getTexture());
        state.PauseTiming();
        AutoreleasePool::getInstance()->clear();
        state.ResumeTiming();
    }
}

// A label whose glyphs are in the atlas: composed from cached coverage only.
void BM_LabelCachedAtlas(benchmark::State& state) {
    TTFConfig cfg(FONT, 20);
    for (const auto& t : TEXTS)
        Label::createWithTTF(cfg, t)->updateTexture();
    AutoreleasePool::getInstance()->clear();
    size_t i = 0;
    for (auto _ : state) {
        Label* l = Label::createWithTTF(cfg, TEXTS[i++ % TEXTS.size()], TextHAlignment::CENTER);
        l->updateTexture();
        benchmark::DoNotOptimize(l->getTexture());
        if (i % 64 == 0) AutoreleasePool::getInstance()->clear();
    }
    AutoreleasePool::getInstance()->clear();
}

struct DrawSetup {
    std::unique_ptr<Renderer> renderer;
    std::vector<Label*> labels;
    DrawSetup() {
        auto* d = Director::getInstance();
        if (!d->getOpenGLView()) {
            d->setOpenGLView(GLView::create("bench"));
            d->getOpenGLView()->setFrameSize(640, 1136);
            d->getOpenGLView()->setDesignResolutionSize(640, 1136, ResolutionPolicy::SHOW_ALL);
        }
        renderer = createSoftwareRenderer(640, 1136);
        for (size_t i = 0; i < TEXTS.size(); ++i) {
            Label* l = Label::createWithTTF(TTFConfig(FONT, 20), TEXTS[i], TextHAlignment::CENTER);
            l->retain();
            l->updateTexture();
            labels.push_back(l);
        }
    }
    ~DrawSetup() {
        for (Label* l : labels)
            l->release();
        AutoreleasePool::getInstance()->clear();
    }
    static AffineTransform at(size_t i) {
        return AffineTransform::translation(60.f + float(i % 3) * 180.f, 100.f + float(i / 3) * 90.f);
    }
};

// The clear and present alone, subtracted from the two below.
void BM_DrawEmptyFrame(benchmark::State& state) {
    DrawSetup s;
    if (!s.renderer) {
        state.SkipWithError("no software renderer");
        return;
    }
    for (auto _ : state) {
        s.renderer->beginFrame(Color4B::WHITE);
        s.renderer->endFrame();
    }
}

// One quad per label: its own texture composed from the atlas.
void BM_DrawComposedLabels(benchmark::State& state) {
    DrawSetup s;
    if (!s.renderer) {
        state.SkipWithError("no software renderer");
        return;
    }
    for (auto _ : state) {
        s.renderer->beginFrame(Color4B::WHITE);
        for (size_t i = 0; i < s.labels.size(); ++i) {
            Texture2D* t = s.labels[i]->getTexture();
            s.renderer->drawTexture(t, Rect(Vec2::ZERO, t->getContentSize()), t->getContentSize(),
                                    DrawSetup::at(i), Color4B::BLACK, false, false);
        }
        s.renderer->endFrame();
    }
}

// One quad per glyph from the atlas page, as a label without its own texture would draw.
void BM_DrawGlyphQuads(benchmark::State& state) {
    DrawSetup s;
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(TTFConfig(FONT, 20));
    Texture2D* page = atlas->getPageTexture(0);
    if (!s.renderer || !page) {
        state.SkipWithError("no software renderer or atlas page");
        return;
    }
    // Glyph-sized cells of the page stand in for the labels' glyphs (same sizes, same texture).
    const float cellW = 20, cellH = float(atlas->getFontLineSkip());
    for (auto _ : state) {
        s.renderer->beginFrame(Color4B::WHITE);
        for (size_t i = 0; i < s.labels.size(); ++i) {
            size_t glyphs = TEXTS[i].size() / 3; // three UTF-8 bytes per CJK glyph
            for (size_t g = 0; g < glyphs; ++g) {
                Rect cell(float((i * 8 + g) % 40) * (cellW + 1), 0, cellW, cellH);
                s.renderer->drawTexture(
                    page, cell, cell.size,
                    DrawSetup::at(i).concat(AffineTransform::translation(float(g) * cellW, 0)),
                    Color4B::BLACK, false, false);
            }
        }
        s.renderer->endFrame();
    }
}

BENCHMARK(BM_TtfWholeLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LabelCreateAndMeasure)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LabelFreshAtlas)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LabelCachedAtlas)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawEmptyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawComposedLabels)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawGlyphQuads)->Unit(benchmark::kMicrosecond);

// Remembers each run's time per iteration for the closing ratio.
class Reporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> perIteration;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            perIteration[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    setLogSink([](const std::string&, const std::string&) {}, true);
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double fresh = reporter.perIteration["BM_LabelFreshAtlas"];
    double cached = reporter.perIteration["BM_LabelCachedAtlas"];
    double ttf = reporter.perIteration["BM_TtfWholeLine"];
    double composed = reporter.perIteration["BM_DrawComposedLabels"];
    double quads = reporter.perIteration["BM_DrawGlyphQuads"];
    double empty = reporter.perIteration["BM_DrawEmptyFrame"];
    if (composed > empty && quads > empty) {
        std::printf("thirty labels a frame: composed %.0f us, glyph quads %.0f us (without the clear)\n",
                    composed - empty, quads - empty);
        std::printf("glyph quads/composed label drawing: %.1f\n", (quads - empty) / (composed - empty));
    }
    if (fresh > 0 && cached > 0) {
        std::printf("whole line through SDL_ttf/cached label: %.1f\n", ttf / cached);
        std::printf("fresh/cached label rasterisation: %.1f\n", fresh / cached);
    }
    Director::reset();
    benchmark::Shutdown();
    return 0;
}
