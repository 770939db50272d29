#ifndef ADIMOBILEBANNERBOTTOM_H
#define ADIMOBILEBANNERBOTTOM_H

// An i-mobile banner along the bottom edge.

#include "AdIMobile.h"

class AdIMobileBannerBottom : public AdIMobile {
public:
    AdIMobileBannerBottom(int pubId, int mediaId, int spotId, bool testMode);
    void prepare() override;
    void show() override;
    void hide() override;
};

#endif
