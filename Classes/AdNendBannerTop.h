#ifndef ADNENDBANNERTOP_H
#define ADNENDBANNERTOP_H

// A nend banner along the top edge.

#include "AdNend.h"

class AdNendBannerTop : public AdNend {
public:
    AdNendBannerTop(std::string apiKey, std::string spotId);
    void prepare() override;
};

#endif
