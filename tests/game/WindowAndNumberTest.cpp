/*
 * Exercises a pop-up text window and a number drawn with image digits, using real engine nodes in
 * a running test game. The window tests start the game first and then drive time by hand through
 * Update, so fades and terms are measured in played seconds, not real ones. The number tests give
 * each digit its piece of a texture with Init, call SetNumber and read the digit sprites back.
 * Expected positions are relative to the parent node, except where a test adds the root's own
 * position.
 */
#include "GameFixture.h"

#include "FontWindow.h"
#include "Number.h"

#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

using namespace engine;

namespace {

class FontWindowTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        startGame();
    }
    // Frames of 1/60 s until the window ends; returns the seconds it took.
    float runToEnd(FontWindow* w, float limit = 10) {
        // The limit keeps a window that never ends from hanging the test: the loop then returns
        // about 10, which fails the caller's check on the time.
        float t = 0;
        while (!w->IsTerm() && t < limit) {
            w->Update(1.0f / 60);
            t += 1.0f / 60;
        }
        return t;
    }
};

TEST_F(FontWindowTest, FadesInStaysForItsTermAndFadesOut) {
    FontWindow* w = FontWindow::create("window/win01.png", "欢迎光临", 0, 0, 0, 0, 1);
    w->Attach(game(), 700);
    w->SetTerm(2.0f);
    Node* root = w->GetRoot();
    // 15 frames are 0.25 s, half of the 0.5 s fade, so the opacity should be near 255 / 2.
    for (int i = 0; i < 15; ++i)
        w->Update(1.0f / 60);
    EXPECT_EQ(w->GetState(), FontWindow::FW_FADE_IN);
    EXPECT_NEAR(w->GetBackground()->getOpacity(), 127, 2);
    // The 0.25 s already played count too: 0.5 s fade in, 2 s term and 0.5 s fade out make 3 s.
    // The tolerance is three frames.
    float t = 0.25f + runToEnd(w);
    EXPECT_NEAR(t, 3.0f, 0.05f);
    EXPECT_TRUE(w->IsTerm());
    EXPECT_EQ(root->getParent(), nullptr) << "the root left the layer";
    w->DeleteResource(); // nothing left to delete
    delete w;
}

TEST_F(FontWindowTest, WithoutATermItStaysUntilFadeOut) {
    FontWindow* w = FontWindow::create("window/win01.png", "好", 0, 0, 0, 0, 1);
    // 600 frames are 10 s, far beyond the fade-in, and no SetTerm was called.
    for (int i = 0; i < 600; ++i)
        w->Update(1.0f / 60);
    EXPECT_EQ(w->GetState(), FontWindow::FW_SHOWN);
    w->FadeOut();
    EXPECT_EQ(w->GetBackground()->getOpacity(), 255);
    EXPECT_NEAR(runToEnd(w), 0.5f, 0.02f);
    delete w;
}

TEST_F(FontWindowTest, FadeOutDuringTheFadeInStartsFromFullOpacity) {
    FontWindow* w = FontWindow::create("window/win01.png", "好", 0, 0, 0, 0, 1);
    // A fifth of the fade-in leaves the window mostly transparent. The update of zero seconds
    // after FadeOut then shows the opacity at which the fade-out begins, with no time taken off
    // it.
    w->Update(0.1f);
    w->FadeOut();
    w->Update(0.0f);
    EXPECT_EQ(w->GetBackground()->getOpacity(), 255);
    delete w;
}

TEST_F(FontWindowTest, LabelsAreKeptOnScreenTogetherWithTheBodyButNotTheTail) {
    // Measures the same text in the same font, so the expected positions follow the font instead
    // of fixed numbers.
    Label* probe =
        Label::createWithTTF(game()->GetCommonFontAtlas(), "谢谢惠顾一共是", TextHAlignment::CENTER);
    float half = probe->getContentSize().width / 2;
    ASSERT_GT(half, 0);
    // Placed so the label's right edge would reach x 400.
    int x = int(400 - half);
    FontWindow* w = FontWindow::createWithTail("window/win01.png", "谢谢惠顾一共是", x, 0, 0, 0, 1);
    Label* label = nullptr;
    Sprite* tail = nullptr;
    // The body is a Sprite as well, so it is ruled out by pointer, which leaves the tail.
    for (Node* c : w->GetRoot()->getChildren()) {
        if (auto* l = dynamic_cast<Label*>(c)) label = l;
        if (c != w->GetBackground() && dynamic_cast<Sprite*>(c)) tail = static_cast<Sprite*>(c);
    }
    ASSERT_NE(label, nullptr);
    ASSERT_NE(tail, nullptr);
    // Makes up for the fraction int() cut from x. With a half width of 100.5, x is 299 and the
    // edge 399.5, so shift is 0.5 and the label has to move 79.5 to end at 320.
    float shift = 400 - (float(x) + half);
    EXPECT_NEAR(label->getPositionX(), -(80 - shift), 1.0f);
    EXPECT_FLOAT_EQ(w->GetBackground()->getPositionX(), label->getPositionX());
    EXPECT_FLOAT_EQ(tail->getPositionX(), 0);
    float right = float(x) + label->getBoundingBox().getMaxX();
    EXPECT_NEAR(right, 320, 1.0f);

    // On the left edge the shift goes the other way.
    FontWindow* left = FontWindow::create("window/win01.png", "谢谢惠顾一共是", int(-400 + half), 0, 0, 0, 1);
    float leftEdge = left->GetRoot()->getPositionX() + left->GetBackground()->getPositionX() - half;
    EXPECT_NEAR(leftEdge, -320, 1.0f);
    delete w;
    delete left;
}

TEST_F(FontWindowTest, OffsetChildrenMovesAllButTheBody) {
    FontWindow* w = FontWindow::create("window/win06.png", "一", 0, 0, 10, 20, 1);
    Sprite* extra = Sprite::create("system/new.png");
    extra->setPosition(5, 5);
    w->AddChild(extra, 2);
    Label* added = w->AddLabel("二", -30, 40, 3);
    // Only y changes, by -16: 5 becomes -11 and 40 becomes 24, while the body stays at the origin.
    w->OffsetChildren(0, -16);
    EXPECT_EQ(w->GetBackground()->getPosition(), Vec2(0, 0));
    EXPECT_EQ(extra->getPosition(), Vec2(5, -11));
    EXPECT_EQ(added->getPosition(), Vec2(-30, 24));
    delete w;
}

TEST_F(FontWindowTest, DeletingAnUnfinishedWindowTakesItOffTheScreen) {
    FontWindow* w = FontWindow::create("window/win01.png", "好", 0, 0, 0, 0, 1);
    w->Attach(game(), 700);
    Node* root = w->GetRoot();
    // This extra reference keeps the root alive after the window is deleted, so its parent can
    // still be read.
    root->retain();
    delete w;
    EXPECT_EQ(root->getParent(), nullptr);
    root->release();
}

class NumberTest : public GameFixture {
protected:
    Number* digits21() {
        Number* n = Number::create();
        // The image holds 1 to 9 and then 0, each 21 wide: 5 is cut at 21 * 4 = 84 and 0 at 189.
        for (int d = 0; d < 10; ++d)
            n->Init(d, "system/number01.png", Rect(d == 0 ? 189.0f : 21.0f * (d - 1), 0, 21, 32));
        return n;
    }
    std::vector<float> xs(Number* n) {
        std::vector<float> out;
        for (Sprite* s : n->GetDigits())
            out.push_back(s->getPositionX());
        return out;
    }
};

TEST_F(NumberTest, DigitsPackRightToLeftFromTheOrigin) {
    Number* n = digits21();
    n->SetNumber(305);
    EXPECT_EQ(xs(n), (std::vector<float>{0, -21, -42}));
    EXPECT_EQ(n->GetDigits()[0]->getTextureRect(), Rect(84, 0, 21, 32));  // 5
    EXPECT_EQ(n->GetDigits()[1]->getTextureRect(), Rect(189, 0, 21, 32)); // 0
    EXPECT_EQ(n->GetDigits()[0]->getAnchorPoint(), Vec2(1.0f, 0.5f));
    // Going from four digits to one must drop the spare sprites from the list and from the node's
    // children.
    n->SetNumber(1200);
    n->SetNumber(7);
    EXPECT_EQ(n->GetDigits().size(), 1u);
    EXPECT_EQ(n->getChildrenCount(), 1u);
}

// Each digit's right edge at the left edge of the one to its right, by the
// widths cut, fractions dropped.
TEST_F(NumberTest, DigitsOfUnequalWidthsPackByTheirWidths) {
    Number* n = Number::create();
    for (int d = 0; d < 10; ++d)
        n->Init(d, "system/number01.png", Rect(21.0f * d, 0, 10.0f + float(d) + 0.5f, 32));
    // Each width loses its fraction before it is added: -15, then -15 - 10 = -25, then -25 - 19 =
    // -44. Cutting only the total of 45.5 would give -45.
    n->SetNumber(1905);
    // 5 (15.5 wide), 0 (10.5), 9 (19.5), 1.
    EXPECT_EQ(xs(n), (std::vector<float>{0, -15, -25, -44}));
    EXPECT_EQ(n->GetDigits()[2]->getTextureRect(), Rect(189, 0, 19.5f, 32));
}

// A digit not on show is still the number's own when the cache cleans up.
TEST_F(NumberTest, DigitsNotOnShowOutliveTheCachesCleanUp) {
    Number* n = Number::create();
    for (int d = 0; d < 10; ++d)
        n->Init(d, d < 5 ? "system/number01.png" : "system/number02.png", Rect(0, 0, 16, 28));
    scene()->addChild(n);
    // Shows a digit of the first image only, so no visible sprite uses the second one during the
    // clean-up.
    n->SetNumber(1);
    step();
    auto* cache = TextureCache::getInstance();
    cache->removeUnusedTextures();
    ASSERT_NE(cache->getTextureForKey("system/number02.png"), nullptr);
    EXPECT_EQ(cache->getTextureForKey("system/number02.png"), n->GetTexture(7));
    n->SetNumber(7);
    EXPECT_EQ(n->GetDigits()[0]->getTexture(), n->GetTexture(7));
}

TEST_F(NumberTest, TheFirstZeroStillBuildsItsDigit) {
    Number* n = digits21();
    // A new number has no sprites yet, so 0 must not be taken for a value already on show. The
    // repeat must not add a second sprite.
    n->SetNumber(0);
    EXPECT_EQ(n->GetDigits().size(), 1u);
    n->SetNumber(0);
    EXPECT_EQ(n->GetDigits().size(), 1u);
}

TEST_F(NumberTest, NothingUntilAllTenDigitsAreSet) {
    Number* n = Number::create();
    for (int d = 0; d < 9; ++d)
        n->Init(d, "system/number02.png", Rect(16.0f * d, 0, 16, 28));
    // 12 needs only digits that are already set, yet nothing is built while 9 is missing.
    n->SetNumber(12);
    EXPECT_TRUE(n->GetDigits().empty());
    EXPECT_TRUE(logged("\tError - Number not init yet."));
    // Indexes outside 0 to 9 must not count towards the ten.
    n->Init(10, "system/number02.png");
    n->Init(-1, "system/number02.png");
    n->SetNumber(12);
    EXPECT_TRUE(n->GetDigits().empty());
    n->Init(9, "system/number02.png", Rect(144, 0, 16, 28));
    n->SetNumber(12);
    EXPECT_EQ(xs(n), (std::vector<float>{0, -16}));
}

} // namespace
