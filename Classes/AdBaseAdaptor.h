#ifndef KIVRO_ADBASEADAPTOR_H
#define KIVRO_ADBASEADAPTOR_H

// The family of ad adaptors: each wraps one network's banner, icons, wall or
// interstitial behind prepare (create and load it, hidden), show and hide.
// No identifier or key is built in; each comes through a constructor.
//
//   AdAdMobAdaptor banner(unitId, 1);   // bottom
//   banner.prepare();
//   banner.show();

#include <string>

namespace kivro {

class AdBaseAdaptor {
public:
    virtual ~AdBaseAdaptor();
    virtual void prepare() = 0;
    virtual void show() = 0;
    virtual void hide() = 0;

    const std::string& getName() const { return name; }

protected:
    explicit AdBaseAdaptor(std::string adName) : name(std::move(adName)) {}

    std::string name;
};

} // namespace kivro

#endif
