#ifndef ADADMOBADAPTOR_H
#define ADADMOBADAPTOR_H

// An AdMob banner: position 0 along the top, any other along the bottom.

#include "AdBaseAdaptor.h"

class AdAdMobAdaptor : public kivro::AdBaseAdaptor {
public:
    AdAdMobAdaptor(std::string id, int position);
    void prepare() override;
    void show() override;
    void hide() override;

private:
    std::string _id;
    int _position;
};

#endif
