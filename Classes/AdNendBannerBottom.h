#ifndef ADNENDBANNERBOTTOM_H
#define ADNENDBANNERBOTTOM_H

// A nend banner along the bottom edge.

#include "AdNend.h"

class AdNendBannerBottom : public AdNend {
public:
    AdNendBannerBottom(std::string apiKey, std::string spotId);
    void prepare() override;
};

#endif
