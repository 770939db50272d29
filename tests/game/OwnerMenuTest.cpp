// The owner's list of replies and one reply under its guest text.
#include "MenuViewFixture.h"

#include "FontWindow.h"
#include "Guest.h"

#include "engine/ControlButton.h"
#include "engine/Label.h"
#include "engine/Sprite.h"

#include <cmath>

using namespace engine;

namespace {

class OwnerMenuTest : public MenuViewFixture {
protected:
    const BalloonData* entry(size_t k) const { return _game->GetOwnerEntries()[k]; }
    uint8_t& lineRead(const BalloonData* d) { return record().ownerLineRead[d->ownerLine - 1]; }
    // Row k of the owner list, in game-layer coordinates, at its place in the list.
    Vec2 rowAt(int k) const {
        Node* list = _game->GetMenuContent();
        return _layer->convertToNodeSpace(list->convertToWorldSpace(Vec2(44, 256 - 82.0f * float(k))));
    }
};

TEST_F(OwnerMenuTest, EntriesFollowTheGuestListThenTextOrder) {
    GameMan* gm = openStall();
    const auto& entries = gm->GetOwnerEntries();
    size_t expected = 0;
    for (int g : GameMan::guestOrder)
        for (const BalloonData* d = BalloonMan::GetBalloonDataArray(g); d && d->id; ++d)
            if (d->ownerLine > 0) {
                ASSERT_LT(expected, entries.size());
                EXPECT_EQ(entries[expected++], d);
            }
    EXPECT_EQ(entries.size(), expected);
    EXPECT_EQ(entries.size(), 32u);
}

TEST_F(OwnerMenuTest, EntriesAreLockedReadableAndNewOrRead) {
    GameMan* gm = openStall();
    const BalloonData* unread = entry(1);
    const BalloonData* read = entry(2);
    collect(unread->id);
    collect(read->id);
    lineRead(read) = 1;
    gm->SetMenu(GameMan::MENU_OYAJI);
    settle();
    ASSERT_EQ(gm->GetCurrentMenu(), GameMan::MENU_OYAJI);
    EXPECT_EQ(gm->GetBannerIndex(), 3);
    const auto& items = gm->GetOwnerItems();
    ASSERT_EQ(items.size(), gm->GetOwnerEntries().size());
    struct Case {
        size_t k;
        bool readable, marked;
    } cases[] = {{0, false, false}, {1, true, true}, {2, true, false}, {3, false, false}};
    for (const Case& c : cases) {
        Sprite* item = items[c.k];
        EXPECT_EQ(item != nullptr, c.readable) << c.k;
        if (item) {
            EXPECT_EQ(item->getChildByTag(GameMan::TAG_NEW_MARK) != nullptr, c.marked) << c.k;
            EXPECT_EQ(item->getPosition(), Vec2(44, 256 - 82.0f * float(c.k))) << c.k;
        }
    }
    // Locked rows keep their 82-point slots: placeholders where the locked rows lie.
    int placeholders = 0;
    for (Node* c : gm->GetMenuContent()->getChildren())
        if (c->getPosition() == Vec2(0, 256) || c->getPosition() == Vec2(0, 256 - 82 * 3)) ++placeholders;
    EXPECT_EQ(placeholders, 2);
    // A locked row cannot be opened.
    tapAt(rowAt(0));
    EXPECT_EQ(gm->GetCurrentMenu(), GameMan::MENU_OYAJI);
    // The list scrolls to its last row: 32 rows from y 256, less the screen's 960 - banner - 72.
    int last = 256 - 82 * 31;
    EXPECT_EQ(gm->GetScrollLimit(), int(float(int(480 - last + 40)) - (960 - 130 - 72)));

    // Rows below the back button are hidden until the list brings them up, and then
    // the top ones go.
    collect(entry(31)->id);
    gm->OnBackKey();
    gm->SetMenu(GameMan::MENU_OYAJI);
    settle();
    Sprite* lastItem = gm->GetOwnerItems()[31];
    ASSERT_NE(lastItem, nullptr);
    EXPECT_FALSE(lastItem->isVisible());
    EXPECT_TRUE(gm->GetOwnerItems()[1]->isVisible());
    for (int i = 0; i < 12; ++i)
        drag(Vec2(0, -300), Vec2(0, 300), 10);
    frames(120);
    ASSERT_EQ(gm->GetMenuContent()->getPositionY(), gm->GetScrollLimit());
    EXPECT_TRUE(lastItem->isVisible());
    EXPECT_FALSE(gm->GetOwnerItems()[1]->isVisible());
}

// A row's frame, icon and title show and hide together wherever the list stops:
// a title left alone over the banner is what a partly hidden row used to leave.
TEST_F(OwnerMenuTest, ARowShowsOrHidesWhole) {
    GameMan* gm = openStall();
    for (size_t k = 0; k < gm->GetOwnerEntries().size(); ++k)
        collect(entry(k)->id);
    gm->SetMenu(GameMan::MENU_OYAJI);
    settle();
    Node* list = gm->GetMenuContent();
    ASSERT_NE(list, nullptr);
    int partly = 0;
    for (int y = 0; y <= gm->GetScrollLimit(); y += 7) {
        list->setPositionY(float(y));
        frames(1);
        for (size_t k = 0; k < gm->GetOwnerItems().size(); ++k) {
            float rowY = 256 - 82.0f * float(k);
            int shown = 0, pieces = 0;
            for (Node* c : list->getChildren())
                if (c->getTag() == GameMan::TAG_TAB_ROW && std::abs(c->getPositionY() - rowY) < 41) {
                    ++pieces;
                    shown += c->isVisible() ? 1 : 0;
                }
            ASSERT_GE(pieces, 3) << "row " << k;
            EXPECT_TRUE(shown == 0 || shown == pieces) << "row " << k << " at list y " << y;
            if (shown == 0 && rowY + float(y) < 300 && rowY + float(y) > 250) ++partly;
        }
    }
    EXPECT_GT(partly, 0) << "some stop leaves a row across the top edge";
}

TEST_F(OwnerMenuTest, ThroughTouchesToAReplyAndBackToTheStall) {
    GameMan* gm = openStall();
    const BalloonData* d = entry(4);
    collect(d->id);
    gm->UpdateNewOyaji();
    ASSERT_TRUE(gm->IsOyajiNew());
    gm->SetMenu(GameMan::MENU_OYAJI);
    settle();
    tapAt(rowAt(4));
    ASSERT_EQ(gm->GetCurrentMenu(), GameMan::MENU_OYAJI_TEXT);
    EXPECT_EQ(lineRead(d), 1);
    EXPECT_FALSE(gm->IsOyajiNew());
    EXPECT_EQ(gm->GetOwnerItems()[4]->getChildByTag(GameMan::TAG_NEW_MARK), nullptr);
    ASSERT_NE(gm->GetPropertyWindow(), nullptr);
    settle();
    EXPECT_TRUE(gm->GetBackButton()->isVisible());
    tapAt(backButtonAt());
    step();
    EXPECT_EQ(gm->GetCurrentMenu(), GameMan::MENU_OYAJI);
    int shows = ads().shows;
    tapAt(backButtonAt());
    step();
    EXPECT_EQ(gm->GetCurrentMenu(), GameMan::MENU_NONE);
    EXPECT_EQ(gm->GetMenuLayer(), nullptr);
    EXPECT_EQ(ads().shows, shows + 1);
    EXPECT_FALSE(gm->GetArrow(2)->isVisible());
    EXPECT_FALSE(gm->GetArrow(3)->isVisible());
}

TEST_F(OwnerMenuTest, TheMarkFollowsTheUnreadReadableReplies) {
    GameMan* gm = openStall();
    EXPECT_FALSE(gm->IsOyajiNew());
    // A guest text with a reply, collected at the stall: the mark is on at once.
    const BalloonData* first = entry(0);
    const BalloonData* second = entry(5);
    Guest* guest = new Guest(first->GetGuest(), 0);
    guest->CollectBalloon(first, true);
    EXPECT_TRUE(gm->IsOyajiNew());
    collect(second->id);
    gm->NewTextArrival(second->id);
    EXPECT_TRUE(gm->IsOyajiNew());
    delete guest;

    // Reading one of two leaves it on; reading the last turns it off.
    for (int k : {0, 5}) {
        EXPECT_TRUE(gm->IsOyajiNew()) << k;
        // Announcements would hold the stall; they are not what this is about.
        while (!gm->GetWindowRequests().empty() || gm->GetUIState() == GameMan::UI_WINDOW) {
            step();
            if (gm->GetUIState() == GameMan::UI_WINDOW) gm->OnBackKey();
        }
        gm->SetMenu(GameMan::MENU_OYAJI);
        settle();
        tapAt(rowAt(k));
        ASSERT_EQ(gm->GetCurrentMenu(), GameMan::MENU_OYAJI_TEXT);
        gm->OnBackKey();
        gm->OnBackKey();
        settle();
    }
    EXPECT_FALSE(gm->IsOyajiNew());
    // Saved: a restart finds them read.
    gm = restartStall();
    EXPECT_FALSE(gm->IsOyajiNew());
}

TEST_F(OwnerMenuTest, TheReplyPanelHoldsItsTextOnScreen) {
    GameMan* gm = openStall();
    // Every reply, in its panel: the text stays on the screen, clear of the owner's
    // picture, of the panel's frame (10 points) and of the close button.
    for (size_t k = 0; k < gm->GetOwnerEntries().size(); ++k) {
        const BalloonData* d = entry(k);
        collect(d->id);
        gm->SetMenu(GameMan::MENU_OYAJI);
        step();
        gm->OyajiTextInit(d->id);
        FontWindow* window = gm->GetPropertyWindow();
        ASSERT_NE(window, nullptr);
        Label* reply = nullptr;
        Sprite* owner = nullptr;
        Sprite* panel = nullptr;
        ControlButton* close = nullptr;
        for (Node* c : window->GetRoot()->getChildren()) {
            if (auto* l = dynamic_cast<Label*>(c))
                if (l->getPositionY() < -176 && l->getPositionY() > -384) reply = l;
            if (auto* s = dynamic_cast<Sprite*>(c)) {
                if (s->getAnchorPoint() == Vec2(1, 0)) owner = s;
                if (s->getAnchorPoint() == Vec2(0.5f, 0)) panel = s;
            }
            if (auto* b = dynamic_cast<ControlButton*>(c)) close = b;
        }
        ASSERT_NE(reply, nullptr) << k;
        ASSERT_NE(owner, nullptr) << k;
        ASSERT_NE(close, nullptr) << k;
        ASSERT_NE(panel, nullptr) << k;
        Rect text = reply->getBoundingBox();
        EXPECT_GE(text.getMinX(), -300) << k;
        EXPECT_LE(text.getMaxX(), owner->getBoundingBox().getMinX()) << k;
        EXPECT_GE(text.getMinY(), close->getBoundingBox().getMaxY()) << k;
        // Inside the panel's frame.
        EXPECT_LE(text.getMaxY(), panel->getBoundingBox().getMaxY() - 10) << k;
        gm->OnBackKey();
        gm->OnBackKey();
        step(1.0f / 60, 40);
    }
}

} // namespace
