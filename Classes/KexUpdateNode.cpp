/*
 * Adds up frame time until it reaches the cooldown length, then has Kexmanager put up the offer
 * button. The manager's offerUp flag then stops the counting, so one cooldown asks for one button,
 * until SetCD() or reStartCD() clears it.
 */
#include "KexUpdateNode.h"

#include "Kexmanager.h"

KexUpdateNode* KexUpdateNode::create() {
    return engine::makeAutoreleased<KexUpdateNode>();
}

bool KexUpdateNode::init() {
    _length = Kexmanager::getInstance()->cdLength;
    _elapsed = 0;
    schedule([this](float dt) { Kex_Update(dt); }, 0, "Kex_Update");
    return true;
}

void KexUpdateNode::SetCD(float remaining) {
    Kexmanager* kex = Kexmanager::getInstance();
    _length = kex->cdLength;
    // With a length of 300 and 30 s remaining, counting resumes at 270.
    _elapsed = _length - remaining;
    kex->offerUp = false;
}

void KexUpdateNode::reStartCD() {
    Kexmanager* kex = Kexmanager::getInstance();
    _length = kex->cdLength;
    _elapsed = 0;
    kex->offerUp = false;
}

void KexUpdateNode::Kex_Update(float dt) {
    Kexmanager* kex = Kexmanager::getInstance();
    if (kex->offerUp) return;
    if (_elapsed < _length) {
        _elapsed += dt;
    } else {
        kex->CreatADVideoBTN();
        kex->offerUp = true;
    }
}
