// A new game played through touches only: stock the pot, meet the first guest
// through the announcement, collect a story, close what comes.
#include "MenuFixture.h"

#include "Balloon.h"
#include "FontWindow.h"

#include "engine/ControlButton.h"

using namespace engine;

namespace {

using PlayThroughTest = MenuFixture;

TEST_F(PlayThroughTest, StockThePotMeetAGuestCollectAStory) {
    openStall(2000);
    EXPECT_EQ(record().potTime, 0.0f);
    gm()->SetMenu(GameMan::MENU_SIIRE);
    settle();
    tapNode(gm()->GetBuyButton());
    ASSERT_EQ(gm()->GetCurrentMenu(), GameMan::MENU_NONE);
    EXPECT_GT(record().potTime, 10790.0f);
    EXPECT_EQ(record().money, 500);
    forgetSounds();

    // The first guest comes by himself and is announced.
    int frameLimit = 10 * 600;
    while (!gm()->GetPropertyWindow() && frameLimit-- > 0)
        step(0.1f);
    ASSERT_NE(gm()->GetPropertyWindow(), nullptr) << "no guest in ten minutes";
    EXPECT_EQ(timesPlayed("Vo_Welcom1.ogg"), 1);
    EXPECT_EQ(gm()->GetUIState(), GameMan::UI_WINDOW);
    EXPECT_FALSE(gm()->CanExit());
    frames(100);
    EXPECT_TRUE(closeNotice());

    // Collect what the guests say and close every announcement that follows.
    int collected = 0, notices = 1;
    for (int i = 0; i < 10 * 300 && collected < 3; ++i) {
        step(0.1f);
        if (gm()->GetPropertyWindow()) {
            frames(30);
            EXPECT_TRUE(closeNotice());
            ++notices;
        }
        if (gm()->GetUIState() == GameMan::UI_WINDOW && gm()->GetCheckoutWindow()) tapAt(Vec2(0, 0));
        for (Balloon* b : floatingBalloons()) {
            tapAt(b->GetPos());
            ++collected;
        }
    }
    EXPECT_GE(collected, 3);
    EXPECT_GE(notices, 2) << "a first story is announced";
    EXPECT_GE(timesPlayed("SE_RailCrossing.ogg"), 1);
}

} // namespace
