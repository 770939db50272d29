// The settings with their three switches, the help pages (and the free first
// pot), and the credits.
#include "MenuViewFixture.h"

#include "KivroCore.h"

#include "engine/KeyValueStore.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

#include <cstdio>

using namespace engine;

namespace {

// Drives the settings, help and credits through real taps and drags, then compares three views of
// the same state: the stored setting, the picture on screen and the menu the game says is open.
class SettingsHelpTest : public MenuViewFixture {
protected:
    void openSettings() {
        _game->SetMenu(GameMan::MENU_SETTING);
        settle();
        ASSERT_EQ(_game->GetCurrentMenu(), GameMan::MENU_SETTING);
    }
    Texture2D* picture(const char* file) { return TextureCache::getInstance()->addImage(file); }
    bool switchShowsOn(int tag) {
        Scale9Sprite* look =
            _game->GetSettingButton(tag)->getBackgroundSpriteForState(ControlButton::State::NORMAL);
        // Rests on the cache handing out one texture per file: equal pointers then mean the same
        // picture.
        return look->getTexture() == picture("system/btn11_02.png");
    }
    // Takes the switch's offset from TAG_SWITCH_BGM, not the tag itself.
    bool indicatorShowsOn(int k) {
        return _game->GetSettingIndicator(k)->getTexture() == picture("system/setting01_02.png");
    }
    // A tag that is neither the music nor the effects switch reads as push, so pass only the three
    // switch tags.
    bool flag(int tag) {
        auto* core = kivro::KivroCore::getInstance();
        return tag == GameMan::TAG_SWITCH_BGM  ? core->isBgm()
               : tag == GameMan::TAG_SWITCH_SE ? core->isSe()
                                               : core->isPush();
    }
    // The free pot of the first start: the first six ingredients, three hours.
    void expectFreePot() {
        EXPECT_EQ(record().firstPlay, 0);
        // Three hours, less the frames since.
        EXPECT_NEAR(record().potTime, 10800, 2);
        for (int i = 0; i < 18; ++i)
            EXPECT_EQ(record().foodInPot[i], i < 6 ? 1 : 0) << i;
        // The picture must follow the record: a filled pot that is still drawn empty fails here.
        EXPECT_TRUE(_game->GetPotSprite(0)->isVisible());
    }
    // Drags the help strip one page to the left, `pages` times.
    void swipePages(int pages) {
        for (int p = 0; p < pages; ++p) {
            // One swipe is 300 points to the left; the frames after it give the page turn time to
            // end before the next finger goes down.
            drag(Vec2(200, 0), Vec2(-100, 0), 6);
            frames(40);
        }
    }
};

TEST_F(SettingsHelpTest, EachSwitchTogglesItsSettingAndTheRestartKeepsIt) {
    GameMan* gm = openStall();
    openSettings();
    EXPECT_EQ(gm->GetBannerIndex(), 4);
    auto* audio = SimpleAudioEngine::getInstance();
    // Relies on the three tags being consecutive, in the order music, effects, push. Each switch
    // is left off, and the later checks need that.
    for (int tag = GameMan::TAG_SWITCH_BGM; tag <= GameMan::TAG_SWITCH_PUSH; ++tag) {
        // k runs 0, 1, 2, which puts the buttons at y 218, 98 and -22.
        int k = tag - GameMan::TAG_SWITCH_BGM;
        EXPECT_TRUE(flag(tag)) << tag;
        EXPECT_TRUE(switchShowsOn(tag)) << tag;
        EXPECT_TRUE(indicatorShowsOn(k)) << tag;
        EXPECT_EQ(gm->GetSettingButton(tag)->getPosition(), Vec2(168, 218 - 120.0f * float(k)));
        // Counted just before the tap, so that only this tap's own sound can make a difference.
        int taps = timesPlayed("SE_Tap_Fix.ogg");
        tapNode(gm->GetSettingButton(tag));
        EXPECT_FALSE(flag(tag)) << tag;
        EXPECT_FALSE(switchShowsOn(tag)) << tag;
        EXPECT_FALSE(indicatorShowsOn(k)) << tag;
        // The sound comes after the change: once effects are off, switching is silent.
        EXPECT_EQ(timesPlayed("SE_Tap_Fix.ogg"), taps + (tag == GameMan::TAG_SWITCH_BGM ? 1 : 0)) << tag;
        if (tag == GameMan::TAG_SWITCH_BGM) {
            EXPECT_EQ(audio->getBackgroundMusicVolume(), 0.0f);
        }
    }
    // Music back on: volume 1 at once.
    tapNode(gm->GetSettingButton(GameMan::TAG_SWITCH_BGM));
    EXPECT_EQ(audio->getBackgroundMusicVolume(), 1.0f);
    // Off again, so that all three settings are off when the stall restarts.
    tapNode(gm->GetSettingButton(GameMan::TAG_SWITCH_BGM));
    EXPECT_EQ(audio->getBackgroundMusicVolume(), 0.0f);

    // A restart against the same store: the settings read back, switches drawn to match.
    kivro::KivroCore::destroyInstance();
    // The KivroCore instance was destroyed first, so the flags checked below have to come from the
    // store and not from memory.
    reopenStore();
    gm = restartStall();
    step();
    for (int tag = GameMan::TAG_SWITCH_BGM; tag <= GameMan::TAG_SWITCH_PUSH; ++tag)
        EXPECT_FALSE(flag(tag)) << tag;
    EXPECT_EQ(audio->getBackgroundMusicVolume(), 0.0f);
    openSettings();
    for (int tag = GameMan::TAG_SWITCH_BGM; tag <= GameMan::TAG_SWITCH_PUSH; ++tag) {
        EXPECT_FALSE(switchShowsOn(tag)) << tag;
        EXPECT_FALSE(indicatorShowsOn(tag - GameMan::TAG_SWITCH_BGM)) << tag;
    }
    // Leaving the settings for the stall must add exactly one ad show, whatever the count was
    // before.
    int shows = ads().shows;
    tapAt(backButtonAt());
    EXPECT_EQ(gm->GetCurrentMenu(), GameMan::MENU_NONE);
    EXPECT_EQ(gm->GetMenuLayer(), nullptr);
    EXPECT_EQ(ads().shows, shows + 1);
}

// Closing the help grants the free pot only on the first start, whichever way it is closed. Each
// case runs on a new store, since the first start can happen only once per record.
TEST_F(SettingsHelpTest, TheFirstHelpFillsThePotEitherWayALaterOneNever) {
    enum Close { BACK_KEY, BACK_BUTTON_IN_SETTINGS, SWIPE };
    struct Case {
        const char* what;
        bool firstStart;
        Close close;
    } cases[] = {
        {"first start, Back", true, BACK_KEY},
        {"first start, swiped to the empty page", true, SWIPE},
        {"later, from the settings, Back", false, BACK_BUTTON_IN_SETTINGS},
        {"later, from the settings, swiped", false, SWIPE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Stopping a game saves it, so the previous case's game has to end before its store is
        // removed.
        if (_game) stopGame();
        removeStore();
        ads() = AdRecorder();
        // With this set the start stays in the first help, which both branches below assert before
        // they go on.
        _keepFirstHelp = true;
        GameMan* gm = startStall();
        step();
        if (c.firstStart) {
            ASSERT_EQ(gm->GetCurrentMenu(), GameMan::MENU_HELP);
            // The first help has no banner; opened from the settings, it keeps their banner, 4.
            EXPECT_EQ(gm->GetBannerIndex(), -1);
            EXPECT_EQ(gm->GetMenuDepth(), 1);
        } else {
            // Past the first start with an empty pot.
            ASSERT_EQ(gm->GetCurrentMenu(), GameMan::MENU_HELP);
            gm->OnBackKey();
            frames(20);
            // Closing the first help has just granted the free pot. It is emptied by hand so that
            // a second grant would show up as a pot time other than 0.
            record().potTime = 0;
            for (auto& f : record().foodInPot)
                f = 0;
            gm->UpdatePotSprite();
            openSettings();
            // Drops the shows counted while the first help closed, so the 0 expected at the end
            // covers the second help alone.
            ads() = AdRecorder();
            tapNode(gm->GetSettingButton(GameMan::TAG_HELP));
            ASSERT_EQ(gm->GetCurrentMenu(), GameMan::MENU_HELP);
            EXPECT_EQ(gm->GetBannerIndex(), 4);
            frames(2);
        }
        ASSERT_NE(gm->GetHelpStrip(), nullptr);
        EXPECT_EQ(gm->GetPageCount(), 6);
        if (c.close == BACK_KEY) {
            gm->OnBackKey();
        } else if (c.close == BACK_BUTTON_IN_SETTINGS) {
            tapAt(backButtonAt());
        } else {
            // Of the six pages the last is empty. Four swipes reach the fifth page with the help
            // still open; the fifth swipe reaches the empty one, and that closes it.
            swipePages(4);
            EXPECT_EQ(gm->GetCurrentMenu(), GameMan::MENU_HELP);
            swipePages(1);
        }
        EXPECT_EQ(gm->GetHelpStrip(), nullptr);
        // The help returns to where it was opened from: the stall on a first start, otherwise the
        // settings.
        EXPECT_EQ(gm->GetCurrentMenu(), c.firstStart ? GameMan::MENU_NONE : GameMan::MENU_SETTING);
        frames(30);
        EXPECT_FALSE(gm->GetArrow(0)->isVisible());
        EXPECT_FALSE(gm->GetArrow(1)->isVisible());
        if (c.firstStart) {
            expectFreePot();
            EXPECT_GE(ads().shows, 1);
        } else {
            EXPECT_EQ(record().potTime, 0);
            EXPECT_EQ(ads().shows, 0);
        }
    }
}

// A second after the stall is free again, the pictures of what closed leave
// memory; what the stall still shows stays.
TEST_F(SettingsHelpTest, AClosedHelpsPagesLeaveMemoryASecondLater) {
    if (_game) stopGame();
    removeStore();
    _keepFirstHelp = true;
    GameMan* gm = startStall();
    step();
    ASSERT_EQ(gm->GetCurrentMenu(), GameMan::MENU_HELP);
    // getTextureForKey only looks a picture up. Using picture() here would load a missing file
    // again and hide that it had been dropped.
    auto* cache = TextureCache::getInstance();
    ASSERT_NE(cache->getTextureForKey("bg/help01.png"), nullptr);
    frames(120);
    ASSERT_NE(cache->getTextureForKey("bg/help01.png"), nullptr) << "kept while the help is open";
    gm->OnBackKey();
    // At 60 frames a second, 40 frames are about 0.67 s and 80 about 1.33 s, so the two checks
    // stand on either side of the one-second wait.
    frames(40);
    EXPECT_NE(cache->getTextureForKey("bg/help01.png"), nullptr) << "not before the second is over";
    frames(40);
    EXPECT_EQ(cache->getTextureForKey("bg/help01.png"), nullptr);
    Texture2D* pot = gm->GetPotSprite(0)->getTexture();
    ASSERT_NE(pot, nullptr);
    // The same object must still be cached under its path; a copy loaded anew would not compare
    // equal.
    EXPECT_EQ(cache->getTextureForKey(pot->getPath()), pot);
}

TEST_F(SettingsHelpTest, NothingUnderTheHelpOrTheCreditsTakesATouch) {
    GameMan* gm = openStall();
    openSettings();
    tapNode(gm->GetSettingButton(GameMan::TAG_HELP));
    ASSERT_EQ(gm->GetCurrentMenu(), GameMan::MENU_HELP);
    frames(2);
    // A drag that starts on the music switch moves the help, and the switch stays.
    Vec2 onSwitch = centreOf(gm->GetSettingButton(GameMan::TAG_SWITCH_BGM));
    // The finger goes down on the switch and moves 30 points a frame, 180 in all. The strip is
    // checked before the release, while it still follows the finger.
    touchDown(onSwitch);
    for (int i = 1; i <= 6; ++i) {
        frames(1);
        touchMove(onSwitch - Vec2(30.0f * float(i), 0));
    }
    EXPECT_LT(gm->GetHelpStrip()->getPositionX(), -100);
    touchUp();
    EXPECT_TRUE(kivro::KivroCore::getInstance()->isBgm());
    frames(40);
    EXPECT_EQ(gm->GetCurrentMenu(), GameMan::MENU_HELP);
    gm->OnBackKey();
    frames(30);
    ASSERT_EQ(gm->GetCurrentMenu(), GameMan::MENU_SETTING);

    // The credits close on a tap anywhere, the switches' boxes included.
    tapNode(gm->GetSettingButton(GameMan::TAG_CREDIT));
    ASSERT_EQ(gm->GetCurrentMenu(), GameMan::MENU_CREDIT);
    ASSERT_NE(gm->GetCreditLayer(), nullptr);
    // The tap lands on the effects switch's place but must only close the credits: the setting
    // stays on.
    tapAt(centreOf(gm->GetSettingButton(GameMan::TAG_SWITCH_SE)));
    EXPECT_TRUE(kivro::KivroCore::getInstance()->isSe());
    EXPECT_EQ(gm->GetCurrentMenu(), GameMan::MENU_SETTING);
    EXPECT_EQ(gm->GetCreditLayer(), nullptr);
    // And the switches work again.
    tapNode(gm->GetSettingButton(GameMan::TAG_SWITCH_SE));
    EXPECT_FALSE(kivro::KivroCore::getInstance()->isSe());

    // The back button lies under the credits too: a tap there is a touch on the credits.
    tapNode(gm->GetSettingButton(GameMan::TAG_SWITCH_SE));
    // Effects have to be on again here, or the check for no return sound below would pass just
    // because everything is silent.
    ASSERT_TRUE(kivro::KivroCore::getInstance()->isSe());
    tapNode(gm->GetSettingButton(GameMan::TAG_CREDIT));
    ASSERT_EQ(gm->GetCurrentMenu(), GameMan::MENU_CREDIT);
    forgetSounds();
    tapAt(backButtonAt());
    EXPECT_EQ(gm->GetCurrentMenu(), GameMan::MENU_SETTING);
    // The missing return sound tells the two apart: the credits took this tap, not the back button
    // beneath them.
    EXPECT_EQ(timesPlayed("SE_Tap_Return.ogg"), 0);
    // With the credits gone, the same tap in the same place does reach the back button and leaves
    // the settings.
    tapAt(backButtonAt());
    EXPECT_EQ(gm->GetCurrentMenu(), GameMan::MENU_NONE);
}

// Unlike a button, the credits do not ask where or how far the finger moved; its release alone
// closes them.
TEST_F(SettingsHelpTest, TheCreditsCloseOnAnyTouchEnd) {
    GameMan* gm = openStall();
    openSettings();
    tapNode(gm->GetSettingButton(GameMan::TAG_CREDIT));
    ASSERT_EQ(gm->GetCurrentMenu(), GameMan::MENU_CREDIT);
    // A drag is a touch end too.
    drag(Vec2(-100, 200), Vec2(100, -200), 5);
    EXPECT_EQ(gm->GetCurrentMenu(), GameMan::MENU_SETTING);
    tapNode(gm->GetSettingButton(GameMan::TAG_CREDIT));
    // Back from the credits returns to the settings, and a second Back to the stall.
    int shows = ads().shows;
    gm->OnBackKey();
    EXPECT_EQ(gm->GetCurrentMenu(), GameMan::MENU_SETTING);
    // Stepping back from the credits to the settings shows no ad; only the second Back, which
    // reaches the stall, adds one.
    EXPECT_EQ(ads().shows, shows);
    gm->OnBackKey();
    EXPECT_EQ(gm->GetCurrentMenu(), GameMan::MENU_NONE);
    EXPECT_EQ(ads().shows, shows + 1);
}

} // namespace
