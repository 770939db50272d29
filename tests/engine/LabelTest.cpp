/*
 * Checks text from measuring to drawn pixels: label sizes, wrapping and alignment, sharing of
 * glyphs in the font atlases, and the atlas internals against SDL_ttf itself. A label is measured
 * when made but gets its texture only when a renderer that needs pixels draws it, or when
 * updateTexture() is called. Tests therefore draw through a recorder that lists quads, or through
 * a software renderer whose frame is read back. Atlases are shared by font and size and keep
 * running counts, so tests that count glyphs use a size of their own or compare with a count taken
 * before.
 */
#include "EngineFixture.h"
#include "RecordingRenderer.h"

#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Platform.h"
#include "engine/Renderer.h"
#include "engine/Texture2D.h"
#include "label/FontAtlasImpl.h"
#include "label/Utf8.h"

#include <algorithm>
#include <memory>

using namespace engine;

namespace {

// A bare file name, found through the search path that SetUp sets.
const char* const FONT = "NotoSansCJKsc-Medium.otf";

// Ink columns of the texture rows [rowFrom, rowTo) (top row first): first and last column with alpha.
std::pair<int, int> inkColumns(Texture2D* t, int rowFrom, int rowTo) {
    // The start values are inside out, so rows without ink return {width, -1}, with first greater
    // than last.
    int first = t->getPixelsWide(), last = -1;
    const auto& px = t->getRGBA();
    // The range is clamped to the texture, so a caller may pass rows beyond its edges. Alpha up to
    // 64 is passed over, which keeps faint antialiased edges from shifting the columns.
    for (int y = std::max(0, rowFrom); y < std::min(rowTo, t->getPixelsHigh()); ++y)
        for (int x = 0; x < t->getPixelsWide(); ++x)
            if (px[(size_t(y) * t->getPixelsWide() + x) * 4 + 3] > 64) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

class LabelTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        FileUtils::getInstance()->setSearchPaths({"custom-fonts"});
    }
    void TearDown() override {
        // The Director is given plain pointers to renderers this fixture owns, so it has to let go
        // of them before they are destroyed. The software renderer is freed last, after the base
        // teardown.
        Director::getInstance()->setRenderer(nullptr);
        FileUtils::destroyInstance();
        EngineFixture::TearDown();
        _software.reset();
    }
    void drawWithPixels() {
        // The recorder stays set afterwards. Without it a step() goes to the headless renderer,
        // and labels get no texture.
        Director::getInstance()->setRenderer(&_rec);
        step();
    }
    RecordingRenderer _rec;
    std::unique_ptr<Renderer> _software;
};

// Ink of one kind in a frame read back bottom-up: its bounding box in design units (scale 1).
struct Ink {
    // With a count of 0 the box means nothing, so tests check the count first.
    int count = 0;
    Rect box;
};
template <typename Pred> Ink findInk(const std::vector<uint8_t>& px, int w, int h, Pred isInk) {
    Ink ink;
    // Minima start past the far edge and maxima at -1, so the first ink pixel sets all four.
    int x0 = w, x1 = -1, y0 = h, y1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Alpha is not passed on: the frame is judged by colour alone.
            const uint8_t* p = &px[(size_t(y) * w + x) * 4];
            if (!isInk(p[0], p[1], p[2])) continue;
            ++ink.count;
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    // Both end pixels belong to the box, hence the + 1: ink in columns 3 to 5 is 3 wide. Rows run
    // upwards as design coordinates do, so y needs no flip.
    if (ink.count) ink.box = Rect(float(x0), float(y0), float(x1 - x0 + 1), float(y1 - y0 + 1));
    return ink;
}

} // namespace

TEST_F(LabelTest, ChineseTextIsMeasuredWithTheRealFont) {
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(TTFConfig(FONT, 20));
    ASSERT_TRUE(atlas->isUsable());
    // At size 20 the 1.45 em of ascent and descent come to 29.
    const float skip = atlas->getFontLineSkip();
    // Noto Sans CJK: ascent 1.16 em + descent 0.29 em.
    EXPECT_NEAR(skip, 29, 1);

    struct Case {
        const char* text;
        float width;
        int lines;
    } cases[] = {
        {"欢迎光临", 4 * 20, 1},       // CJK glyphs advance one em
        {"欢迎光临\n请坐", 4 * 20, 2}, // widest line wins
        {"请坐\n欢迎光临\n好", 4 * 20, 3},
        {"", 0, 0},
    };
    // Each line adds one line skip to the height, and the widest line sets the width, wherever it
    // stands. Empty text has no lines and so no height, not the height of one blank line.
    for (const Case& c : cases) {
        Label* l = Label::createWithTTF(c.text, FONT, 20);
        ASSERT_NE(l, nullptr);
        EXPECT_FLOAT_EQ(l->getContentSize().width, c.width) << c.text;
        EXPECT_FLOAT_EQ(l->getContentSize().height, c.lines * skip) << c.text;
        EXPECT_EQ(l->getStringNumLines(), c.lines) << c.text;
    }

    // Anchor in the middle: the box is centred on the position.
    Label* l = Label::createWithTTF("欢迎光临", FONT, 20);
    l->setPosition(100, 50);
    // The text is 4 * 20 = 80 wide, so around x = 100 it runs from 60 to 140.
    Rect box = l->getBoundingBox();
    EXPECT_FLOAT_EQ(box.getMinX(), 60);
    EXPECT_FLOAT_EQ(box.getMaxX(), 140);
    EXPECT_FLOAT_EQ(box.getMidY(), 50);
}

TEST_F(LabelTest, CommonLineHeightOfTheAtlasAndOfOneLabel) {
    TTFConfig common(FONT, 30);
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(common);
    // Set on the atlas, this applies to the labels that use it: two lines give 2 * 38 = 76.
    atlas->setLineHeight(38);
    Label* two = Label::createWithTTF(common, "今天\n很冷", TextHAlignment::CENTER);
    EXPECT_FLOAT_EQ(two->getContentSize().height, 76);
    EXPECT_FLOAT_EQ(two->getContentSize().width, 60);
    // A label's own height goes before the atlas's, so 2 * 50 = 100. Setting 0 takes it away again
    // and the common 38 returns.
    two->setLineHeight(50);
    EXPECT_FLOAT_EQ(two->getContentSize().height, 100);
    two->setLineHeight(0);
    EXPECT_FLOAT_EQ(two->getContentSize().height, 76);

    // A purge drops glyphs, not the common line height.
    FontAtlasCache::purgeCachedData();
    EXPECT_FLOAT_EQ(FontAtlasCache::getFontAtlasTTF(common)->getLineHeight(), 38);
    // Taken back here, because the atlas keeps its line height even through a purge and could
    // carry it into later labels of this size.
    atlas->setLineHeight(0);
}

TEST_F(LabelTest, CentreAndLeftAlignmentPlaceShortLines) {
    // Second line "好" (one em) under a four-em line: centred it starts 1.5 em in.
    Label* left = Label::createWithTTF("欢迎光临\n好", FONT, 20, Size::ZERO, TextHAlignment::LEFT);
    Label* centre = Label::createWithTTF("欢迎光临\n好", FONT, 20, Size::ZERO, TextHAlignment::CENTER);
    // Composes the texture at once, without a renderer or a frame.
    left->updateTexture();
    centre->updateTexture();
    ASSERT_NE(left->getTexture(), nullptr);
    ASSERT_NE(centre->getTexture(), nullptr);
    // Both labels have two lines of the same height, so one h serves for both, and h / 2 parts the
    // first line from the second.
    int h = left->getTexture()->getPixelsHigh();
    auto l1 = inkColumns(left->getTexture(), 0, h / 2), l2 = inkColumns(left->getTexture(), h / 2, h);
    auto c1 = inkColumns(centre->getTexture(), 0, h / 2), c2 = inkColumns(centre->getTexture(), h / 2, h);
    EXPECT_NEAR(l2.first - l1.first, 0, 2);
    // The short line has three ems to spare, 3 * 20 = 60, and half of that lies on its left.
    EXPECT_NEAR(c2.first - c1.first, 30, 2);
    EXPECT_NEAR((c2.first + c2.second) / 2.0, (c1.first + c1.second) / 2.0, 2);

    // Switching alignment after creation re-lays the text out.
    left->setAlignment(TextHAlignment::CENTER);
    // The new alignment shows in the texture only once it has been composed again.
    left->updateTexture();
    auto s2 = inkColumns(left->getTexture(), h / 2, h);
    // Exact, not near: the same text, size and alignment must give the same pixels, however the
    // label came to them.
    EXPECT_EQ(s2, c2);
}

TEST_F(LabelTest, RasterisedOnlyWhenDrawnAndGlyphsShared) {
    // A size no other test uses, so the atlas starts empty.
    TTFConfig cfg(FONT, 23);
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(cfg);
    // The count covers all atlases since the program began, so only differences from this value
    // are used.
    const unsigned before = FontAtlasCache::getRasterisationCount();

    Label* a = Label::createWithTTF(cfg, "欢迎光临");
    Label* b = Label::createWithTTF(cfg, "光临欢迎");
    Label* other = Label::createWithTTF("欢迎", FONT, 24); // another size, never drawn
    // It has no parent, so without this the pool emptied by step() would free it before it is
    // looked at again.
    other->retain();
    EXPECT_GT(a->getContentSize().width, 0);
    scene()->addChild(a);
    scene()->addChild(b);
    step(); // the headless null renderer draws no pixels
    EXPECT_EQ(FontAtlasCache::getRasterisationCount(), before);
    EXPECT_EQ(a->getTexture(), nullptr);

    drawWithPixels();
    // The two labels show eight characters but the same four glyphs, so four are rendered.
    EXPECT_EQ(FontAtlasCache::getRasterisationCount() - before, 4u);
    // The rendered count only adds up, while the cached count is what the atlas holds now. They
    // agree until a purge.
    EXPECT_EQ(atlas->getRenderedGlyphCount(), 4u);
    EXPECT_EQ(atlas->getCachedGlyphCount(), 4u);
    ASSERT_EQ(_rec.quads.size(), 2u); // one quad per label
    EXPECT_EQ(_rec.quads[0].texture, a->getTexture());
    EXPECT_FALSE(other->getTexture());
    other->release();

    // Thirty more labels of the same glyphs render nothing new.
    for (int i = 0; i < 30; ++i)
        scene()->addChild(Label::createWithTTF(cfg, i % 2 ? "临光" : "欢迎"));
    drawWithPixels();
    EXPECT_EQ(atlas->getRenderedGlyphCount(), 4u);
    // The first two labels and the thirty new ones. The recorder holds one frame, so the two quads
    // of the frame before are not among them.
    EXPECT_EQ(_rec.quads.size(), 32u);

    // A new glyph in a changed string is rendered once.
    a->setString("欢迎光临！");
    // Four of the five glyphs are in the atlas already, so only the full-width exclamation mark is
    // new: 4 + 1 = 5.
    drawWithPixels();
    EXPECT_EQ(atlas->getRenderedGlyphCount(), 5u);

    // After a purge, labels already drawn keep their picture; new text renders again.
    Texture2D* kept = b->getTexture();
    FontAtlasCache::purgeCachedData();
    // The purge empties the atlas but not the running count, which stays at 5 below.
    EXPECT_EQ(atlas->getCachedGlyphCount(), 0u);
    EXPECT_EQ(atlas->getPageCount(), 0u);
    drawWithPixels();
    EXPECT_EQ(b->getTexture(), kept);
    EXPECT_EQ(atlas->getRenderedGlyphCount(), 5u);
    b->setString("欢迎");
    drawWithPixels();
    // Both glyphs had been rendered before the purge and have to be rendered again: 5 + 2 = 7.
    EXPECT_EQ(atlas->getRenderedGlyphCount(), 7u);
}

TEST_F(LabelTest, TextColourAndOpacityTintTheQuad) {
    Label* l = Label::createWithTTF("好", FONT, 20);
    l->setTextColor(Color4B(200, 100, 0, 255));
    l->setOpacity(128);
    l->setPosition(10, 20);
    scene()->addChild(l);
    drawWithPixels();
    ASSERT_EQ(_rec.quads.size(), 1u);
    const auto& q = _rec.quads[0];
    // The opacity ends up in the tint's alpha, while the colour is not multiplied by it and stays
    // 200, 100, 0.
    EXPECT_EQ(q.tint, Color4B(200, 100, 0, 128));
    // The quad covers the glyph's ink around the label's box.
    Vec2 origin = q.toWorld.apply(Vec2(0, 0));
    Vec2 corner = q.toWorld.apply(Vec2(q.size.width, q.size.height));
    Rect box = l->getBoundingBox();
    // One unit of slack on each side, for ink that is rounded out to whole pixels.
    EXPECT_GE(origin.x, box.getMinX() - 1);
    EXPECT_LE(corner.x, box.getMaxX() + 1);
    EXPECT_GE(origin.y, box.getMinY() - 1);
    EXPECT_LE(corner.y, box.getMaxY() + 1);

    // Hidden labels are not drawn.
    l->setVisible(false);
    drawWithPixels();
    EXPECT_TRUE(_rec.quads.empty());
}

TEST_F(LabelTest, DimensionsWrapAndFixTheBox) {
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(TTFConfig(FONT, 20));
    // The atlas's line height is what wrapped lines are stacked by, so it is the one used for the
    // expected heights.
    const float skip = atlas->getLineHeight();
    struct Case {
        const char* text;
        float width;
        int lines;
    } cases[] = {
        {"欢迎光临", 50, 2}, // two glyphs a line
        {"欢迎光临", 80, 1}, // fits exactly
        {"欢迎光临好", 40, 3},
        {"abc defg hij", 60, 3}, // words move whole (split anywhere it would take 2)
    };
    for (const Case& c : cases) {
        // A height of 0 leaves the height to the lines. In a width of 50 two glyphs take 40 and a
        // third would need 60, so four glyphs make two lines.
        Label* l = Label::createWithTTF(c.text, FONT, 20, Size(c.width, 0), TextHAlignment::CENTER);
        EXPECT_EQ(l->getStringNumLines(), c.lines) << c.text << " in " << c.width;
        // The width is the one given, not the text's: the lines of 40 still make a box 50 wide.
        EXPECT_FLOAT_EQ(l->getContentSize().width, c.width) << c.text;
        EXPECT_FLOAT_EQ(l->getContentSize().height, c.lines * skip) << c.text;
    }
    Label* fixed = Label::createWithTTF("好", FONT, 20, Size(100, 200));
    // With both dimensions given, the single line of 20 changes nothing.
    EXPECT_EQ(fixed->getContentSize(), Size(100, 200));
}

TEST_F(LabelTest, MissingFontAndBrokenTextStillMakeALabel) {
    Label* l = Label::createWithTTF("欢迎", "no-such-font.otf", 20);
    ASSERT_NE(l, nullptr);
    // Whether there is a font to fall back on depends on the machine, so the width is checked only
    // where one was found.
    if (l->getFontAtlas()->isUsable()) {
        // Fell back to the system CJK font.
        EXPECT_FLOAT_EQ(l->getContentSize().width, 40);
    }
    // The same missing name a second time, to show that it is not reported again.
    Label::createWithTTF("再来", "no-such-font.otf", 20);
    int mentions = 0;
    for (const auto& line : logLines())
        mentions += line.find("no-such-font.otf") != std::string::npos;
    EXPECT_EQ(mentions, 1) << "one line per missing name";

    // Truncated and stray UTF-8 bytes are shown as replacement glyphs, not dropped or overrun.
    Label* broken = Label::createWithTTF(std::string("\xE6\xAC", 2) + "好\x80", FONT, 20);
    EXPECT_EQ(broken->getStringNumLines(), 1);
    // 好 alone is 20 wide, so anything more comes from the broken bytes.
    EXPECT_GT(broken->getContentSize().width, 20);
    // Nothing is compared here; composing the picture just has to get through the replacement
    // glyphs.
    broken->updateTexture();
}

TEST_F(LabelTest, DrawnTextLandsInItsBoxInItsColour) {
    // The frame has the size of the design, so a pixel is a unit and ink can be compared with
    // label boxes directly.
    _software = createSoftwareRenderer(640, 1136);
    ASSERT_TRUE(_software);
    Director::getInstance()->setRenderer(_software.get());
    Director::getInstance()->setClearColor(Color4B::WHITE);
    Label* black = Label::createWithTTF("欢迎光临", FONT, 40);
    black->setTextColor(Color4B::BLACK);
    black->setPosition(320, 800);
    Label* red = Label::createWithTTF("好", FONT, 40);
    red->setTextColor(Color4B(255, 0, 0, 255));
    red->setPosition(100, 300);
    scene()->addChild(black);
    scene()->addChild(red);
    step();
    std::vector<uint8_t> px;
    ASSERT_TRUE(_software->readPixels(0, 0, 640, 1136, px));

    // On white, the black and the red text can be told apart by colour. Pale antialiased pixels
    // satisfy neither test, so the boxes cover the solid ink.
    Ink dark = findInk(px, 640, 1136, [](int r, int g, int b) { return r < 100 && g < 100 && b < 100; });
    Ink reds = findInk(px, 640, 1136, [](int r, int g, int b) { return r > 200 && g < 90 && b < 90; });
    // Without ink the box would be the default one and the checks below would say nothing.
    ASSERT_GT(dark.count, 200);
    ASSERT_GT(reds.count, 50);
    for (auto [ink, label] : {std::pair{dark, black}, std::pair{reds, red}}) {
        Rect box = label->getBoundingBox();
        // The ink fills most of the measured width and stays inside the box.
        EXPECT_GE(ink.box.getMinX(), box.getMinX() - 1);
        EXPECT_LE(ink.box.getMaxX(), box.getMaxX() + 1);
        EXPECT_GE(ink.box.getMinY(), box.getMinY() - 1);
        EXPECT_LE(ink.box.getMaxY(), box.getMaxY() + 1);
        EXPECT_GT(ink.box.size.width, box.size.width * 0.8f);
        EXPECT_NEAR(ink.box.getMidX(), label->getPositionX(), 3);
        EXPECT_NEAR(ink.box.getMidY(), label->getPositionY(), 4);
    }
}

TEST_F(LabelTest, ScaledFrameGetsGlyphsAtItsPixelSize) {
    // 1280 × 2272 pixels showing the 640 × 1136 design: two pixels a unit.
    Director::getInstance()->getOpenGLView()->setFrameSize(1280, 2272);
    _software = createSoftwareRenderer(1280, 2272);
    ASSERT_TRUE(_software);
    Director::getInstance()->setRenderer(_software.get());
    Director::getInstance()->setClearColor(Color4B::WHITE);

    TTFConfig cfg(FONT, 25);
    FontAtlas* design = FontAtlasCache::getFontAtlasTTF(cfg);
    FontAtlas* pixels = FontAtlasCache::getFontAtlasTTF(TTFConfig(FONT, 50));
    // Other tests may have used either size, so what this one renders is counted from here.
    const unsigned designBefore = design->getRenderedGlyphCount(),
                   pixelsBefore = pixels->getRenderedGlyphCount();
    Label* l = Label::createWithTTF(cfg, "欢迎光临\n好", TextHAlignment::CENTER);
    l->setTextColor(Color4B::BLACK);
    l->setPosition(320, 568);
    scene()->addChild(l);
    const Size measured = l->getContentSize(); // design units, whatever the frame
    // Four glyphs of 25 are 100, measured in design units although the frame has twice as many
    // pixels.
    EXPECT_FLOAT_EQ(measured.width, 100);
    step();
    EXPECT_EQ(l->getContentSize(), measured);
    EXPECT_FLOAT_EQ(l->getTextureScale(), 2);
    EXPECT_EQ(design->getRenderedGlyphCount(), designBefore);
    // Five different glyphs in two lines, taken from size 25 * 2 = 50 and not enlarged from the
    // design size, whose count stays the same.
    EXPECT_EQ(pixels->getRenderedGlyphCount() - pixelsBefore, 5u);
    ASSERT_NE(l->getTexture(), nullptr);
    // About 2 * 100 = 200 pixels, with a little room for the ink's margins.
    EXPECT_NEAR(l->getTexture()->getPixelsWide(), 2 * measured.width, 6);

    std::vector<uint8_t> px;
    ASSERT_TRUE(_software->readPixels(0, 0, 1280, 2272, px));
    Ink dark = findInk(px, 1280, 2272, [](int r, int g, int b) { return r < 100 && g < 100 && b < 100; });
    ASSERT_GT(dark.count, 400);
    Rect box = l->getBoundingBox();
    // Halved, because the frame was read in pixels and the label's box is in units.
    EXPECT_GE(dark.box.getMinX() / 2, box.getMinX() - 1);
    EXPECT_LE(dark.box.getMaxX() / 2, box.getMaxX() + 1);
    EXPECT_GE(dark.box.getMinY() / 2, box.getMinY() - 1);
    EXPECT_LE(dark.box.getMaxY() / 2, box.getMaxY() + 1);
    EXPECT_NEAR(dark.box.getMidX() / 2, 320, 2);

    // Back to an unscaled frame: composed again from the design-size atlas.
    Director::getInstance()->setRenderer(nullptr);
    Director::getInstance()->getOpenGLView()->setFrameSize(640, 1136);
    l->updateTexture();
    EXPECT_FLOAT_EQ(l->getTextureScale(), 1);
    EXPECT_EQ(design->getRenderedGlyphCount() - designBefore, 5u);
}

TEST_F(LabelTest, SizesShareOneFaceYetMeasureAndDrawAsTheirOwn) {
    const std::string path = FileUtils::getInstance()->fullPathForFilename(FONT);
    ASSERT_FALSE(path.empty());
    // Full-width and Latin characters together, so that both kinds of advance and the kerning
    // between neighbours are compared.
    const std::string text = "欢迎光临，老板！Tea";
    const std::u32string chars = detail::decodeUtf8(text);
    const int sizes[] = {19, 37, 121};
    // This has to come before the TTF_OpenFont calls, which need SDL_ttf started.
    ASSERT_TRUE(FontAtlasCache::getFontAtlasTTF(TTFConfig(FONT, 19.f))->isUsable()); // and SDL_ttf is up
    // Each size on a face of its own, as the reference.
    std::vector<TTF_Font*> own;
    for (int size : sizes)
        own.push_back(TTF_OpenFont(path.c_str(), size));
    // Taken in turn twice, so that every size follows another.
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < own.size(); ++i) {
            ASSERT_NE(own[i], nullptr);
            FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(TTFConfig(FONT, float(sizes[i])));
            ASSERT_TRUE(atlas->isUsable());
            FontAtlas::Impl& f = *atlas->impl();
            // The sizes hold the same TTF_Font, which has one current size at a time. Each use
            // must therefore set its own size first, or the numbers below would be those of the
            // size used before.
            EXPECT_EQ(f.font, FontAtlasCache::getFontAtlasTTF(TTFConfig(FONT, 19.f))->impl()->font);
            EXPECT_EQ(f.height, TTF_FontHeight(own[i])) << sizes[i];
            EXPECT_EQ(f.lineSkip, TTF_FontLineSkip(own[i])) << sizes[i];
            int w = 0, h = 0;
            TTF_SizeUTF8(own[i], text.c_str(), &w, &h);
            EXPECT_EQ(f.measure(chars), w) << sizes[i];
            // 0 means that there is no character before this one, and so no pair to kern.
            char32_t prev = 0;
            for (char32_t ch : chars) {
                int minx, maxx, miny, maxy, advance;
                TTF_GlyphMetrics32(own[i], Uint32(ch), &minx, &maxx, &miny, &maxy, &advance);
                EXPECT_EQ(f.metrics(ch).advance, advance) << sizes[i];
                if (prev) {
                    EXPECT_EQ(f.kerning(prev, ch),
                              TTF_GetFontKerningSizeGlyphs32(own[i], Uint32(prev), Uint32(ch)));
                }
                prev = ch;
            }
            // The glyph's coverage as its own face renders it.
            const auto& g = f.bitmap(*atlas, U'迎');
            SDL_Surface* s = TTF_RenderGlyph32_Blended(own[i], U'迎', SDL_Color{255, 255, 255, 255});
            ASSERT_NE(s, nullptr);
            // ASSERTs, because the loops below read the surface by the glyph's width and height.
            ASSERT_EQ(g.w, s->w) << sizes[i];
            ASSERT_EQ(g.h, s->h) << sizes[i];
            int differ = 0;
            for (int y = 0; y < g.h; ++y)
                for (int x = 0; x < g.w; ++x) {
                    // A blended glyph surface has 32-bit pixels with alpha in the top byte, hence
                    // the shift by 24 below. The pitch counts bytes, so it is added before the
                    // cast.
                    auto px = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                                size_t(y) * size_t(s->pitch))[x];
                    // A page holds one byte of coverage per pixel in rows of PAGE_SIZE, so the
                    // glyph's corner is added to both coordinates.
                    uint8_t a = f.pages[size_t(g.page)]
                                    .alpha[size_t(g.y + y) * FontAtlas::Impl::PAGE_SIZE + size_t(g.x + x)];
                    differ += a != uint8_t(px >> 24);
                }
            EXPECT_EQ(differ, 0) << sizes[i];
            SDL_FreeSurface(s);
        }
    }
    // These faces were opened by the test and are its own to close; the shared one is left to the
    // atlases.
    for (TTF_Font* f : own)
        TTF_CloseFont(f);
}

TEST_F(LabelTest, PagesGrowWithTheirGlyphsAndKeepThem) {
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(TTFConfig(FONT, 22));
    ASSERT_TRUE(atlas->isUsable());
    FontAtlas::Impl& f = *atlas->impl();
    // A copy, not a reference, since hundreds of glyphs are added to the atlas before it is used
    // for the last time.
    const auto first = f.bitmap(*atlas, U'中');
    ASSERT_EQ(first.page, 0);
    // Cuts a glyph's box out of its page as packed rows of g.w bytes. It looks the page up anew on
    // each call, because a growing page may move its bytes.
    auto cell = [&](const FontAtlas::Impl::Glyph& g) {
        std::vector<uint8_t> out;
        for (int y = 0; y < g.h; ++y) {
            const uint8_t* row = &f.pages[size_t(g.page)].alpha[size_t(g.y + y) * FontAtlas::Impl::PAGE_SIZE];
            out.insert(out.end(), row + g.x, row + g.x + g.w);
        }
        return out;
    };
    const std::vector<uint8_t> ink = cell(first);
    EXPECT_GT(std::count_if(ink.begin(), ink.end(), [](uint8_t a) { return a > 0; }), 20);
    EXPECT_EQ(f.pages[0].rows, 64) << "one glyph takes one step of rows, not the whole page";
    Texture2D* page = atlas->getPageTexture(0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getPixelsWide(), FontAtlas::Impl::PAGE_SIZE);
    EXPECT_EQ(page->getPixelsHigh(), 64);

    // Enough glyphs for several rows: the page grows and the first glyph stays.
    for (char32_t ch = 0x4e01; ch < 0x4e01 + 300; ++ch)
        f.bitmap(*atlas, ch);
    EXPECT_EQ(f.pages.size(), 1u);
    EXPECT_GT(f.pages[0].rows, 64);
    // The page grows in whole steps of 64 rows, and its bytes cover exactly those rows.
    EXPECT_EQ(f.pages[0].rows % 64, 0);
    EXPECT_EQ(f.pages[0].alpha.size(), size_t(FontAtlas::Impl::PAGE_SIZE) * size_t(f.pages[0].rows));
    // Read with the old position, so this fails if growing moved the glyph as well as if it lost
    // its bytes.
    EXPECT_EQ(cell(first), ink);
    const auto& last = f.bitmap(*atlas, char32_t(0x4e01 + 299));
    // The newest glyph must lie within the rows the page has, or its last rows would be written
    // past the end.
    EXPECT_LE(last.y + last.h, f.pages[0].rows);
    // Asked for again after the growth, so that the texture has the page's new height.
    page = atlas->getPageTexture(0);
    EXPECT_EQ(page->getPixelsHigh(), f.pages[0].rows);
    const auto& rgba = page->getRGBA();
    int differ = 0;
    for (int y = 0; y < first.h; ++y)
        for (int x = 0; x < first.w; ++x)
            differ +=
                rgba[(size_t(first.y + y) * FontAtlas::Impl::PAGE_SIZE + size_t(first.x + x)) * 4 + 3] !=
                ink[size_t(y) * size_t(first.w) + size_t(x)];
    // The texture's alpha has to match the coverage saved before the growth, so the grown page is
    // checked as drawn and not only as stored.
    EXPECT_EQ(differ, 0);
}
