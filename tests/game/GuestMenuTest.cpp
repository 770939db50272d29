// The guest list, a guest's profile with its four tabs, and the story text
// view, driven through touches.
#include "MenuViewFixture.h"

#include "FontWindow.h"

#include "engine/Label.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

#include <vector>

using namespace engine;

namespace {

class GuestMenuTest : public MenuViewFixture {
protected:
    // List position of guest g.
    static int positionOf(int g) {
        for (int i = 0; i < 12; ++i)
            if (GameMan::guestOrder[i] == g) return i;
        return -1;
    }
    static std::vector<const BalloonData*> ofRank(int g, int rank) {
        std::vector<const BalloonData*> out;
        for (const BalloonData* d = BalloonMan::GetBalloonDataArray(g); d && d->id != 0; ++d)
            if (d->rank == rank) out.push_back(d);
        return out;
    }
    // Opens the list and the profile of g by touches; the list shows page 0 first.
    void openProfile(int g) {
        _game->SetMenu(GameMan::MENU_GUEST);
        settle();
        int page = positionOf(g) / 4;
        for (int p = 0; p < page; ++p) {
            tapNode(_game->GetArrow(1));
            step(1.0f / 60, 40);
        }
        tapNode(_game->GetGuestCell(positionOf(g)));
        step();
    }
    // Row `row` of the current tab, in game-layer coordinates, at its place in the layer.
    Vec2 rowAt(int row) const {
        Node* layer = _game->GetTabLayer(_game->GetCurrentTab());
        Vec2 local(0, 32 - 82.0f * float(row));
        return _layer->convertToNodeSpace(layer->convertToWorldSpace(local));
    }
};

TEST_F(GuestMenuTest, TheListShowsEmptyFramesMarksAndLevels) {
    GameMan* gm = openStall();
    // guest 2 never came; guest 3 came (new); guest 4 seen, level 2, complete.
    meet(3, 0);
    meet(4, 200);
    record().profileSeen[4] = 1;
    record().endingOpen[4] = 1;
    gm->SetMenu(GameMan::MENU_GUEST);
    settle();
    ASSERT_EQ(gm->GetCurrentMenu(), GameMan::MENU_GUEST);
    EXPECT_EQ(gm->GetBannerIndex(), 2);
    ASSERT_EQ(gm->GetPageDots().size(), 3u);
    EXPECT_EQ(gm->GetPageCount(), 3);

    Sprite* never = gm->GetGuestCell(positionOf(2));
    Sprite* fresh = gm->GetGuestCell(positionOf(3));
    Sprite* done = gm->GetGuestCell(positionOf(4));
    ASSERT_TRUE(never && fresh && done);
    EXPECT_FALSE(never->isVisible());
    EXPECT_TRUE(never->getParent()->getChildByTag(GameMan::TAG_EMPTY_FRAME)->isVisible());
    EXPECT_FALSE(never->getParent()->getChildByTag(GameMan::TAG_GUEST_FRAME)->isVisible());
    EXPECT_TRUE(fresh->isVisible());
    EXPECT_FALSE(fresh->getParent()->getChildByTag(GameMan::TAG_EMPTY_FRAME)->isVisible());
    EXPECT_NE(fresh->getChildByTag(GameMan::TAG_NEW_MARK), nullptr);
    EXPECT_EQ(done->getChildByTag(GameMan::TAG_NEW_MARK), nullptr);
    EXPECT_EQ(done->getChildrenCount(), 1u); // the "complete" mark

    // Cells of one page two by two; the second page starts 640 further on.
    EXPECT_EQ(fresh->getParent()->getPosition(), Vec2(-132 + 264, 128));
    EXPECT_EQ(gm->GetGuestCell(4)->getParent()->getPosition(), Vec2(640 - 132, 128));
    EXPECT_EQ(gm->GetGuestCell(3)->getParent()->getPosition(), Vec2(132, -160));

    // The level strip shows the band of the guest's level.
    Sprite* band = nullptr;
    for (Node* c : done->getParent()->getChildren())
        if (c != done && c->getLocalZOrder() == 2) band = static_cast<Sprite*>(c);
    ASSERT_NE(band, nullptr);
    float h = float(band->getTexture()->getPixelsHigh());
    EXPECT_EQ(band->getTextureRect().origin.y, h * 2 / 4);
    EXPECT_EQ(band->getTextureRect().size.height, h / 4);

    // A guest who never came cannot be tapped.
    tapNode(never->getParent());
    EXPECT_EQ(gm->GetCurrentMenu(), GameMan::MENU_GUEST);
}

TEST_F(GuestMenuTest, ThroughTouchesFromTheListToAStoryAndBackToTheStall) {
    GameMan* gm = openStall();
    const int g = 0;
    meet(g, 60);
    std::vector<const BalloonData*> tab1 = ofRank(g, 0);
    ASSERT_GT(tab1.size(), 6u);
    collect(tab1[1]->id, 7);

    openProfile(g);
    ASSERT_EQ(gm->GetCurrentMenu(), GameMan::MENU_GUEST_PERSONAL);
    EXPECT_EQ(gm->GetProfileGuest(), g);
    EXPECT_TRUE(gm->GetProfilePanel()->isVisible());
    EXPECT_EQ(record().profileSeen[g], 1);
    EXPECT_EQ(gm->GetCurrentTab(), 0);

    // The chosen tab wears its selected look, the one left its normal look again.
    auto look = [&](int j) {
        return gm->GetTabButton(j)->getBackgroundSpriteForState(ControlButton::State::NORMAL)->getTexture();
    };
    auto picture = [](const char* file) { return TextureCache::getInstance()->addImage(file); };
    EXPECT_EQ(look(0), picture("system/btn08_01.png"));
    tapNode(gm->GetTabButton(1));
    EXPECT_EQ(look(1), picture("system/btn08_02.png"));
    EXPECT_EQ(look(0), picture("system/btn09_01.png"));
    EXPECT_EQ(
        gm->GetTabButton(1)->getBackgroundSpriteForState(ControlButton::State::NORMAL)->getContentSize(),
        gm->GetTabButton(1)->getContentSize());
    EXPECT_EQ(gm->GetCurrentTab(), 1);
    EXPECT_TRUE(gm->GetTabLayer(1)->isVisible());
    EXPECT_FALSE(gm->GetTabLayer(0)->isVisible());
    ASSERT_EQ(gm->GetTabItems(1).size(), tab1.size());
    EXPECT_EQ(gm->GetTabItems(1)[0], nullptr);
    ASSERT_NE(gm->GetTabItems(1)[1], nullptr);
    EXPECT_GT(gm->GetScrollLimit(), 0);

    // Scroll the long tab up by a drag, then back to its top.
    drag(Vec2(0, -200), Vec2(0, 0), 10);
    step(1.0f / 60, 60);
    EXPECT_GT(gm->GetTabLayer(1)->getPositionY(), 100);
    drag(Vec2(0, 0), Vec2(0, -300), 10);
    step(1.0f / 60, 60);
    EXPECT_EQ(gm->GetTabLayer(1)->getPositionY(), 0);

    // Open the collected story: read at once, its "new" mark gone.
    ASSERT_NE(gm->GetTabItems(1)[1]->getChildByTag(GameMan::TAG_NEW_MARK), nullptr);
    tapAt(rowAt(1));
    ASSERT_EQ(gm->GetCurrentMenu(), GameMan::MENU_GUEST_TEXT);
    EXPECT_EQ(record().textRead[g][tab1[1]->GetIndex()], 1);
    EXPECT_EQ(gm->GetTabItems(1)[1]->getChildByTag(GameMan::TAG_NEW_MARK), nullptr);
    ASSERT_NE(gm->GetPropertyWindow(), nullptr);
    settle();

    // Back three times: story, profile, list; then the stall shows ads again.
    int shows = ads().shows;
    tapAt(backButtonAt());
    step();
    EXPECT_EQ(gm->GetCurrentMenu(), GameMan::MENU_GUEST_PERSONAL);
    EXPECT_EQ(gm->GetPropertyWindow(), nullptr);
    tapAt(backButtonAt());
    step();
    EXPECT_EQ(gm->GetCurrentMenu(), GameMan::MENU_GUEST);
    EXPECT_FALSE(gm->GetProfilePanel()->isVisible());
    tapAt(backButtonAt());
    step();
    EXPECT_EQ(gm->GetCurrentMenu(), GameMan::MENU_NONE);
    EXPECT_EQ(gm->GetUIState(), GameMan::UI_FREE);
    EXPECT_EQ(gm->GetMenuLayer(), nullptr);
    EXPECT_EQ(gm->GetProfilePanel(), nullptr);
    EXPECT_EQ(ads().shows, shows + 1);
    EXPECT_EQ(gm->GetBannerIndex(), -1);

    // The guest's "new" mark is gone for good, a restart included.
    gm = restartStall();
    gm->SetMenu(GameMan::MENU_GUEST);
    step();
    EXPECT_EQ(gm->GetGuestCell(positionOf(g))->getChildByTag(GameMan::TAG_NEW_MARK), nullptr);
    EXPECT_EQ(record().textRead[g][tab1[1]->GetIndex()], 1);
}

TEST_F(GuestMenuTest, ATappedRowOpensTheRecordOfItsRankInArrayOrder) {
    GameMan* gm = openStall();
    const int g = 0;
    meet(g);
    // Every other text of each rank collected; taps on the others open nothing.
    for (int rank = 0; rank < 3; ++rank) {
        std::vector<const BalloonData*> texts = ofRank(g, rank);
        for (size_t k = 0; k < texts.size(); k += 2)
            collect(texts[k]->id);
    }
    openProfile(g);
    struct Case {
        int tab, row;
    } cases[] = {{1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {3, 0}, {3, 2}};
    for (const Case& c : cases) {
        std::vector<const BalloonData*> texts = ofRank(g, c.tab - 1);
        if (size_t(c.row) >= texts.size()) continue;
        const BalloonData* expected = texts[size_t(c.row)];
        bool collected = c.row % 2 == 0;
        EXPECT_EQ(GameMan::GetTabRecord(g, c.tab, c.row), expected);
        tapNode(gm->GetTabButton(c.tab));
        tapAt(rowAt(c.row));
        if (collected) {
            ASSERT_EQ(gm->GetCurrentMenu(), GameMan::MENU_GUEST_TEXT) << c.tab << "/" << c.row;
            EXPECT_EQ(record().textRead[g][expected->GetIndex()], 1);
            gm->OnBackKey();
            step(1.0f / 60, 40);
        } else {
            EXPECT_EQ(gm->GetCurrentMenu(), GameMan::MENU_GUEST_PERSONAL) << c.tab << "/" << c.row;
            EXPECT_EQ(gm->GetTabItems(c.tab)[size_t(c.row)], nullptr);
        }
    }
    EXPECT_EQ(GameMan::GetTabRecord(g, 1, 999), nullptr);
    EXPECT_EQ(GameMan::GetTabRecord(g, 1, -1), nullptr);
}

TEST_F(GuestMenuTest, ATabThatFitsCannotScrollAndALongOneScrollsToItsLastRow) {
    GameMan* gm = openStall();
    // Guest 0: find a tab of five rows or fewer and the longest one.
    const int g = 0;
    meet(g);
    int shortTab = 0, longTab = 0;
    for (int t = 1; t <= 3; ++t) {
        size_t n = ofRank(g, t - 1).size();
        if (n > 0 && n <= 5) shortTab = t;
        if (n > 5 && (!longTab || n > ofRank(g, longTab - 1).size())) longTab = t;
    }
    ASSERT_TRUE(shortTab && longTab);
    openProfile(g);

    tapNode(gm->GetTabButton(shortTab));
    step(1.0f / 60, 5);
    EXPECT_EQ(gm->GetScrollLimit(), 0);
    EXPECT_FALSE(gm->GetArrow(2)->isVisible());
    EXPECT_FALSE(gm->GetArrow(3)->isVisible());
    drag(Vec2(0, -200), Vec2(0, 0), 8);
    step(1.0f / 60, 30);
    EXPECT_EQ(gm->GetTabLayer(shortTab)->getPositionY(), 0);

    tapNode(gm->GetTabButton(longTab));
    step(1.0f / 60, 2);
    // Placeholder rows 64 high, 82 apart from y 32: the last one's bottom lies at
    // -82 (n - 1), and the view ends at -340.
    int n = int(ofRank(g, longTab - 1).size());
    EXPECT_EQ(gm->GetScrollLimit(), 82 * (n - 1) - 340);
    EXPECT_FALSE(gm->GetArrow(2)->isVisible());
    EXPECT_TRUE(gm->GetArrow(3)->isVisible());
    EXPECT_EQ(gm->GetArrow(2)->getPosition(), Vec2(288, 64));
    // Rows outside the view are culled, rows inside shown.
    Node* layer = gm->GetTabLayer(longTab);
    int hidden = 0;
    for (Node* c : layer->getChildren())
        if (c->getTag() == GameMan::TAG_TAB_ROW && !c->isVisible()) ++hidden;
    EXPECT_GT(hidden, 0);

    // The down arrow coasts toward the bottom; a long drag stops at the limit.
    tapNode(gm->GetArrow(3));
    step(1.0f / 60, 60);
    EXPECT_GT(layer->getPositionY(), 100);
    EXPECT_TRUE(gm->GetArrow(2)->isVisible());
    drag(Vec2(0, -300), Vec2(0, 300), 20);
    drag(Vec2(0, -300), Vec2(0, 300), 20);
    step(1.0f / 60, 60);
    EXPECT_EQ(layer->getPositionY(), gm->GetScrollLimit());
    EXPECT_FALSE(gm->GetArrow(3)->isVisible());
}

TEST_F(GuestMenuTest, TabZeroDropsTheArrowsAndTheCoastingOfALongTab) {
    GameMan* gm = openStall();
    const int g = 0;
    meet(g);
    openProfile(g);
    tapNode(gm->GetTabButton(1));
    step(1.0f / 60, 2);
    ASSERT_TRUE(gm->GetArrow(3)->isVisible());
    // A quick drag leaves the list coasting when tab 0 is chosen.
    drag(Vec2(0, -200), Vec2(0, 100), 4);
    step();
    ASSERT_TRUE(gm->IsDragging());
    tapNode(gm->GetTabButton(0));
    EXPECT_FALSE(gm->IsDragging());
    step(1.0f / 60, 10);
    EXPECT_FALSE(gm->GetArrow(2)->isVisible());
    EXPECT_FALSE(gm->GetArrow(3)->isVisible());
    // Back on the long tab it starts at its top, still.
    tapNode(gm->GetTabButton(1));
    step(1.0f / 60, 10);
    EXPECT_EQ(gm->GetTabLayer(1)->getPositionY(), 0);
}

TEST_F(GuestMenuTest, TabsUnderAStoryWindowDoNotSwitch) {
    GameMan* gm = openStall();
    const int g = 0;
    meet(g);
    const BalloonData* first = GameMan::GetTabRecord(g, 1, 0);
    collect(first->id);
    openProfile(g);
    tapNode(gm->GetTabButton(1));
    tapAt(rowAt(0));
    ASSERT_EQ(gm->GetCurrentMenu(), GameMan::MENU_GUEST_TEXT);
    settle();
    int taps = timesPlayed("SE_Tap_Fix.ogg");
    tapAt(centreOf(gm->GetTabButton(2)));
    EXPECT_EQ(gm->GetCurrentTab(), 1);
    EXPECT_EQ(timesPlayed("SE_Tap_Fix.ogg"), taps);
    EXPECT_TRUE(gm->GetTabLayer(1)->isVisible());
}

TEST_F(GuestMenuTest, AStalePropertyWindowIsReportedAndFadedOut) {
    GameMan* gm = openStall();
    const int g = 0;
    meet(g);
    const BalloonData* first = GameMan::GetTabRecord(g, 1, 0);
    collect(first->id);
    // An announcement left behind as the current window.
    record().guestPoints[3] = 0;
    gm->GuestRegularUp(3);
    step();
    FontWindow* stale = gm->GetPropertyWindow();
    ASSERT_NE(stale, nullptr);
    gm->GuestTextInit(first->id);
    EXPECT_TRUE(logged("propertyWindow must be nil"));
    EXPECT_EQ(stale->GetState(), FontWindow::FW_FADE_OUT);
    EXPECT_NE(gm->GetPropertyWindow(), stale);
    step(1.0f / 60, 60);
    for (FontWindow* w : gm->GetWindows())
        EXPECT_NE(w, stale);
}

TEST_F(GuestMenuTest, AProfileShowsPictureNameFavouritesAndTheReplayButton) {
    GameMan* gm = openStall();
    const int g = 4;
    meet(g, 400);
    record().endingOpen[g] = 1;
    openProfile(g);
    ASSERT_EQ(gm->GetCurrentMenu(), GameMan::MENU_GUEST_PERSONAL);
    Node* content = gm->GetProfilePanel()->getChildByTag(GameMan::TAG_PROFILE_CONTENT);
    ASSERT_NE(content, nullptr);
    int labels = 0, sprites = 0;
    for (Node* c : content->getChildren()) {
        if (dynamic_cast<Label*>(c)) {
            ++labels;
            EXPECT_EQ(c->getPosition(), Vec2(144, 352));
        } else {
            ++sprites;
        }
    }
    EXPECT_EQ(labels, 1);
    EXPECT_EQ(sprites, 3); // picture and two favourites
    bool replay = false;
    for (Node* c : gm->GetTabLayer(0)->getChildren())
        if (dynamic_cast<ControlButton*>(c)) replay = true;
    EXPECT_TRUE(replay);
}

} // namespace
