/*
 * Runs one guest's visit to a seat and answers lookups about guests: names, pictures, positions
 * and regular levels. A visit goes from fade-in to seated, checkout, fade-out and gone; Update()
 * moves it along, except that checkout lasts until Exit() is called. Timers, talk counts and the
 * bill live in the player record, and the guest works on them through pointers, so a visit can be
 * picked up again from saved values. While seated he emits balloons chosen from his text table,
 * and CollectBalloon() turns collected ones into charge, text counts and points, which raise his
 * regular level.
 */
#include "Guest.h"

#include "BalloonData.h"
#include "BalloonMan.h"
#include "GameMan.h"
#include "GuestMan.h"
#include "Kexmanager.h"
#include "PlayerRecord.h"
#include "content/GameTexts.h"

#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

#include <algorithm>

using namespace engine;

// GetRegularLevel() counts how many of these are reached, giving 0 to 3: 49 points is level 0, 50
// is level 1, 300 is level 3. The result indexes STAY_TIME_LIMIT, so a new threshold needs a new
// limit there too.
const int Guest::REGULAR_LEVEL_POINTS[3] = {50, 150, 300};
const float Guest::STAY_TIME_LIMIT[4] = {10800, 10800, 10800, 10800};
// Seats are not numbered from left to right: seat 0 is the middle one, 1 the left, 2 the right,
// 184 apart.
const Vec2 Guest::SEAT_POS[3] = {Vec2(24, -184), Vec2(-160, -184), Vec2(208, -184)};
Texture2D* Guest::_texture[4] = {};

#define GUEST_FILES(n)                                                                                       \
    "chara/ch1_" n "_01.png", "chara/ch1_" n "_02.png", "chara/ch1_" n "_03.png", "chara/ch1_" n "_04.png"
// Four pictures per guest, one for each feel, stored at g * 4 + feel. Guest 2 with feel 1 is entry
// 9, "chara/ch1_03_02.png".
const char* const Guest::GUEST_FILE_NAMES[48] = {
    GUEST_FILES("01"), GUEST_FILES("02"), GUEST_FILES("03"), GUEST_FILES("04"),
    GUEST_FILES("05"), GUEST_FILES("06"), GUEST_FILES("07"), GUEST_FILES("08"),
    GUEST_FILES("09"), GUEST_FILES("10"), GUEST_FILES("11"), GUEST_FILES("12"),
};
#undef GUEST_FILES

static PlayerRecordData& Rec() {
    return GameMan::GetInstance()->GetPlayerRecord()->data;
}

// ---- static lookups ---------------------------------------------------------

static const char* const SHEET_FILES[4] = {"chara/ch2_01.png", "chara/ch2_02.png", "chara/ch2_03.png",
                                           "chara/ch4.png"};

void Guest::Init() {
    for (int i = 0; i < 4; ++i) {
        Texture2D* t = TextureCache::getInstance()->addImageUndecoded(SHEET_FILES[i]);
        // The new texture is retained before the old one is released. On a repeated Init() both
        // may be the same cached object, which could otherwise be freed in between. A sheet that
        // fails to load leaves a null slot, which the sprite functions check.
        if (t) t->retain();
        if (_texture[i]) _texture[i]->release();
        _texture[i] = t;
    }
}

static const char* profile(int g, int column) {
    if (g < 0 || g >= Guest::GUEST_COUNT) return nullptr;
    return GUEST_PROFILES[g][column];
}

const char* Guest::GetName(int g) {
    return profile(g, PROFILE_NAME);
}
const char* Guest::GetIntro(int g) {
    return profile(g, PROFILE_INTRO);
}
const char* Guest::GetAppear(int g) {
    return profile(g, PROFILE_APPEAR);
}
const char* Guest::GetCheck(int g) {
    return profile(g, PROFILE_CHECK);
}

const char* Guest::GetGuestFileName(int g, int feel) {
    if (g < 0 || g >= GUEST_COUNT) return nullptr;
    feel = std::clamp(feel, 0, MAX_FEEL_LEVEL);
    return GUEST_FILE_NAMES[g * 4 + feel];
}

Sprite* Guest::CreateMainSprite(int g, int feel) {
    const char* file = GetGuestFileName(g, feel);
    if (!file || !*file) return nullptr;
    Sprite* s = Sprite::create(file);
    // The anchor is the middle of the bottom edge, so a seat position marks where the picture
    // stands, whatever its height.
    if (s) s->setAnchorPoint(Vec2(0.5f, 0));
    return s;
}

Rect Guest::GetIndexRect(int g, int level) {
    // Each sheet has one row per guest, four guests to a sheet, and one column per level. Guest 5
    // at level 2 is on sheet 1 at x = 16 + 576 = 592, y = 16 + 304 = 320.
    return Rect(float(16 + 288 * level), float(16 + 304 * (g % 4)), 272, 240);
}

Sprite* Guest::CreateProfileSprite(int g, int level) {
    if (g < 0 || g >= GUEST_COUNT) return nullptr;
    Texture2D* sheet = _texture[g / 4];
    if (!sheet) return nullptr;
    return Sprite::createWithTexture(sheet, GetIndexRect(g, std::clamp(level, 0, 3)));
}

Sprite* Guest::CreateIndexSprite(int g, int level) {
    Sprite* s = CreateProfileSprite(g, level);
    if (s) s->setScale(0.853f);
    return s;
}

Sprite* Guest::CreateIconSprite(int g) {
    if (g < 0 || g >= GUEST_COUNT || !_texture[3]) return nullptr;
    // Icons share one sheet in rows of six, so guest 7 is at x = 80, y = 80.
    return Sprite::createWithTexture(_texture[3], Rect(float(80 * (g % 6)), float(80 * (g / 6)), 80, 80));
}

const Vec2* Guest::GetPos(int seat) {
    if (seat < 0 || seat >= SEAT_COUNT) return nullptr;
    return &SEAT_POS[seat];
}

int Guest::GetRegularLevel(int points) {
    int level = 0;
    for (int t : REGULAR_LEVEL_POINTS)
        if (points >= t) ++level;
    return level;
}

// ---- one visit ----------------------------------------------------------------

Guest::Guest(int g, int seat) : _guestIndex(g), _seat(seat) {
    PlayerRecordData& r = Rec();
    // These point straight into the record's arrays for this seat, so every change is at once part
    // of the saved state. Nothing is reset here; InitSeat() does that for a new visit. The seat is
    // not checked, so it must be a valid one.
    _phaseTime = &r.seatPhaseTime[seat];
    _balloonTimer = &r.seatTalkTimer[seat];
    _ordersLeft = &r.seatTalksLeft[seat];
    _talkCount = &r.seatTalkCount[seat];
    _charge = &r.seatBill[seat];
    _balloonData = BalloonMan::GetBalloonDataArray(g);
    _feelLevel = GetFeelLevel(*_talkCount);
}

Guest::~Guest() = default;

void Guest::InitSeat() {
    *_talkCount = 0;
    *_phaseTime = 0;
    *_balloonTimer = 0;
    *_charge = 0;
    _feelLevel = 0;
    // Regulars stay for more talk: level 2 with a draw of 4 gives 24. Level 0 with a draw of 0
    // would give none, so that case is raised to 1.
    int orders = 10 * GetRegularLevel(Rec().guestPoints[_guestIndex]) + GameMan::GetInstance()->Range(0, 10);
    *_ordersLeft = orders == 0 ? 1 : orders;
    InitSprite();
}

void Guest::InitSprite() {
    if (_sprite) {
        _sprite->removeFromParent();
        _sprite = nullptr;
    }
    Node* layer = GameMan::GetInstance()->GetGameLayer();
    _sprite = layer ? CreateMainSprite(_guestIndex, ShownFeel()) : nullptr;
    if (_sprite) {
        _sprite->setPosition(SEAT_POS[_seat]);
        // The picture starts invisible; the caller or a later update has to raise the opacity.
        _sprite->setOpacity(0);
        layer->addChild(_sprite, 200);
    }
}

void Guest::SetOpacity(float fraction) {
    // Clamped before the conversion: a damaged save may hold any phase time.
    if (_sprite) _sprite->setOpacity(uint8_t(int(std::clamp(fraction, 0.0f, 1.0f) * 255)));
}

void Guest::SetStatus(int status) {
    _status = status;
    // Rebuilding resets the opacity to 0, so each case that keeps the picture sets it again. In
    // both fades the phase time is the fraction done: 0.25 gives a quarter opacity fading in and
    // three quarters fading out.
    InitSprite();
    switch (status) {
    case GUEST_FADE_IN:
        SetOpacity(*_phaseTime);
        break;
    case GUEST_SEATED:
        SetOpacity(1);
        break;
    case GUEST_CHECKOUT:
        // Put back to seated so that a later update can enter checkout again and call
        // StartGuestExit() for the restored guest.
        _status = GUEST_SEATED;
        SetOpacity(1);
        break;
    case GUEST_FADE_OUT:
        SetOpacity(1 - *_phaseTime);
        break;
    default:
        // Gone, or a status no visit has: the guest leaves no picture.
        _status = GUEST_GONE;
        if (_sprite) {
            _sprite->removeFromParent();
            _sprite = nullptr;
        }
        break;
    }
}

void Guest::Exit() {
    // Only a guest at checkout can leave. The phase time restarts because the fade-out measures
    // its progress with it.
    if (_status != GUEST_CHECKOUT) return;
    _status = GUEST_FADE_OUT;
    *_phaseTime = 0;
}

bool Guest::IsExit() const {
    return IsExit(Rec());
}

bool Guest::IsTimeUp() const {
    return IsTimeUp(Rec());
}

bool Guest::IsTimeUp(const PlayerRecordData& r) const {
    int level = GetRegularLevel(r.guestPoints[_guestIndex]);
    return *_phaseTime > STAY_TIME_LIMIT[level];
}

// Tells whether a step would only add up time for this guest. The conditions mirror UpdateAll(),
// so a change to its checkout or bonus rules has to be made here as well.
bool Guest::IsWaiting(const GuestStepContext& step) const {
    if (_status == GUEST_CHECKOUT) return true;
    if (_status != GUEST_SEATED || !step.balloons || !IsExit(*step.record) ||
        (step.balloons->GetBalloonNum(_seat) == 0 && step.game->CanExit()))
        return false;
    if (!step.kex->rewardBonus) return true;
    // A bonus owed waits too while he has nothing he could say for it.
    const BalloonData* kept[64];
    return !(step.record->potTime > 0 && step.balloons->CanAddText() && NewBalloonCandidates(kept) > 0);
}

GuestStepContext GuestStepContext::Current() {
    GameMan* gm = GameMan::GetInstance();
    return {gm, &gm->GetPlayerRecord()->data, gm->GetBalloonMan(), Kexmanager::getInstance()};
}

void Guest::Update(float dt, const GuestStepContext& step) {
    // Most steps of a long absence: the guest has had his say and waits, still
    // seated, for his balloons to go. The same sums as the full update below.
    PlayerRecordData& r = *step.record;
    // With no bonus owed and the guest ready to leave, the balloon loop would not run, and a
    // balloon still on his seat rules out checkout. Only the two timers are left to advance.
    if (_status == GUEST_SEATED && !step.kex->rewardBonus && IsExit(r) && step.balloons &&
        step.balloons->GetBalloonNum(_seat) != 0) {
        *_balloonTimer += dt;
        *_phaseTime += dt;
        r.seatStatus[_seat] = _status;
        return;
    }
    UpdateAll(dt, step);
}

// Out of line, so the waiting step above stays a small function.
__attribute__((noinline)) void Guest::UpdateAll(float dt, const GuestStepContext& step) {
    GameMan* gm = step.game;
    PlayerRecordData& r = *step.record;
    float t0 = *_phaseTime;
    float t = t0 + dt;

    if (_status == GUEST_FADE_IN) {
        if (t < 1) {
            SetOpacity(t);
            *_phaseTime = t;
            r.seatStatus[_seat] = _status;
            return;
        }
        _status = GUEST_SEATED;
        // A change of feel also passes through fade-in, but with a talk count above 0, so the
        // arrival is announced only once per visit. A long step skips the ordinary appearance, but
        // a guest with negative points is always reported.
        if (*_talkCount == 0) {
            if (r.guestPoints[_guestIndex] < 0)
                gm->NewGuestArrival(_guestIndex);
            else if (dt < 1)
                gm->StartGuestAppear(_guestIndex, _seat);
        }
        // The fade takes one unit and the rest of the step counts as seated time: 0.4 plus a dt of
        // 0.8 leaves 0.2.
        t -= 1;
        SetOpacity(1);
    }

    if (_status == GUEST_SEATED) {
        *_balloonTimer += dt;
        Kexmanager* kex = step.kex;
        BalloonMan* bm = step.balloons;
        bool exiting = IsExit(r);
        // Until a balloon is added nothing the choice reads changes, so once there
        // is nothing to say there is nothing for the rest of this update.
        bool nothingToSay = false;
        // One pass per interval, so a long step catches up on all its balloons. With an interval
        // of 10 and 25 on the timer, two passes run and 5 stays for later, unless he becomes ready
        // to leave first. An owed bonus adds passes even when the timer is short.
        while ((!exiting && *_balloonTimer >= GetInterval()) || kex->rewardBonus) {
            bool ordinary = !exiting && *_balloonTimer >= GetInterval();
            const BalloonData* entry = nullptr;
            // Inside the loop *_phaseTime moves on by one interval per pass, so the difference is
            // how far into this step the pass lies. With potTime 15 and an interval of 10, passes
            // at 0 and 10 may talk and one at 20 stays silent.
            if (!nothingToSay && r.potTime > *_phaseTime - t0 && bm->CanAddText()) {
                entry = GetNewBalloonData();
                nothingToSay = entry == nullptr;
            }
            // A bonus pass that cannot emit stays owed: it neither counts nor
            // spins the loop, and a later update pays it.
            if (!entry && !ordinary) break;
            if (kex->rewardBonus && entry) {
                // The count is kept in Kexmanager, so balloons from different guests pay off the
                // same bonus.
                if (++kex->bonusCount >= Kexmanager::BONUS_PASSES) {
                    kex->rewardBonus = false;
                    kex->bonusCount = 0;
                }
            }
            *_balloonTimer -= GetInterval();
            bool feelChanged = false;
            if (entry) {
                if (dt < 1) gm->PlaySE("SE_Balloon.ogg");
                bm->AddText(_seat, entry, t - (*_phaseTime + dt));
                *_talkCount += 1;
                *_ordersLeft -= 1;
                int feel = GetFeelLevel(*_talkCount);
                if (feel != _feelLevel) {
                    _feelLevel = feel;
                    InitSprite();
                    // InitSprite() left the new picture invisible and the seated state never
                    // touches opacity, so the guest must go through fade-in again. The loop stops
                    // here, and time left on the balloon timer waits for a later update.
                    _status = GUEST_FADE_IN;
                    feelChanged = true;
                }
            }
            if (feelChanged) break;
            *_phaseTime += GetInterval();
            exiting = IsExit(r);
        }
        if (_status == GUEST_SEATED && exiting && bm->GetBalloonNum(_seat) == 0 && gm->CanExit()) {
            _status = GUEST_CHECKOUT;
            // Phase time starts over at checkout; t is written back at the end of the function.
            t = 0;
            gm->StartGuestExit(_guestIndex, _seat);
        }
    }

    if (_status == GUEST_FADE_OUT) {
        if (t < 1) {
            SetOpacity(1 - t);
        } else {
            t = 0;
            _status = GUEST_GONE;
        }
    }

    if (_status == GUEST_GONE && _sprite) {
        _sprite->removeFromParent();
        _sprite = nullptr;
    }

    *_phaseTime = t;
    r.seatStatus[_seat] = _status;
}

const BalloonData* Guest::GetNewBalloonData() const {
    const BalloonData* kept[64];
    int count = NewBalloonCandidates(kept);
    if (count == 0) return nullptr;
    // Range() has to leave out its upper bound, since kept[count] is not filled.
    return kept[GameMan::GetInstance()->Range(0, count)];
}

int Guest::NewBalloonCandidates(const BalloonData* (&kept)[64]) const {
    PlayerRecordData& r = Rec();
    GuestMan* gman = GameMan::GetInstance()->GetGuestMan();
    const BalloonData* onScreen = GameMan::GetInstance()->GetBalloonMan()->GetNewBalloonData(_guestIndex);
    int feel = ShownFeel();
    int count = 0;
    // The table ends at an entry with id 0, and a null table simply yields no candidates.
    for (const BalloonData* d = _balloonData; d && d->id != 0; ++d) {
        if (!d->feel[feel]) continue;
        if (d->prerequisite != 0) {
            // The thousands hold the guest number plus one and the rest the text index: 3012 means
            // text 12 of guest 2. A value below 1000 refers to this guest's own texts. The text
            // must have been collected at least once.
            int pg = d->prerequisite / 1000 - 1;
            int pi = d->prerequisite % 1000;
            if (pg < 0) pg = _guestIndex;
            if (r.textCount[pg][pi] <= 0) continue;
        }
        if (d->requiredGuest != 0 && !gman->IsGuestExist(d->requiredGuest - 1)) continue;
        if (d->endingMask != 0) {
            bool open = true;
            // Every ending named in the mask must be open: a mask of 5 needs endings 0 and 2.
            for (int j = 0; j < 12; ++j)
                if ((d->endingMask & (1 << j)) && !r.endingOpen[j]) open = false;
            if (!open) continue;
        }
        // While BalloonMan reports an entry for this guest, other texts not collected yet are held
        // back. That entry itself and texts already collected may still be chosen.
        if (onScreen && onScreen != d && r.textCount[d->GetGuest()][d->GetIndex()] <= 0) continue;
        // Matches past the 64th are ignored, so the count never exceeds the array.
        if (count < 64) kept[count++] = d;
    }
    return count;
}

void Guest::CollectBalloon(const BalloonData* data, bool fresh) {
    // A balloon that is not fresh adds a flat 10 to the bill and leaves texts, points and endings
    // alone.
    if (!fresh) {
        *_charge += 10;
        return;
    }
    GameMan* gm = GameMan::GetInstance();
    PlayerRecordData& r = gm->GetPlayerRecord()->data;
    *_charge += (data->rank + 1) * gm->GetChargeUnit();
    // The text's own guest gets the count and points, while the charge goes to the seat of this
    // visit.
    int g = data->GetGuest();
    int i = data->GetIndex();
    if (r.textCount[g][i] == 0) {
        r.textCount[g][i] = 1;
        gm->NewTextArrival(data->id);
        // Only a first collection can complete the set, so the check is made just here. endingOpen
        // is then set, which keeps the ending from being requested twice.
        if (!r.endingOpen[g]) {
            bool all = true;
            for (const BalloonData* d = BalloonMan::GetBalloonDataArray(g); d && d->id != 0; ++d)
                if (r.textCount[g][d->GetIndex()] <= 0) all = false;
            if (all) {
                gm->RequestEnding(g);
                r.endingOpen[g] = 1;
            }
        }
    } else if (r.textCount[g][i] < 9999) {
        r.textCount[g][i] += 1;
    }
    int before = GetRegularLevel(r.guestPoints[g]);
    // Points grow by the same rank + 1 that scales the charge. A text of rank 2 takes a guest from
    // 48 to 51 points, past the first threshold, and so reports a rise.
    r.guestPoints[g] += data->rank + 1;
    if (GetRegularLevel(r.guestPoints[g]) > before) gm->GuestRegularUp(g);
}
