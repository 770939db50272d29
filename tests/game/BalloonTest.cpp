/*
 * Checks the text balloons of the stall: how one is created over a seat, drifts, spoils and is
 * collected, and how the manager pushes apart, saves, restores and counts them. Balloons come from
 * the manager through one helper, and a test keeps raw pointers that stop being usable once the
 * balloon is deleted or the stall restarts. Some tests call a balloon's own Update and so leave
 * out the manager's pushing; others go through the manager or the fixture's touches and timed
 * play. Persistence tests depend on the player record, which the manager's Update fills and a
 * restart reads.
 */
#include "StallFixture.h"

#include "Balloon.h"
#include "BalloonData.h"
#include "BalloonMan.h"
#include "Guest.h"
#include "GuestMan.h"

#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

using namespace engine;

namespace {

class BalloonTest : public StallFixture {
protected:
    void SetUp() override {
        StallFixture::SetUp();
        startStall();
        // Comes after startStall because it changes the running game. The timer is put a billion
        // below zero so that guests turning up by themselves do not disturb a test.
        game()->GetGuestMan()->SetAppearTimer(-1e9f);
    }
    // An id without data would hand AddText a null pointer, so tests pass ids from the list. Age
    // is in seconds and may be negative; seats run from 0 to 2.
    Balloon* add(int id, float age = 0, int seat = 0) {
        return game()->GetBalloonMan()->AddText(seat, BalloonMan::GetBalloonData(id), age);
    }
    // One balloon update with no nudge: ages that do not cross a 0.9 s boundary.
    void calm(Balloon* b) { b->SetAge(0.1f); }
};

// Unknown ids and an array index past the end must both give null instead of reading beyond the
// list. Id 1099 is used the same way by the damaged-slot test below.
TEST_F(BalloonTest, LookupsByIdStopAtTheListEnd) {
    ASSERT_NE(BalloonMan::GetBalloonData(1001), nullptr);
    EXPECT_EQ(BalloonMan::GetBalloonData(1001), BalloonMan::GetBalloonDataArray(0));
    EXPECT_EQ(BalloonMan::GetBalloonData(1030), nullptr);
    EXPECT_EQ(BalloonMan::GetBalloonData(0), nullptr);
    EXPECT_EQ(BalloonMan::GetBalloonDataArray(12), nullptr);
    const BalloonData* d = BalloonMan::GetBalloonData(4019);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetGuest(), 3);
    // Here the thousands digit 4 goes with guest 3, as guests count from zero, and the index
    // equals the last digits, 19.
    EXPECT_EQ(d->GetIndex(), 19);
    // Despite its name, the static Balloon::GetIndex takes an id and returns the text to show,
    // unlike the number returned by BalloonData's method.
    EXPECT_STREQ(Balloon::GetIndex(1001), "好冷…");
}

TEST_F(BalloonTest, CreatedAboveTheSeatRisingWithItsTeaser) {
    Balloon* b = add(2001, 0, 1);
    EXPECT_EQ(b->GetPos(), Vec2(-160, 120));
    EXPECT_FLOAT_EQ(b->Velocity().y, 232);
    // The sideways speed is random, so just its range can be checked: from -100 up to but not
    // including 100.
    EXPECT_GE(b->Velocity().x, -100);
    EXPECT_LT(b->Velocity().x, 100);
    ASSERT_NE(b->GetSprite(), nullptr);
    // Three quarters opaque by its picture, drawn at full opacity (the plain blend).
    EXPECT_EQ(b->GetSprite()->getOpacity(), 255);
    Texture2D* picture = b->GetSprite()->getTexture();
    ASSERT_NE(picture, nullptr);
    // Byte offset of the middle pixel at four bytes per pixel; adding 3 reaches its alpha. Three
    // quarters of 255 is about 191, which the tolerance of 2 around 192 covers.
    int centre = (picture->getPixelsHigh() / 2 * picture->getPixelsWide() + picture->getPixelsWide() / 2) * 4;
    EXPECT_NEAR(picture->getRGBA()[size_t(centre) + 3], 192, 2);
    ASSERT_NE(b->GetLabel(), nullptr);
    EXPECT_EQ(b->GetLabel()->getString(), Balloon::GetIndex(2001));
    // The text draws above its own picture.
    EXPECT_GT(b->GetLabel()->getLocalZOrder(), b->GetSprite()->getLocalZOrder());
}

// Position moves by the old velocity first, then drag takes 10/3 off each component towards zero.
// A speed of 2 therefore still moves 2/60 before it stops at 0 instead of turning to -4/3.
// Reaching an edge also clears the speed on that axis: 255 + 600/60 = 265 is cut to 256 with x
// speed 0. The area spans -256 to 256 across and -96 to 368 up.
TEST_F(BalloonTest, DragStopsAtZeroAndTheAreaClamps) {
    struct Case {
        Vec2 pos, velocity;
        Vec2 expectedPos, expectedVelocity;
    } cases[] = {
        {{0, 0}, {2.0f, 0}, {2.0f / 60, 0}, {0, 0}},
        {{0, 0}, {-5.0f, 10.0f}, {-5.0f / 60, 10.0f / 60}, {-5.0f + 10.0f / 3, 10.0f - 10.0f / 3}},
        {{255, 0}, {600, 0}, {256, 0}, {0, 0}},
        {{0, 367}, {0, 600}, {0, 368}, {0, 0}},
        {{-255, -95}, {-600, -600}, {-256, -96}, {0, 0}},
        {{10, 10}, {0, 0}, {10, 10}, {0, 0}},
    };
    for (const Case& c : cases) {
        // Balloons of earlier cases stay in the manager, but they cannot push this one because its
        // own Update is called, not the manager's.
        Balloon* b = add(1001);
        b->setPosition(c.pos);
        b->Velocity() = c.velocity;
        calm(b);
        b->Update(1.0f / 60);
        EXPECT_NEAR(b->GetPos().x, c.expectedPos.x, 1e-4) << c.pos.x << "," << c.pos.y;
        EXPECT_NEAR(b->GetPos().y, c.expectedPos.y, 1e-4);
        EXPECT_NEAR(b->Velocity().x, c.expectedVelocity.x, 1e-4);
        EXPECT_NEAR(b->Velocity().y, c.expectedVelocity.y, 1e-4);
        // The sprite has to follow the balloon's position after clamping too, or the picture would
        // drift away from the point that touches are tested against.
        EXPECT_EQ(b->GetSprite()->getPosition(), b->GetPos());
    }
}

TEST_F(BalloonTest, AHugeStepMovesNoFurtherThanAFrameAndNudgesOnce) {
    Balloon* b = add(1001);
    b->setPosition(Vec2(0, 0));
    b->Velocity() = Vec2(60, 0);
    // Seeded after add, since creating a balloon draws its random sideways speed and would shift
    // the sequence.
    game()->SeedRandom(77);
    b->Update(3600);
    // Moved one fixed step, dragged once, then exactly one nudge: the next two
    // draws of the random source, one per component.
    game()->SeedRandom(77);
    // Two separate statements fix the order of the draws, x before y; inside one argument list C++
    // would leave that order open.
    float nudgeX = game()->Range(-232.0f, 232.0f);
    float nudgeY = game()->Range(-232.0f, 232.0f);
    EXPECT_NEAR(b->GetPos().x, 1, 1e-4);
    EXPECT_FLOAT_EQ(b->Velocity().x, 60 - 10.0f / 3 + nudgeX);
    EXPECT_FLOAT_EQ(b->Velocity().y, nudgeY);
}

TEST_F(BalloonTest, SpoilingSwapsThePictureAndDropsTheText) {
    // Half a second short of spoiling, so the one-second step crosses the limit in a single
    // update.
    Balloon* b = add(1001, Balloon::SPOIL_TIME - 0.5f);
    Texture2D* fresh = b->GetSprite()->getTexture();
    b->Update(1.0f);
    EXPECT_NE(b->GetSprite()->getTexture(), fresh);
    // Comparing pointers works because two sprites made from the same image share one texture.
    EXPECT_EQ(b->GetSprite()->getTexture(), Sprite::create(Balloon::SPOILED_IMAGE)->getTexture());
    EXPECT_EQ(b->GetLabel(), nullptr);
    // A catch-up balloon that starts negative and crosses in the same frame spoils too.
    Balloon* late = add(1002, -20);
    // Ends at age SPOIL_TIME + 10, having passed both zero and the limit in one call.
    late->Update(Balloon::SPOIL_TIME + 30);
    EXPECT_EQ(late->GetLabel(), nullptr);
}

// Equal positions give no direction to push in, so the distance along x is taken as 1; otherwise
// the two would stay stacked for good. The earlier balloon goes right and the later one left, by
// about 0.034 each.
TEST_F(BalloonTest, TwoBalloonsOnOnePointArePushedApartAlongX) {
    Balloon* a = add(1001);
    Balloon* b = add(1002);
    for (Balloon* x : {a, b}) {
        x->setPosition(Vec2(0, 100));
        x->Velocity() = Vec2(0, 0);
        calm(x);
    }
    game()->GetBalloonMan()->Update(1.0f / 60);
    // dx becomes 1: a push of 1 x (4096 - 1) x 0.0005 = 2.0475 per second, for one frame.
    EXPECT_NEAR(a->GetPos().x, 2.0475f / 60, 1e-6);
    EXPECT_NEAR(b->GetPos().x, -2.0475f / 60, 1e-6);
    EXPECT_FLOAT_EQ(a->GetPos().y, 100);
}

// A touch must be strictly nearer than the circle's edge: 80² + 64² = 10496 misses, while 80² +
// 63² = 10369 hits. Of two balloons on one spot the first added is taken, and one already
// collecting no longer catches touches.
TEST_F(BalloonTest, HitCircleIsStrictAndOneTouchCollectsOne) {
    Balloon* a = add(1001);
    Balloon* b = add(1002);
    a->setPosition(Vec2(0, 0));
    b->setPosition(Vec2(0, 0));
    BalloonMan* bm = game()->GetBalloonMan();
    bm->Touched(Vec2(80, 64)); // squared distance exactly 10496
    EXPECT_EQ(a->GetState(), Balloon::BALLOON_FLOATING);
    bm->Touched(Vec2(80, 63));
    EXPECT_EQ(a->GetState(), Balloon::BALLOON_COLLECTING);
    EXPECT_EQ(b->GetState(), Balloon::BALLOON_FLOATING);
    EXPECT_TRUE(bm->IsBusy());
    // The collect animation: a second touch on the same spot takes the other one.
    bm->Touched(Vec2(0, 0));
    EXPECT_EQ(b->GetState(), Balloon::BALLOON_COLLECTING);
}

TEST_F(BalloonTest, CollectedBalloonFliesOffAndIsDeletedAfterItsAnimation) {
    Balloon* b = add(1001);
    b->setPosition(Vec2(256, 300)); // straight above the dispose point
    tapAt(Vec2(256, 300));
    ASSERT_EQ(b->GetState(), Balloon::BALLOON_COLLECTING);
    // Still in the list after 0.9 s and gone after 1.2 s, so the pointer may be used in between
    // but not after the second play.
    play(0.9f, 0.1f);
    EXPECT_EQ(game()->GetBalloonMan()->GetBalloons().size(), 1u);
    EXPECT_NEAR(b->GetSprite()->getRotation(), 0, 1e-3) << "flies straight down";
    play(0.3f, 0.1f);
    EXPECT_TRUE(game()->GetBalloonMan()->GetBalloons().empty());
    EXPECT_FALSE(game()->GetBalloonMan()->IsBusy());
}

TEST_F(BalloonTest, ASwipeCollectsEveryBalloonOnItsWay) {
    std::vector<Balloon*> row;
    for (int i = 0; i < 4; ++i) {
        Balloon* b = add(1001 + i);
        // Places them at x -200, -70, 60 and 190. The swipe has a point every 20 units at y 210,
        // so it passes within 10 units of each one both ways, while the balloon at y -90 stays 300
        // below it.
        b->setPosition(Vec2(-200.0f + 130 * i, 200));
        row.push_back(b);
    }
    Balloon* away = add(1005);
    away->setPosition(Vec2(0, -90));
    std::vector<Vec2> path;
    for (int x = -240; x <= 240; x += 20)
        path.push_back(Vec2(float(x), 210));
    swipe(path);
    for (Balloon* b : row)
        EXPECT_EQ(b->GetState(), Balloon::BALLOON_COLLECTING);
    EXPECT_EQ(away->GetState(), Balloon::BALLOON_FLOATING);
}

// Saved order, age and seat must survive the restart, and a balloon in its collect animation must
// not come back: six are added and five return.
TEST_F(BalloonTest, FloatingBalloonsComeBackAfterARestartWithTheirAges) {
    float ages[5] = {3, 70, 600, 5000, 40000};
    for (int i = 0; i < 5; ++i)
        add(3001 + i, ages[i], i % 3);
    Balloon* collected = add(3010, 50);
    collected->setPosition(Vec2(-250, 360)); // away from the others
    game()->GetBalloonMan()->Touched(collected->GetPos());
    ASSERT_EQ(collected->GetState(), Balloon::BALLOON_COLLECTING);
    // A zero step lets no time pass, so the saved ages equal the ones given above.
    game()->GetBalloonMan()->Update(0); // writes the slots
    restartStall();
    const auto& back = game()->GetBalloonMan()->GetBalloons();
    ASSERT_EQ(back.size(), 5u);
    const Rect& area = Balloon::GetRange();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(back[i]->GetData()->id, 3001 + i);
        EXPECT_FLOAT_EQ(back[i]->GetAge(), ages[i]);
        EXPECT_EQ(back[i]->GetSeat(), i % 3);
        EXPECT_TRUE(area.containsPoint(back[i]->GetPos()));
        // Already drifted: not rising from the seat.
        EXPECT_EQ(back[i]->Velocity(), Vec2(0, 0));
        EXPECT_NE(back[i]->GetPos(), Vec2(Guest::GetPos(i % 3)->x, 120));
    }
}

// A bad slot is dropped by itself without ending the load. Slot 0 has a known id but seat 3, one
// past the last; slot 1 has an unknown id; slot 2 is sound and still loads.
TEST_F(BalloonTest, DamagedSlotsAreSkipped) {
    PlayerRecordData& r = record();
    r.balloonDataId[0] = 1001;
    r.balloonSeat[0] = 3;
    r.balloonDataId[1] = 1099; // no such snippet
    r.balloonSeat[1] = 0;
    r.balloonDataId[2] = 1002;
    r.balloonSeat[2] = 2;
    r.balloonAge[2] = 12;
    restartStall();
    const auto& back = game()->GetBalloonMan()->GetBalloons();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->GetData()->id, 1002);
}

// The limit is 30 balloons, and one that is being collected keeps its place until it is deleted.
TEST_F(BalloonTest, ThirtyBalloonsFillTheStall) {
    BalloonMan* bm = game()->GetBalloonMan();
    for (int i = 0; i < 29; ++i)
        add(1001);
    EXPECT_TRUE(bm->CanAddText());
    add(1002);
    EXPECT_FALSE(bm->CanAddText());
    bm->Touched(bm->GetBalloons()[0]->GetPos());
    EXPECT_FALSE(bm->CanAddText()) << "still there during its animation";
}

} // namespace

// The manager's count per seat has to agree with a walk over its list after each kind of change.
// Spoiling does not lower it, and a seat outside 0 to 2 gives 0 rather than an out-of-range read.
TEST_F(BalloonTest, CountPerSeatFollowsAddsCollectsSpoilsAndRestarts) {
    BalloonMan* bm = game()->GetBalloonMan();
    auto walked = [&](int seat) {
        int n = 0;
        for (Balloon* b : bm->GetBalloons())
            n += b->GetSeat() == seat;
        return n;
    };
    auto expectCounts = [&](const char* when) {
        for (int seat = 0; seat < 3; ++seat)
            EXPECT_EQ(bm->GetBalloonNum(seat), walked(seat)) << when << ", seat " << seat;
        EXPECT_EQ(bm->GetBalloonNum(-1), 0);
        EXPECT_EQ(bm->GetBalloonNum(3), 0);
    };
    Balloon* collected = add(1001, 0, 0);
    add(1002, 0, 0);
    add(2001, 0, 1);
    add(3001, Balloon::SPOIL_TIME - 0.5f, 2);
    add(3002, 5, 2);
    expectCounts("added");
    EXPECT_EQ(bm->GetBalloonNum(0), 2);
    collected->setPosition(Vec2(-250, 360));
    bm->Touched(collected->GetPos());
    expectCounts("one collecting");
    EXPECT_EQ(bm->GetBalloonNum(0), 2) << "counted until it is gone";
    // Long enough for the collect animation to end and for balloon 3001, half a second short of
    // its limit, to spoil.
    play(3, 0.1f);
    expectCounts("collected one gone, a spoiled one still up");
    EXPECT_EQ(bm->GetBalloonNum(0), 1);
    bm->Update(0);
    restartStall();
    // The restart replaces the manager, so the old pointer must not be used. Both lambdas hold bm
    // by reference, and this assignment therefore redirects them too.
    bm = game()->GetBalloonMan();
    expectCounts("after a restart");
}
