/*
 * Plays a visit as a loop of glances: each takes a fresh Screen, act() gives it one response, and
 * when that is WAIT the loop lets a few frames pass. act() is a priority list, so modals are dealt
 * with before restocking, and restocking before balloons. Times are counted in game frames, 60 to
 * the second. playVisit() starts the modal clock and the balloon table anew, while the random
 * stream and the money of the last failed purchase carry over between visits.
 */
#include "Player.h"

#include "Food.h"
#include "GuestMan.h"
#include "PlayerRecord.h"

#include "engine/Random.h"

#include <algorithm>
#include <cmath>

namespace sim {
namespace {

const int LOOK_FRAMES = 6; // a glance every tenth of a second
const int MENU_SIIRE = 1, MENU_HELP = 9, MENU_CREDIT = 10;
enum { MODAL_NONE, MODAL_ENDING, MODAL_CREDITS, MODAL_NOTICE, MODAL_CHECKOUT, MODAL_HELP };

// Where things are, in design units from the screen's centre.
const Point STOCK_BUTTON{-216, -366};
const Point BUY_BUTTON{16, -336};
const Point NOTICE_CLOSE{0, -380};
const Point ANYWHERE{0, 0};
const Point OFFER_ACCEPT{-140, -145}, OFFER_DECLINE{140, -145};

// A page holds six cards in two rows of three. Card 10 is in the middle column (10 % 3 - 1 = 0) of
// the lower row (10 % 6 / 3 = 1), at (0, -72); page i / 6 must already be showing.
Point stockCard(int i) {
    return {176.0f * float(i % 3 - 1), 160.0f - 232.0f * float((i % 6) / 3)};
}
Point pageDot(int page) {
    return {104.0f * float(page) - 104, -200};
}

} // namespace

// The same seed gives the same draws in the same order, so an added or moved draw() call shifts
// the values that later draws get.
Player::Player(const ModelOptions& model, uint32_t seed) : _m(model) {
    std::seed_seq seq{seed, 0x706c6179u};
    _rng.seed(seq);
}

double Player::draw(double lo, double hi) {
    return engine::uniformDouble(_rng, lo, hi);
}

// The clock restarts when the kind changes, so the first sight returns 0. Two modals of the same
// kind in a row would share one clock unless _modalKind is set back to MODAL_NONE between them.
int64_t Player::seenFor(int kind, int64_t now) {
    if (kind != _modalKind) {
        _modalKind = kind;
        _modalSince = now;
    }
    return now - _modalSince;
}

VisitActions Player::playVisit(GameDriver& game, int64_t frames) {
    VisitActions a;
    _restockedThisVisit = false;
    // The keys are pointers, so an entry left from an earlier visit could be taken for a new
    // balloon.
    _balloons.clear();
    _modalKind = MODAL_NONE;
    int64_t end = game.frameCount() + frames;
    while (game.frameCount() < end) {
        Screen s = look();
        // After ACTED the screen is read again at once, since the touch may have changed it. The
        // wait is cut to the frames left, so an idle visit ends exactly on its last frame.
        if (act(game, s, a) == Step::WAIT)
            game.frames(int(std::min<int64_t>(LOOK_FRAMES, end - game.frameCount())));
    }
    return a;
}

Player::Step Player::act(GameDriver& game, const Screen& s, VisitActions& a) {
    int64_t now = game.frameCount();
    const int64_t read = int64_t(_m.readSeconds * 60);
    const int64_t react = int64_t(_m.reactionSeconds * 60);
    if (!s.stall) return Step::WAIT;

    if (s.ending) {
        if (seenFor(MODAL_ENDING, now) < read) return Step::WAIT;
        game.back();
        ++a.endings;
        return Step::ACTED;
    }
    // The offer's layer lies over everything else and takes every touch, a
    // bill's included: answered first.
    if (s.offerLayer) {
        game.tap(_m.acceptVideo ? OFFER_ACCEPT : OFFER_DECLINE);
        if (_m.acceptVideo) ++a.videos;
        return Step::ACTED;
    }
    // Whatever does not go away by its own gesture goes with the back key.
    const int64_t patience = read + 20 * 60;
    if (s.menu && s.currentMenu == MENU_CREDIT) {
        int64_t seen = seenFor(MODAL_CREDITS, now);
        if (seen < read) return Step::WAIT;
        if (seen < patience)
            game.tap(ANYWHERE);
        else
            game.back();
        return Step::ACTED;
    }
    if (s.menu && s.currentMenu == MENU_HELP) {
        // Page on with a flick; the empty last page closes the help.
        int64_t seen = seenFor(MODAL_HELP, now);
        if (seen < read) return Step::WAIT;
        if (seen < patience) {
            game.drag({200, 0}, {-200, 0}, 0.1);
            game.frames(40);
        } else {
            game.back();
        }
        return Step::ACTED;
    }
    if (s.checkout) {
        if (seenFor(MODAL_CHECKOUT, now) < react) return Step::WAIT;
        game.tap(ANYWHERE);
        ++a.bills;
        return Step::ACTED;
    }
    if (s.notice) {
        int64_t seen = seenFor(MODAL_NOTICE, now);
        if (seen < read) return Step::WAIT;
        // The close button; the back key if the button did not take.
        if (seen < read + 60)
            game.tap(NOTICE_CLOSE);
        else
            game.back();
        game.frames(LOOK_FRAMES);
        // Counted only once the notice is really gone, which may take several tries. Clearing the
        // kind gives a following notice its full reading time.
        if (!look().notice) {
            ++a.notices;
            _modalKind = MODAL_NONE;
        }
        return Step::ACTED;
    }
    _modalKind = MODAL_NONE;
    if (s.offerButton && _m.acceptVideo) {
        game.tap(s.offerPos);
        game.frames(LOOK_FRAMES);
        return Step::ACTED;
    }
    if (s.menu) {
        // A menu left open by accident: leave it.
        game.back();
        return Step::ACTED;
    }
    if (wantsRestock(s)) {
        restock(game, a);
        return Step::ACTED;
    }

    std::vector<const BalloonSight*> due;
    if (!dueBalloons(s, now, due)) return Step::WAIT;
    if (_m.swipe && due.size() >= 3) {
        // The height band holding the most due balloons.
        size_t best = 0;
        float bandY = 0;
        // Each due balloon is tried as the centre of a band reaching 50 units up and down. With
        // heights 100, 130 and 170 the centres count 2, 3 and 2, so the stroke runs at 130. A tie
        // goes to the balloon that has waited longest, as `due` is sorted that way.
        for (const BalloonSight* c : due) {
            size_t n = 0;
            for (const BalloonSight* b : due)
                if (std::fabs(b->pos.y - c->pos.y) < 50) ++n;
            if (n > best) {
                best = n;
                bandY = c->pos.y;
            }
        }
        if (best >= 3) {
            float lo = 1e9f, hi = -1e9f;
            for (const BalloonSight* b : due)
                if (std::fabs(b->pos.y - bandY) < 50) {
                    lo = std::min(lo, b->pos.x);
                    hi = std::max(hi, b->pos.x);
                }
            lo = std::max(-310.0f, lo - 60);
            hi = std::min(310.0f, hi + 60);
            // The speed is 640 units in 0.4 s. Balloons from x -100 to 200 give a stroke from -160
            // to 260, which is 420 units in about 0.26 s; strokes under 240 units still take 0.15
            // s.
            double seconds = std::max(0.15, double(hi - lo) / 640 * 0.4);
            if (draw(0, 1) < 0.5) std::swap(lo, hi);
            game.drag({lo, bandY}, {hi, bandY}, seconds);
            ++a.swipes;
            return Step::ACTED;
        }
    }
    const BalloonSight* target = due.front();
    Point p = target->pos;
    ++a.taps;
    if (draw(0, 1) < _m.missChance) {
        // Beside it, beyond the hit circle.
        p.x += p.x > 0 ? -130 : 130;
        ++a.missed;
    }
    game.tap(p);
    return Step::ACTED;
}

// Rebuilds the table from the balloons now on screen, so vanished ones drop out. The delay is
// drawn once, at first sight: a reaction of 0.8 s is 48 frames, hence 24 to 72. A tap leaves the
// entry alone, so a missed balloon is due again at the next glance. The pointers in `due` point
// into s.balloons and last only as long as `s`.
bool Player::dueBalloons(const Screen& s, int64_t now, std::vector<const BalloonSight*>& due) {
    std::map<const void*, Seen> alive;
    const int64_t react = int64_t(_m.reactionSeconds * 60);
    for (const BalloonSight& b : s.balloons) {
        auto it = _balloons.find(b.id);
        Seen seen = it != _balloons.end() ? it->second : Seen{now, int64_t(double(react) * draw(0.5, 1.5))};
        alive[b.id] = seen;
        if (now - seen.firstFrame >= seen.delay) due.push_back(&b);
    }
    // Must come before the sort, whose comparison reads the first frames from _balloons.
    _balloons.swap(alive);
    // The longest-waiting first.
    std::stable_sort(due.begin(), due.end(), [this](const BalloonSight* x, const BalloonSight* y) {
        return _balloons[x->id].firstFrame < _balloons[y->id].firstFrame;
    });
    return !due.empty();
}

bool Player::wantsRestock(const Screen& s) const {
    // After a failed purchase nothing is tried again until the money changes, even in a later
    // visit; otherwise each glance would reopen the menu.
    if (s.money == _lastFailedMoney) return false;
    switch (_m.restock) {
    case Restock::NEVER:
        return false;
    case Restock::WHEN_EMPTY:
        return s.potTime <= 0;
    case Restock::EVERY_VISIT:
        return !_restockedThisVisit;
    }
    return false;
}

void Player::chooseSelection(bool out[18]) const {
    const PlayerRecordData* r = liveRecord();
    for (int i = 0; i < 18; ++i)
        out[i] = false;
    if (!r) return;
    int unlocked = r->foodCount;
    int cheapest = 1 << 30;
    for (int i = 0; i < unlocked; ++i)
        cheapest = std::min(cheapest, Food::GetPrice(i));
    bool any = false;
    for (int i = 0; i < unlocked; ++i) {
        switch (_m.pick) {
        case Pick::ALL:
            out[i] = true;
            break;
        case Pick::CHEAPEST:
            out[i] = Food::GetPrice(i) == cheapest;
            break;
        case Pick::UNMET:
            break;
        }
    }
    if (_m.pick == Pick::UNMET) {
        for (int g = 0; g < 12; ++g) {
            if (r->guestPoints[g] >= 0) continue;
            const int* fav = GuestMan::GetFavoriteFood(g);
            for (int k = 0; fav && k < 2; ++k)
                if (fav[k] < unlocked) out[fav[k]] = true;
        }
        for (int i = 0; i < 18; ++i)
            any = any || out[i];
        // Everyone whose favourites are on offer has come: stock everything.
        if (!any)
            for (int i = 0; i < unlocked; ++i)
                out[i] = true;
    }
    // What the money allows: the dearest go first.
    auto price = [&] {
        int p = 0;
        for (int i = 0; i < 18; ++i)
            if (out[i]) p += Food::GetPrice(i);
        return p;
    };
    // Prices 10, 20 and 30 with 35 in hand add up to 60, so the 30 is dropped and the other two
    // stay. Among equal prices the higher index goes first.
    while (price() > r->money) {
        int dearest = -1;
        for (int i = 0; i < 18; ++i)
            if (out[i] && (dearest < 0 || Food::GetPrice(i) >= Food::GetPrice(dearest))) dearest = i;
        // Dropping a free ingredient would not lower the sum, and with none left there is nothing
        // to drop, so the loop has to end here.
        if (dearest < 0 || Food::GetPrice(dearest) == 0) break;
        out[dearest] = false;
    }
    for (int i = 0; i < 18; ++i)
        any = any || out[i];
    if (!any && unlocked > 0)
        for (int i = 0; i < unlocked; ++i)
            out[i] = Food::GetPrice(i) == 0;
}

bool Player::restock(GameDriver& game, VisitActions& a) {
    _restockedThisVisit = true;
    bool want[18];
    chooseSelection(want);
    const PlayerRecordData* r = liveRecord();
    int moneyBefore = r ? r->money : 0;
    float potBefore = r ? r->potTime : 0;
    game.tap(STOCK_BUTTON);
    game.frames(LOOK_FRAMES);
    Screen s = look();
    if (s.currentMenu != MENU_SIIRE) {
        // Something else came up first (a notice, a checkout), or the menu did
        // not open; the next glance deals with it, and a stocking that keeps
        // failing shows as an idle pot in the summary.
        if (s.notice || s.checkout || s.ending)
            _restockedThisVisit = false;
        else
            _lastFailedMoney = moneyBefore;
        return false;
    }
    // The menu opens on the remembered selection; tap the cards that differ.
    int page = 0;
    for (int i = 0; r && i < r->foodCount; ++i) {
        bool shown = r->foodChosen[i] != 0;
        if (shown == want[i]) continue;
        // Cards are visited in ascending order, so each page is turned to at most once, and pages
        // without a change are skipped.
        if (i / 6 != page) {
            page = i / 6;
            game.tap(pageDot(page));
            game.frames(70);
        }
        game.tap(stockCard(i));
    }
    game.tap(BUY_BUTTON);
    game.frames(LOOK_FRAMES);
    if (look().menu) game.back();
    r = liveRecord();
    // Success is read from the pot, not from the taps: its time must have risen above the value
    // taken before the menu was opened.
    bool bought = r && r->potTime > potBefore;
    if (bought) {
        ++a.purchases;
        _lastFailedMoney = -1;
    } else {
        _lastFailedMoney = moneyBefore;
    }
    return bought;
}

} // namespace sim
