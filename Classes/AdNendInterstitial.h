#ifndef ADNENDINTERSTITIAL_H
#define ADNENDINTERSTITIAL_H

// A nend interstitial through the engine's nend module.

#include "AdBaseIntestitialAdaptor.h"

class AdNendInterstitial : public kivro::AdBaseIntestitialAdaptor {
public:
    AdNendInterstitial(std::string apiKey, std::string spotId);
    void prepare() override;
    void show() override;
    void hide() override {}

private:
    std::string _apiKey, _spotId;
};

#endif
