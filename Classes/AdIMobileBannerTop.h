#ifndef ADIMOBILEBANNERTOP_H
#define ADIMOBILEBANNERTOP_H

// An i-mobile banner along the top edge.

#include "AdIMobile.h"

class AdIMobileBannerTop : public AdIMobile {
public:
    AdIMobileBannerTop(int pubId, int mediaId, int spotId, bool testMode);
    void prepare() override;
    void show() override;
    void hide() override;
};

#endif
