/*
 * Runs the stall under simulated time and taps, and compares what the player sees, such as pot
 * pieces, gauge, counter, guests and balloons, with the player record. Tests that need a stall in
 * a given state write it to the record and restart, so that the game restores it; a GameMan
 * pointer from before a restart must then be fetched again. The long runs end in
 * expectSoundRecord, which checks that the record and the live objects still agree. One test draws
 * with the software renderer, and the last one reduces an hour of play to a hash.
 */
#include "StallFixture.h"

#include "Balloon.h"
#include "BalloonData.h"
#include "BalloonMan.h"
#include "FontWindow.h"
#include "Guest.h"
#include "GuestMan.h"
#include "Number.h"

#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Platform.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

#include <cmath>

using namespace engine;

namespace {

using StallTest = StallFixture;

TEST_F(StallTest, ANewGameOpensOnAnEmptyStall) {
    GameMan* gm = startStall();
    step();
    for (int i = 0; i < 8; ++i) {
        ASSERT_NE(gm->GetPotSprite(i), nullptr);
        EXPECT_FALSE(gm->GetPotSprite(i)->isVisible());
    }
    ASSERT_NE(gm->GetPotGauge(), nullptr);
    EXPECT_EQ(gm->GetPotGauge()->getTextureRect().size.width, 0);
    ASSERT_NE(gm->GetMoneyNumber(), nullptr);
    // Zero still takes one digit; the counter is not left blank.
    EXPECT_EQ(gm->GetMoneyNumber()->GetDigits().size(), 1u);
    EXPECT_EQ(gm->GetMoneyNumber()->GetNumber(), 0);
    EXPECT_EQ(seatedGuests(), 0);
    EXPECT_TRUE(gm->GetBalloonMan()->GetBalloons().empty());
    bool music = false;
    for (auto& r : SimpleAudioEngine::getInstance()->getRecords())
        if (r.kind == AudioRecord::MUSIC && r.op == AudioRecord::PLAY && r.file == "BGM_Game.ogg")
            music = true;
    EXPECT_TRUE(music);
}

TEST_F(StallTest, PotPiecesFollowTheTimeLeft) {
    GameMan* gm = startStall();
    PlayerRecordData& r = record();
    // With ingredient 1 alone in the pot, each piece has to show one of its two pictures, so
    // counting the second one is enough.
    for (int i = 0; i < 18; ++i)
        r.foodInPot[i] = 0;
    r.foodInPot[1] = 1;
    // A full pot of 10800 is 16 steps of 675. During the first eight steps one piece after another
    // changes to its second picture: at 12 steps left, 16 - 12 = 4 have changed. After that the
    // pieces go: 6 steps left show 7, and 1 step left shows 2. At zero the pot is bare.
    struct Case {
        float potTime;
        int shown;
        int secondPictures; // pieces on the ingredient's second picture
    } cases[] = {{10800, 8, 0}, {675 * 12, 8, 4}, {675 * 8, 8, 8}, {675 * 6, 7, 7}, {675, 2, 2}, {0, 0, 0}};
    // Pieces are matched by texture pointer, which needs the same file to give the same texture
    // object.
    Texture2D* second = Sprite::create("oden/od1_02_02.png")->getTexture();
    for (const Case& c : cases) {
        r.potTime = c.potTime;
        gm->UpdatePotSprite();
        int shown = 0, seconds = 0;
        for (int i = 0; i < 8; ++i) {
            Sprite* piece = gm->GetPotSprite(i);
            if (!piece->isVisible()) continue;
            ++shown;
            if (piece->getTexture() == second) ++seconds;
        }
        EXPECT_EQ(shown, c.shown) << c.potTime;
        EXPECT_EQ(seconds, c.secondPictures) << c.potTime;
    }
    // A pot with time but nothing in it (a damaged save) shows nothing rather than failing.
    r.foodInPot[1] = 0;
    r.potTime = 5000;
    gm->UpdatePotSprite();
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(gm->GetPotSprite(i)->isVisible());
}

TEST_F(StallTest, ASavedStallComesBackWithItsGuestsAndBalloons) {
    startStall();
    fillPot();
    PlayerRecordData& r = record();
    int guests[2][2] = {{1, 2}, {2, 6}}; // seat, guest
    for (auto& sg : guests) {
        Visit v;
        v.seat = sg[0];
        v.guest = sg[1];
        v.talksLeft = 8;
        v.phaseTime = 500;
        v.points = 20;
        recordVisit(v);
    }
    // The first two balloons belong to seat 1 and the other three to seat 2, matching the two
    // visits above.
    int ids[5] = {3001, 3002, 7001, 7002, 7003};
    for (int i = 0; i < 5; ++i) {
        r.balloonDataId[i] = ids[i];
        r.balloonSeat[i] = i < 2 ? 1 : 2;
        // Ages differ, 100 to 500, so a balloon restored into the wrong place would show up below.
        r.balloonAge[i] = 100.0f * float(i + 1);
    }
    restartStall();
    // Taken after the restart, as the managers belong to the new game.
    GuestMan* gm = game()->GetGuestMan();
    for (auto& sg : guests) {
        Guest* g = gm->GetGuest(sg[0]);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->GetGuestIndex(), sg[1]);
        EXPECT_EQ(g->GetStatus(), Guest::GUEST_SEATED);
        ASSERT_NE(g->GetSprite(), nullptr);
        // A restored guest is at its seat and opaque at once, with no second fade-in.
        EXPECT_EQ(g->GetSprite()->getPosition(), *Guest::GetPos(sg[0]));
        EXPECT_EQ(g->GetSprite()->getOpacity(), 255);
    }
    EXPECT_EQ(gm->GetGuest(0), nullptr);
    const auto& balloons = game()->GetBalloonMan()->GetBalloons();
    ASSERT_EQ(balloons.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        // Balloons come back in the order of their record slots, with their ages as saved.
        EXPECT_EQ(balloons[i]->GetData()->id, ids[i]);
        EXPECT_FLOAT_EQ(balloons[i]->GetAge(), 100.0f * float(i + 1));
    }
}

// The record's invariants after any amount of play.
void expectSoundRecord(GameMan* gm) {
    const PlayerRecordData& r = gm->GetPlayerRecord()->data;
    EXPECT_GE(r.money, 0);
    EXPECT_LE(r.money, GameMan::MONEY_MAX);
    EXPECT_GE(r.potTime, 0);
    EXPECT_GE(r.foodCount, 6);
    EXPECT_LE(r.foodCount, 18);
    for (int g = 0; g < 12; ++g)
        for (int i = 0; i < 30; ++i) {
            EXPECT_GE(r.textCount[g][i], 0);
            EXPECT_LE(r.textCount[g][i], 9999);
        }
    const Rect& area = Balloon::GetRange();
    for (Balloon* b : gm->GetBalloonMan()->GetBalloons()) {
        // The range binds floating balloons; one in another state may be outside it.
        EXPECT_TRUE(area.containsPoint(b->GetPos()) || b->GetState() != Balloon::BALLOON_FLOATING);
        EXPECT_GE(b->GetSeat(), 0);
        EXPECT_LE(b->GetSeat(), 2);
    }
    for (int i = 0; i < 30; ++i) {
        // An id of 0 marks a free slot, whose seat and age mean nothing.
        if (r.balloonDataId[i] == 0) continue;
        EXPECT_NE(BalloonMan::GetBalloonData(r.balloonDataId[i]), nullptr);
        EXPECT_GE(r.balloonSeat[i], 0);
        EXPECT_LE(r.balloonSeat[i], 2);
    }
    for (int s = 0; s < 3; ++s) {
        Guest* g = gm->GetGuestMan()->GetGuest(s);
        // A seat of -1 is free. The ASSERT inside leaves this helper and not the calling test, so
        // the caller goes on after a failure here.
        if (r.seatGuest[s] != -1) {
            // A recorded seat always has its guest.
            ASSERT_NE(g, nullptr) << "seat " << s;
            EXPECT_EQ(g->GetGuestIndex(), r.seatGuest[s]);
            EXPECT_EQ(r.seatStatus[s], g->GetStatus());
        } else if (g) {
            // Only a guest who has paid may still hold a seat the record calls free.
            EXPECT_TRUE(g->GetStatus() == Guest::GUEST_FADE_OUT || g->GetStatus() == Guest::GUEST_GONE);
        }
    }
}

TEST_F(StallTest, ThreeHoursOfATappingPlayerThenTwoDaysAway) {
    GameMan* gm = startStall();
    fillPot();
    // Three hours at ten frames a second.
    int checkouts = playTapping(3 * 3600);
    const PlayerRecordData& r = record();
    // The lower bounds here are loose on purpose of the check: they show that guests came, talked
    // and paid, without fixing how often.
    EXPECT_GT(checkouts, 5);
    EXPECT_GT(r.money, 0);
    int collected = 0, visited = 0;
    for (int g = 0; g < 12; ++g) {
        // Negative points mark a guest who has never come; 0 already counts as a visit.
        if (r.guestPoints[g] >= 0) ++visited;
        // Counts different texts collected, not how many times each was.
        for (int i = 0; i < 30; ++i)
            collected += r.textCount[g][i] > 0;
    }
    EXPECT_GE(visited, 3);
    EXPECT_GE(collected, 10);
    expectSoundRecord(gm);

    awayFor(2 * 86400.0);
    // The whole absence arrives as one frame of 172800 seconds, so everything that happens in it
    // has to be worked out in a single update.
    EXPECT_NEAR(gm->GetLastFrameTime(), 2 * 86400.0f, 1.0f);
    expectSoundRecord(gm);
    // The absence is far longer than a full pot lasts, and the time left stops at exactly 0
    // instead of going negative.
    EXPECT_EQ(r.potTime, 0);
    // Nothing was said while the pot stood empty; whatever still floats has spoiled.
    for (Balloon* b : floatingBalloons())
        EXPECT_GE(b->GetAge(), Balloon::SPOIL_TIME);
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(gm->GetPotSprite(i)->isVisible());

    // And the same stall after a restart.
    restartStall();
    expectSoundRecord(game());
}

TEST_F(StallTest, TheBackKeyOnACheckoutTakesTheBill) {
    GameMan* gm = startStall();
    EXPECT_FALSE(gm->OnBackKey()) << "nothing to go back from on the idle stall";
    Visit v;
    v.seat = 1;
    v.guest = 4;
    // A visit with no talks left and a bill to pay goes to its checkout soon after being restored.
    v.talksLeft = 0;
    v.bill = 480;
    restoreVisit(v);
    // Restoring the visit restarts the stall, so the old pointer must not be used any more.
    gm = game();
    play(0.1f);
    ASSERT_EQ(gm->GetUIState(), GameMan::UI_WINDOW);
    int before = record().money;
    EXPECT_TRUE(gm->OnBackKey());
    // The record gets the money as soon as the bill is taken. The counter follows when the coin
    // lands, which is why it is checked after another second of play.
    EXPECT_EQ(record().money, before + 480);
    EXPECT_EQ(gm->GetUIState(), GameMan::UI_FREE);
    EXPECT_EQ(record().seatGuest[1], -1);
    ASSERT_EQ(gm->GetCoins().size(), 1u);
    play(1.0f);
    EXPECT_EQ(gm->GetMoneyNumber()->GetNumber(), before + 480);
}

TEST_F(StallTest, TheBillShowsItsAmountAndTheCoinFliesToTheCounter) {
    startStall();
    Visit v;
    v.seat = 2;
    v.guest = 4;
    v.talksLeft = 0;
    v.bill = 1250;
    // The comma makes restoreVisit run first, so game() gives the restarted stall.
    GameMan* gm = (restoreVisit(v), game());
    play(0.1f);
    ASSERT_NE(gm->GetBillWindow(), nullptr);
    Label* bill = nullptr;
    // The amount has no accessor used here, so the label is found by type among the window's
    // direct children.
    for (Node* c : gm->GetBillWindow()->GetRoot()->getChildren())
        if (auto* l = dynamic_cast<Label*>(c)) bill = l;
    ASSERT_NE(bill, nullptr);
    EXPECT_EQ(bill->getString(), "谢谢惠顾一共是\n1250元");

    int before = record().money;
    SimpleAudioEngine::getInstance()->clearRecords();
    // Counts coin sounds since the records were cleared just above, so it tells whether the coin
    // has landed.
    auto landings = [] {
        int n = 0;
        for (auto& rec : SimpleAudioEngine::getInstance()->getRecords())
            if (rec.kind == AudioRecord::EFFECT && rec.op == AudioRecord::PLAY &&
                rec.file == "SE_CoinCount.ogg")
                ++n;
        return n;
    };
    tapAt(Vec2(0, 0));
    ASSERT_EQ(gm->GetCoins().size(), 1u);
    Node* coin = gm->GetCoins().front()->node;
    ASSERT_NE(coin, nullptr);
    // The game lets go of the node on landing. This extra reference keeps it alive so its last
    // position and its parent can still be read; the release at the end pairs with it.
    coin->retain();
    EXPECT_EQ(coin->getPosition(), *Guest::GetPos(2));
    play(0.4f, 0.05f);
    EXPECT_EQ(gm->GetCoins().size(), 1u) << "still flying";
    EXPECT_EQ(landings(), 0);
    // The record already holds the new sum, but the counter waits for the coin.
    EXPECT_EQ(gm->GetMoneyNumber()->GetNumber(), before);
    // Small steps stop soon after the landing, and 20 of 0.05 seconds bound the wait to one more
    // second.
    for (int i = 0; i < 20 && !gm->GetCoins().empty(); ++i)
        play(0.05f, 0.05f);
    EXPECT_TRUE(gm->GetCoins().empty());
    EXPECT_EQ(coin->getPosition(), Vec2(-300, 400));
    EXPECT_EQ(coin->getParent(), nullptr);
    EXPECT_EQ(landings(), 1);
    EXPECT_EQ(gm->GetMoneyNumber()->GetNumber(), before + 1250);
    coin->release();
}

TEST_F(StallTest, TheGaugeShowsThePotTimeLeft) {
    GameMan* gm = startStall();
    // The full width comes from the texture and not from the shown rectangle, which is 0 wide
    // while the pot is empty.
    float full = float(gm->GetPotGauge()->getTexture()->getPixelsWide());
    struct Case {
        float potTime, width;
    } cases[] = {{10800, full}, {5400, full / 2}, {0, 0}};
    for (const Case& c : cases) {
        record().potTime = c.potTime;
        // An update of zero seconds redraws the gauge without using up any pot time.
        gm->Update(0);
        EXPECT_FLOAT_EQ(gm->GetPotGauge()->getTextureRect().size.width, c.width) << c.potTime;
    }
}

TEST_F(StallTest, AnAbsenceWithAFullPotIsCaughtUpInOneFrame) {
    GameMan* gm = startStall();
    fillPot();
    play(1);
    awayFor(7200);
    EXPECT_NEAR(gm->GetLastFrameTime(), 7200, 0.1);
    // One second of play and 7200 away leave 10800 - 7201 = 3599.
    EXPECT_NEAR(record().potTime, 10800 - 7201, 1);
    // Guests filled the three seats and said all they had to say; nobody
    // collected, so their balloons keep them seated.
    EXPECT_EQ(seatedGuests(), 3);
    int said = 0;
    for (int s = 0; s < 3; ++s) {
        EXPECT_LE(record().seatTalksLeft[s], 0) << "seat " << s;
        EXPECT_EQ(gm->GetGuestMan()->GetGuest(s)->GetStatus(), Guest::GUEST_SEATED);
        // Adds up the talks of all three guests, to be matched with one floating balloon per talk,
        // as none was collected.
        said += record().seatTalkCount[s];
    }
    std::vector<Balloon*> balloons = floatingBalloons();
    EXPECT_EQ(int(balloons.size()), said);
    // Said while away, and aged by the absence since.
    for (Balloon* b : balloons) {
        EXPECT_GT(b->GetAge(), 0);
        // No balloon can be older than the 7201 seconds since the pot was filled; one second is
        // added as margin.
        EXPECT_LT(b->GetAge(), 7202);
    }
    expectSoundRecord(gm);
}

TEST_F(StallTest, TheStallIsDrawnWhereItIsLaidOut) {
    std::unique_ptr<Renderer> renderer = createSoftwareRenderer(640, 1136);
    ASSERT_NE(renderer, nullptr);
    // The Director gets a bare pointer while the test owns the renderer, so it must be taken back
    // before the test returns.
    Director::getInstance()->setRenderer(renderer.get());
    GameMan* gm = startStall();
    fillPot();
    PlayerRecordData& r = record();
    r.money = 12345;
    Visit v;
    v.talksLeft = 9;
    v.points = 10;
    recordVisit(v);
    r.balloonDataId[0] = 1003;
    r.balloonSeat[0] = 0;
    r.balloonAge[0] = 1;
    gm = restartStall();
    // Puts the next arrival out of reach, so no new guest walks into the picture.
    gm->GetGuestMan()->SetAppearTimer(-1e9f);
    Balloon* balloon = gm->GetBalloonMan()->GetBalloons()[0];
    balloon->setPosition(Vec2(-150, 250));
    balloon->Velocity() = Vec2(0, 0);
    step(1.0f / 60);
    // Set again because the step in between may have moved the balloon, and its probe below needs
    // the exact place.
    balloon->setPosition(Vec2(-150, 250));

    // Gives the pixel's colour as 0xRRGGBB. Alpha is left out of the comparison.
    auto pixelAt = [&](const Vec2& gameLayerPoint) {
        Vec2 world = toWorld(gameLayerPoint);
        std::vector<uint8_t> px;
        // GL-style rows: y counts up from the bottom.
        renderer->readPixels(int(world.x), int(world.y), 1, 1, px);
        return (uint32_t(px[0]) << 16) | (uint32_t(px[1]) << 8) | px[2];
    };
    // A step of zero draws the scene without letting time pass, so two pictures differ by the
    // hidden node and not by movement.
    auto render = [&] { Director::getInstance()->step(0); };

    // Each point has to lie on an opaque part of its node that nothing else covers; most are
    // shifted from the node's position for that.
    struct Probe {
        const char* what;
        Node* node;
        Vec2 at;
    } probes[] = {
        {"guest on seat 0", gm->GetGuestMan()->GetGuest(0)->GetSprite(), Vec2(24, -184 + 100)},
        {"balloon", balloon->GetSprite(), Vec2(-150 - 40, 250)},
        {"front pot piece", gm->GetPotSprite(6), gm->GetPotSprite(6)->getPosition()},
        {"pot gauge", gm->GetPotGauge(), Vec2(-252 + 20, 350)},
        {"money counter", gm->GetMoneyNumber(), Vec2(-28 - 10, 390)},
    };
    render();
    Image shot;
    std::vector<uint8_t> all;
    renderer->readPixels(0, 0, 640, 1136, all);
    // Flip GL rows to a picture for a person to look at.
    std::vector<uint8_t> topDown(all.size());
    // Each row is 640 * 4 bytes, and row y goes to 1135 - y, so the bottom row 0 ends up last.
    for (int y = 0; y < 1136; ++y)
        std::copy(all.begin() + long(y) * 640 * 4, all.begin() + long(y + 1) * 640 * 4,
                  topDown.begin() + long(1135 - y) * 640 * 4);
    shot.initWithRawData(topDown.data(), 640, 1136);
    shot.saveToFile(std::string(ODEN_BINARY_DIR) + "/stall.png", false);

    // Draws with and without the node and compares one pixel. A difference shows that the node
    // itself is seen there, which a check of a fixed colour would not.
    for (const Probe& p : probes) {
        ASSERT_NE(p.node, nullptr) << p.what;
        uint32_t with = pixelAt(p.at);
        p.node->setVisible(false);
        render();
        uint32_t without = pixelAt(p.at);
        // The node is shown again before the next probe, whose first reading uses this picture.
        p.node->setVisible(true);
        render();
        EXPECT_NE(with, without) << p.what << " is not drawn at its place";
    }
    gm = nullptr;
    // The game is stopped while the renderer is still in place; it is detached after that and
    // destroyed last, at the end of the scope.
    stopGame();
    Director::getInstance()->setRenderer(nullptr);
}

// Fixed seed, fixed clock, an hour of a tapping player: the save record must come
// out the same to the byte. Any change of behaviour in the stall shows up here,
// meant or not, and the hash cannot tell which. Before taking a new value from
// the failure message, make sure the behavioural tests pass and that the change
// explains the difference: a new value blesses every fault that came with it.
// The value also depends on the standard library's uniform distributions, whose
// algorithm the language leaves to each library: another library (libc++ instead
// of libstdc++) gives another hash with the same game.
TEST_F(StallTest, AnHourOfPlayIsDeterministic) {
    startStall();
    fillPot();
    playTapping(3600);
    uint64_t hash = recordDigest();
    EXPECT_EQ(hash, 0x513adb56efe602c2ull)
        << std::hex << "record hash 0x" << hash << ", money " << std::dec << record().money;
}

} // namespace
