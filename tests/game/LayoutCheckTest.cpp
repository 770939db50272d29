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

#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace engine;

namespace {

const LayoutItem::Kind CONTROL = LayoutItem::CONTROL;

// The offer's picture: its top edge 890 above the screen's bottom, its right edge on the
// screen's right edge once slid in; drawn over everything at z 9999.
const std::vector<AllowedOverlap> ALLOWED = {
    {"the up arrow at (288, 320) reaches below the offer's top edge (y 322 on a 1136-high screen)",
     IsAt(CONTROL, 288, 320), IsPicture("KexADBTN.png")},
};

// Balloons and their teasers drift through the floating area, over and under everything.
std::set<Node*> balloonTeasers() {
    std::set<Node*> teasers;
    if (!GameMan::IsAlive()) return teasers;
    if (BalloonMan* bm = GameMan::GetInstance()->GetBalloonMan())
        for (Balloon* b : bm->GetBalloons()) {
            if (b->GetLabel()) teasers.insert(b->GetLabel());
            if (b->GetSprite()) teasers.insert(b->GetSprite());
        }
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
        oden::DriverTarget target(driver);
        oden::ScriptPlayer player(script, target, name);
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
class MenuLayoutTest : public MenuViewFixture {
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

TEST_F(MenuLayoutTest, EveryStoryTitleInTheProfileTabs) {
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

TEST_F(MenuLayoutTest, EveryOwnerLineTitleInTheOwnerList) {
    GameMan* gm = openStall();
    for (const BalloonData* d : gm->GetOwnerEntries())
        collect(d->id);
    gm->SetMenu(GameMan::MENU_OYAJI);
    settle();
    EXPECT_EQ(expectMarksClear(gm->GetMenuContent(), gm->GetOwnerItems()), 32);
}

// The rules themselves, on nodes laid out by hand over the stall: what each finds.
TEST_F(MenuLayoutTest, TheCheckFindsEachKindOfFlaw) {
    GameMan* gm = openStall();
    auto label = [gm](float x, float y) {
        Label* l = Label::createWithTTF(gm->GetCommonFontAtlas(), "标题文字", TextHAlignment::CENTER);
        l->setPosition(x, y);
        return l;
    };
    auto picture = [](const char* file, float x, float y) {
        Sprite* s = Sprite::create(file);
        s->setPosition(x, y);
        return s;
    };
    auto button = [](float x, float y) {
        ControlButton* b = ControlButton::create(Scale9Sprite::create("system/btn07_01.png"));
        b->setPosition(x, y);
        return b;
    };
    struct Case {
        const char* what;
        std::function<std::vector<Node*>()> nodes; // in drawing order
        bool allowed;
        size_t flaws;
    } cases[] = {
        {"a title under a mark",
         [&] {
             return std::vector<Node*>{label(0, 0), picture("system/new.png", -40, 0)};
         },
         false, 1},
        {"a title beside a mark",
         [&] {
             return std::vector<Node*>{label(0, 0), picture("system/new.png", -120, 0)};
         },
         false, 0},
        {"two titles on each other",
         [&] {
             return std::vector<Node*>{label(0, 0), label(30, 10)};
         },
         false, 1},
        {"a title on a button",
         [&] {
             return std::vector<Node*>{button(0, 0), label(0, 20)};
         },
         false, 1},
        {"two buttons on each other",
         [&] {
             return std::vector<Node*>{button(0, 0), button(60, 0)};
         },
         false, 2},
        {"a button half off the screen", [&] { return std::vector<Node*>{button(330, 0)}; }, false, 1},
        {"all of it under a panel drawn later",
         [&] {
             return std::vector<Node*>{label(0, 0), picture("system/new.png", -40, 0), button(0, 0),
                                       picture("window/win07_01.png", 0, 0)};
         },
         false, 0},
        {"a title's tag over a picture beside it",
         [&] {
             return std::vector<Node*>{picture("window/guestbg.png", 60, 0),
                                       picture("balloon/textindex00.png", -80, -20), label(-80, -20)};
         },
         false, 1},
        {"a title's tag beside a picture",
         [&] {
             return std::vector<Node*>{picture("window/guestbg.png", 200, 0),
                                       picture("balloon/textindex00.png", -80, -20), label(-80, -20)};
         },
         false, 0},
        {"the up arrow under the offer",
         [&] {
             return std::vector<Node*>{button(288, 320), picture("KexADBTN.png", 256, 272)};
         },
         false, 2},
        {"the up arrow under the offer, allowed",
         [&] {
             return std::vector<Node*>{button(288, 320), picture("KexADBTN.png", 256, 272)};
         },
         true, 0},
    };
    // Over an opaque backdrop, so the stall beneath is not on the screen.
    Node* top = Node::create();
    _layer->addChild(top, 100000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        top->removeAllChildren();
        top->addChild(picture("bg/bg03_01.png", 0, 0));
        for (Node* n : c.nodes())
            top->addChild(n);
        LayoutCheck check(top);
        std::vector<std::string> flaws = check.Flaws(c.allowed ? ALLOWED : std::vector<AllowedOverlap>{});
        std::string all;
        for (const std::string& f : flaws)
            all += f + "\n";
        EXPECT_EQ(flaws.size(), c.flaws) << all;
    }
    top->removeFromParent();
}

} // namespace
