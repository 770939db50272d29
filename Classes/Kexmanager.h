#ifndef KEXMANAGER_H
#define KEXMANAGER_H

// The reward-video module's manager. Created on first use, never destroyed.
// The guests read the reward bonus: while it is raised, their updates run
// extra balloon passes, twenty in all.

class Kexmanager {
public:
    static Kexmanager* getInstance();

    bool platformFlag = false;
    bool ownQuitWindow = true;
    bool rewardBonus = false;
    int bonusCount = 0;
    bool tapTapOffer = false;

private:
    Kexmanager() = default;
};

#endif
