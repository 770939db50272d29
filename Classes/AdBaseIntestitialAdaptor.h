#ifndef KIVRO_ADBASEINTESTITIALADAPTOR_H
#define KIVRO_ADBASEINTESTITIALADAPTOR_H

// An interstitial: shown over everything, it tells its closed delegate (if
// one is set) when the platform reports it closed.

#include "AdBaseAdaptor.h"

namespace kivro {

class AdBaseIntestitialDelegate;

class AdBaseIntestitialAdaptor : public AdBaseAdaptor {
public:
    void setDelegate(AdBaseIntestitialDelegate* d) { delegate = d; }
    AdBaseIntestitialDelegate* getDelegate() const { return delegate; }

protected:
    using AdBaseAdaptor::AdBaseAdaptor;
    // The identities of this adaptor and of its delegate (0: none) for the platform.
    int selfIdentity();
    int delegateIdentity();

    AdBaseIntestitialDelegate* delegate = nullptr;
};

} // namespace kivro

#endif
