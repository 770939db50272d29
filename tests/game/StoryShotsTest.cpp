// Renders the guest list, a profile on each tab, a story, the owner's list and
// a reply, the settings in both states, a help page, the credits and an ending
// mid-roll into "<build>/shots/*.png" for a person to look at, and checks that
// the texts of each view stay on the 640-wide screen.
#include "MenuViewFixture.h"

#include "../../Classes/content/GameTexts.h"
#include "FontWindow.h"

#include "engine/Label.h"
#include "engine/Sprite.h"

#include <string>

using namespace engine;

namespace {

class StoryShotsTest : public MenuViewFixture {
protected:
    void SetUp() override {
        MenuViewFixture::SetUp();
        useSoftwareRenderer();
    }
    // Visible labels under `root` whose centre is on the screen lie inside it
    // (those of strip pages beside the screen are skipped).
    void expectTextsInside(Node* root, float left = -320.5f, float right = 320.5f) {
        if (!root || !root->isVisible()) return;
        if (auto* label = dynamic_cast<Label*>(root)) {
            Rect box = label->getBoundingBox();
            Vec2 a = _layer->convertToNodeSpace(label->getParent()->convertToWorldSpace(box.origin));
            Vec2 b = _layer->convertToNodeSpace(
                label->getParent()->convertToWorldSpace(Vec2(box.getMaxX(), box.getMaxY())));
            float mid = (a.x + b.x) / 2, midY = (a.y + b.y) / 2;
            if (mid >= -320 && mid <= 320 && midY >= -568 && midY <= 568) {
                EXPECT_GE(a.x, left) << label->getString();
                EXPECT_LE(b.x, right) << label->getString();
            }
        }
        for (Node* c : root->getChildren())
            expectTextsInside(c, left, right);
    }
    void shot(const char* name) {
        EXPECT_TRUE(saveShot(name)) << name;
        expectTextsInside(_game);
    }
};

TEST_F(StoryShotsTest, GuestListProfileTabsAndAStory) {
    GameMan* gm = openStall();
    // Page 1: guests 2 (never came), 3 (new), 4 (complete, level 2), 0 (level 1, seen).
    meet(3, 0);
    meet(4, 200);
    record().profileSeen[4] = 1;
    record().endingOpen[4] = 1;
    meet(0, 60);
    record().profileSeen[0] = 1;
    int k = 0;
    for (const BalloonData* d = BalloonMan::GetBalloonDataArray(0); d && d->id; ++d, ++k)
        if (k % 3 != 2) collect(d->id, k + 1);
    record().endingOpen[0] = 1;
    gm->SetMenu(GameMan::MENU_GUEST);
    settle();
    shot("guest-list");

    tapNode(gm->GetGuestCell(3));
    frames(2);
    ASSERT_EQ(gm->GetCurrentMenu(), GameMan::MENU_GUEST_PERSONAL);
    shot("profile-tab0");
    for (int t = 1; t <= 3; ++t) {
        tapNode(gm->GetTabButton(t));
        frames(2);
        shot(("profile-tab" + std::to_string(t)).c_str());
    }
    tapNode(gm->GetTabButton(1));
    // Scrolled part way: rows half out of the view go under the panel's frame.
    gm->GetTabLayer(1)->setPositionY(120);
    frames(2);
    shot("profile-tab1-scrolled");
    gm->GetTabLayer(1)->setPositionY(0);
    frames(2);
    tapAt(Vec2(-60, 32 - 82));
    ASSERT_EQ(gm->GetCurrentMenu(), GameMan::MENU_GUEST_TEXT);
    settle();
    shot("guest-story");
}

TEST_F(StoryShotsTest, OwnerListAndAReply) {
    GameMan* gm = openStall();
    const auto& entries = gm->GetOwnerEntries();
    for (size_t k = 0; k < entries.size(); ++k)
        if (k % 3 != 1) collect(entries[k]->id);
    record().ownerLineRead[entries[2]->ownerLine - 1] = 1;
    gm->SetMenu(GameMan::MENU_OYAJI);
    settle();
    shot("owner-list");
    // The longest reply in its panel.
    size_t longest = 0;
    for (size_t k = 0; k < entries.size(); ++k)
        if (std::string(OWNER_LINES[entries[k]->ownerLine]).size() >
            std::string(OWNER_LINES[entries[longest]->ownerLine]).size())
            longest = k;
    collect(entries[longest]->id);
    gm->OyajiTextInit(entries[longest]->id);
    settle();
    ASSERT_EQ(gm->GetCurrentMenu(), GameMan::MENU_OYAJI_TEXT);
    shot("owner-reply");
}

TEST_F(StoryShotsTest, SettingsHelpCreditsAndAnEnding) {
    GameMan* gm = openStall();
    gm->SetMenu(GameMan::MENU_SETTING);
    settle();
    shot("settings-on");
    tapNode(gm->GetSettingButton(GameMan::TAG_SWITCH_BGM));
    tapNode(gm->GetSettingButton(GameMan::TAG_SWITCH_PUSH));
    frames(2);
    shot("settings-off");
    tapNode(gm->GetSettingButton(GameMan::TAG_HELP));
    frames(2);
    shot("help-page1");
    tapNode(gm->GetArrow(1));
    frames(40);
    shot("help-page2");
    gm->OnBackKey();
    frames(30);
    tapNode(gm->GetSettingButton(GameMan::TAG_CREDIT));
    frames(2);
    shot("credits");
    gm->OnBackKey();
    gm->OnBackKey();
    frames(30);

    gm->ExecEnding(2);
    frames(60 * 20);
    shot("ending-mid-roll");
}

TEST_F(StoryShotsTest, TheFirstHelpOverTheStall) {
    _keepFirstHelp = true;
    GameMan* gm = startStall();
    frames(2);
    ASSERT_EQ(gm->GetCurrentMenu(), GameMan::MENU_HELP);
    shot("help-first-start");
    gm->OnBackKey();
    frames(60);
    shot("stall-after-first-help");
}

} // namespace
