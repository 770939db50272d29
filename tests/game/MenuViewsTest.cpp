// What a player reads off the menus and windows: the reply each story text
// carries, the money on the stocking banner, the places the page dots and the
// story view keep, and an announcement drawn over the greetings.
#include "MenuViewFixture.h"

#include "FontWindow.h"
#include "Number.h"
#include "content/GameTexts.h"

#include "engine/Label.h"
#include "engine/Sprite.h"

#include <string>
#include <vector>

using namespace engine;

namespace {

class MenuViewsTest : public MenuViewFixture {
protected:
    static std::vector<std::string> labelsOf(const FontWindow* window) {
        std::vector<std::string> texts;
        for (Node* c : window->GetRoot()->getChildren())
            if (auto* l = dynamic_cast<Label*>(c)) texts.push_back(l->getString());
        return texts;
    }
    static bool has(const std::vector<std::string>& texts, const std::string& text) {
        for (const std::string& t : texts)
            if (t == text) return true;
        return false;
    }
};

// Each reply under its own story text, for all 32 of them: the lines are all
// different, so a reply taken from a neighbouring entry shows.
TEST_F(MenuViewsTest, EachStoryTextShowsItsOwnReply) {
    GameMan* gm = openStall();
    ASSERT_EQ(gm->GetOwnerEntries().size(), 32u);
    for (const BalloonData* d : gm->GetOwnerEntries())
        collect(d->id);
    gm->SetMenu(GameMan::MENU_OYAJI);
    settle();
    for (const BalloonData* d : gm->GetOwnerEntries()) {
        SCOPED_TRACE(d->id);
        gm->OyajiTextInit(d->id);
        FontWindow* window = gm->GetPropertyWindow();
        ASSERT_NE(window, nullptr);
        std::vector<std::string> texts = labelsOf(window);
        EXPECT_TRUE(has(texts, OWNER_LINES[d->ownerLine])) << "reply " << d->ownerLine;
        EXPECT_TRUE(has(texts, STORY_TEXTS[d->GetGuest()][d->GetIndex()]));
        for (int n = 1; n < OWNER_LINE_COUNT; ++n)
            if (n != d->ownerLine) {
                EXPECT_FALSE(has(texts, OWNER_LINES[n])) << "reply " << n;
            }
        gm->OnBackKey();
        frames(40);
        ASSERT_EQ(gm->GetCurrentMenu(), GameMan::MENU_OYAJI);
    }
}

TEST_F(MenuViewsTest, TheStockingBannerShowsTheMoneyInHand) {
    for (int money : {0, 7, 12345, 999999999}) {
        SCOPED_TRACE(money);
        GameMan* gm = openStall(money);
        gm->SetMenu(GameMan::MENU_SIIRE);
        settle();
        Sprite* banner = gm->GetBanner(0);
        ASSERT_NE(banner, nullptr);
        ASSERT_TRUE(banner->isVisible());
        Number* shown = nullptr;
        for (Node* c : banner->getChildren())
            if (auto* n = dynamic_cast<Number*>(c)) shown = n;
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->GetNumber(), money);
        EXPECT_EQ(shown->GetDigits().size(), std::to_string(money).size());
        stopGame();
    }
}

// Three dots 104 apart around the centre line, at the height of each paged menu.
TEST_F(MenuViewsTest, PageDotsSitWhereThePagedMenusPutThem) {
    struct Case {
        GameMan::MENU menu;
        float y;
    };
    const Case cases[] = {{GameMan::MENU_SIIRE, -200}, {GameMan::MENU_GUEST, -352}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        GameMan* gm = openStall();
        gm->SetMenu(c.menu);
        settle();
        ASSERT_EQ(gm->GetCurrentMenu(), c.menu);
        ASSERT_EQ(gm->GetPageDots().size(), 3u);
        for (int l = 0; l < 3; ++l) {
            Sprite* dot = gm->GetPageDots()[size_t(l)];
            ASSERT_NE(dot, nullptr);
            EXPECT_EQ(dot->getParent(), gm->GetMenuLayer()) << l;
            EXPECT_EQ(dot->getPosition(), Vec2(104.0f * float(l) - 104, c.y)) << l;
        }
        stopGame();
    }
}

// The story view is the text window moved down by 16, all but its body picture.
TEST_F(MenuViewsTest, TheStoryViewSitsSixteenBelowTheTextWindow) {
    GameMan* gm = openStall();
    const int g = 3;
    meet(g);
    collect(4001);
    gm->SetMenu(GameMan::MENU_GUEST);
    gm->GuestPersonalMenuInit(g);
    FontWindow* plain = gm->CreateTextPropertyWindow(4001);
    ASSERT_NE(plain, nullptr);
    gm->GuestTextInit(4001);
    FontWindow* story = gm->GetPropertyWindow();
    ASSERT_NE(story, nullptr);
    ASSERT_NE(story, plain);
    const auto& before = plain->GetRoot()->getChildren();
    const auto& after = story->GetRoot()->getChildren();
    ASSERT_GE(after.size(), before.size());
    ASSERT_GT(before.size(), 1u);
    EXPECT_EQ(story->GetBackground()->getPosition(), plain->GetBackground()->getPosition());
    for (size_t k = 0; k < before.size(); ++k) {
        if (before[k] == plain->GetBackground()) continue;
        EXPECT_EQ(after[k]->getPosition(), before[k]->getPosition() + Vec2(0, -16)) << "child " << k;
    }
    delete plain;
}

// The announcement over the welcome and the arrival line, whose windows are
// still up when it comes.
TEST_F(MenuViewsTest, AnAnnouncementDrawsOverTheGreetings) {
    GameMan* gm = openStall();
    gm->StartGuestAppear(0, 0);
    gm->NewFoodArrival(9);
    frames(1);
    FontWindow* notice = gm->GetPropertyWindow();
    ASSERT_NE(notice, nullptr);
    ASSERT_EQ(gm->GetWindows().size(), 3u);
    for (FontWindow* w : gm->GetWindows()) {
        ASSERT_EQ(w->GetRoot()->getParent(), gm);
        EXPECT_EQ(w->GetRoot()->getLocalZOrder(), w == notice ? 900 : 700);
    }
}

} // namespace
