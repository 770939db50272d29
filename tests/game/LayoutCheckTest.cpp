// Every screen the two scripted playthroughs take a picture of is checked as a
// player would look at it: no text under another text, a mark or a control, no
// control on another, every control where a finger can reach it. The overlaps
// that fixed coordinates make are listed below, each with the positions.
#include "LayoutCheck.h"
#include "MenuViewFixture.h"

#include "Balloon.h"
#include "BalloonMan.h"
#include "GameMan.h"
#include "Script.h"
#include "SessionDriver.h"

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Sprite.h"

#include <cmath>
#include <set>
#include <string>
#include <vector>

using namespace engine;

namespace {

const LayoutItem::Kind LABEL = LayoutItem::LABEL, MARK = LayoutItem::MARK, CONTROL = LayoutItem::CONTROL;

// The offer's picture: its top edge 890 above the screen's bottom, its right edge on the
// screen's right edge once slid in; drawn over everything at z 9999.
const std::vector<AllowedOverlap> ALLOWED = {
    {"the up arrow at (288, 320) reaches below the offer's top edge (y 322 on a 1136-high screen)",
     IsAt(CONTROL, 288, 320), IsPicture("KexADBTN.png")},
    {"the caution mark sits on the owner button's top-right corner, its place the button's size",
     IsPicture("system/caution.png"), IsKind(CONTROL)},
};

std::set<Node*> balloonTeasers() {
    std::set<Node*> teasers;
    if (!GameMan::IsAlive()) return teasers;
    if (BalloonMan* bm = GameMan::GetInstance()->GetBalloonMan())
        for (Balloon* b : bm->GetBalloons())
            if (b->GetLabel()) teasers.insert(b->GetLabel());
    return teasers;
}

std::vector<std::string> flawsOnScreen() {
    LayoutCheck check(Director::getInstance()->getRunningScene(), balloonTeasers());
    return check.Flaws(ALLOWED);
}

class LayoutCheckTest : public EngineFixture {
protected:
    // Plays a script of tests/scripts and checks the screen wherever it takes a shot.
    void playChecking(const char* name) {
        oden::Script script = oden::loadScript(std::string(ODEN_SOURCE_DIR) + "/tests/scripts/" + name);
        ASSERT_TRUE(script.error.empty()) << script.error;
        struct Shot {
            long frame;
            std::string file;
        };
        std::vector<Shot> shots;
        std::vector<oden::ScriptCommand> played;
        long frame = 0;
        for (const oden::ScriptCommand& c : script.commands) {
            if (c.kind == oden::ScriptCommand::SHOT) {
                shots.push_back({frame, c.text});
                continue;
            }
            if (c.kind == oden::ScriptCommand::DUMP) continue;
            frame += c.frames;
            played.push_back(c);
        }
        script.commands = played;
        oden::SessionDriver::Config config;
        config.hasSeed = true;
        config.seed = 20240601;
        config.hasClock = true;
        config.clock = 1767225600;
        config.dataDir = tempDir() + "/" + name;
        oden::SessionDriver driver(config);
        ASSERT_TRUE(driver.boot());
        oden::ScriptPlayer player(script, driver, name);
        size_t next = 0;
        long at = 0;
        auto checkShots = [&] {
            for (; next < shots.size() && shots[next].frame == at; ++next) {
                for (const std::string& flaw : flawsOnScreen())
                    ADD_FAILURE() << name << ", " << shots[next].file << ": " << flaw;
            }
        };
        while (player.next()) {
            checkShots();
            driver.frame();
            ++at;
        }
        EXPECT_EQ(player.result(), 0) << name << " did not play through";
        EXPECT_EQ(next, shots.size()) << name << ": screens left unchecked";
    }
};

TEST_F(LayoutCheckTest, EveryScreenOfThePlaythroughs) {
    for (const char* name : {"playthrough.txt", "ending-playthrough.txt"}) {
        SCOPED_TRACE(name);
        playChecking(name);
    }
}

// Every title of a list row with its "new" mark: the mark on the row's plate stays
// clear of the title centred on it, in the profile's tabs and in the owner's list.
class TitleMarkTest : public MenuViewFixture {
protected:
    // Rows of `list`: each item's mark against the title at the item's height.
    int expectMarksClear(Node* list, const std::vector<Sprite*>& items) {
        int checked = 0;
        for (Sprite* item : items) {
            if (!item) continue;
            Node* mark = item->getChildByTag(GameMan::TAG_NEW_MARK);
            Label* title = nullptr;
            for (Node* child : list->getChildren())
                if (auto* l = dynamic_cast<Label*>(child))
                    if (std::fabs(l->getPositionY() - (item->getPositionY() - 3)) < 0.5f) title = l;
            if (!mark || !title) {
                ADD_FAILURE() << "a row without its mark or title at y " << item->getPositionY();
                continue;
            }
            EXPECT_FALSE(Meet(WorldBox(mark), WorldBox(title))) << title->getString();
            ++checked;
        }
        return checked;
    }
};

TEST_F(TitleMarkTest, EveryStoryTitleInTheProfileTabs) {
    GameMan* gm = openStall();
    int titles = 0, checked = 0;
    for (int g = 0; g < 12; ++g) {
        meet(g);
        for (const BalloonData* d = BalloonMan::GetBalloonDataArray(g); d && d->id; ++d, ++titles)
            collect(d->id);
    }
    gm->SetMenu(GameMan::MENU_GUEST);
    settle();
    for (int g = 0; g < 12; ++g) {
        gm->GuestPersonalMenuInit(g);
        for (int t = 1; t <= 3; ++t) {
            gm->GuestPersonalSetTab(t);
            checked += expectMarksClear(gm->GetTabLayer(t), gm->GetTabItems(t));
        }
        gm->GuestPersonalMenuTerm();
    }
    EXPECT_EQ(checked, titles);
    EXPECT_EQ(titles, 283);
}

TEST_F(TitleMarkTest, EveryOwnerLineTitleInTheOwnerList) {
    GameMan* gm = openStall();
    for (const BalloonData* d : gm->GetOwnerEntries())
        collect(d->id);
    gm->SetMenu(GameMan::MENU_OYAJI);
    settle();
    EXPECT_EQ(expectMarksClear(gm->GetMenuContent(), gm->GetOwnerItems()), 32);
}

} // namespace
