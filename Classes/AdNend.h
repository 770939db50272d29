#ifndef ADNEND_H
#define ADNEND_H

// nend banners, through the engine's nend module; show and hide are shared.

#include "AdBaseAdaptor.h"

class AdNend : public kivro::AdBaseAdaptor {
public:
    void show() override;
    void hide() override;

protected:
    AdNend(std::string adName, std::string apiKey, std::string spotId);

    std::string apiKey, spotId;
};

#endif
