#ifndef KIVRO_ADBASEINTESTITIALDELEGATE_H
#define KIVRO_ADBASEINTESTITIALDELEGATE_H

// Told when the platform reports that an interstitial was closed.

namespace kivro {

class AdBaseIntestitialDelegate {
public:
    virtual void adBaseIntestitialClosed() = 0;
    virtual ~AdBaseIntestitialDelegate();
};

} // namespace kivro

#endif
