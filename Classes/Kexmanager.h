#ifndef KEXMANAGER_H
#define KEXMANAGER_H

// The reward-video module: a cooldown of 300 s while the game scene is up,
// then an offer button sliding in at the right edge; tapping it opens the
// offer layer, whose accept sends "ShowVideo" to the platform side. The
// platform answers with codes through the exported KexCallC entry (code 1 is
// the reward: twenty extra balloon passes, run by the guests' updates).
//
//   Kexmanager::getInstance()->initJni();                  // at start, sends "start"
//   Kexmanager::getInstance()->KexManagerCallJni("Quit");  // any message
//
// Created on first use, never destroyed. Every log line begins "Kex ------ ".

#include <cstdint>

namespace engine {
class Node;
}

class KexUpdateNode;
class Kexmanager;

extern Kexmanager* mKexmanager;

extern "C" {
void KexCallJava(const char* message);
void initKexmanager(Kexmanager* manager);
}

class Kexmanager {
public:
    static Kexmanager* getInstance();

    void initJni();
    void KexManagerCallJni(const char* message);
    void JavaCallBack(int code);

    void LoadDBAndSetCD();
    void setCD();
    void reStartCD();
    void LoadCDDB();
    void SavaCDDB();
    int getGameTime();
    uint32_t getNowTime();

    void CreatADVideoBTN();
    void CreatADVideoLayer();

    // Bonus passes still to run (0 when no reward is being paid out), and the
    // same restored after a restart.
    int GetBonusOwed() const;
    void SetBonusOwed(int passes);

    static constexpr int BONUS_PASSES = 20;

    bool platformFlag = false;
    bool ownQuitWindow = true;
    engine::Node* parent = nullptr;
    uint32_t cdStart = 0;
    bool offerUp = false;
    float cdLength = 300.0f;
    KexUpdateNode* updateNode = nullptr;
    bool rewardBonus = false;
    int bonusCount = 0;
    bool tapTapOffer = false;

    // Back to the initial values and no bridge, as in a new process (tests,
    // tools that run several sessions in one process).
    void Reset();

private:
    Kexmanager() = default;
};

#endif
