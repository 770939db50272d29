#ifndef ADAPPLIPROMOTIONWALLDELEGATE_H
#define ADAPPLIPROMOTIONWALLDELEGATE_H

// Told when the platform reports that the AppliPromotion wall was closed.

class AdAppliPromotionWallDelegate {
public:
    virtual void adAppliPromotionWallClosed() = 0;
    virtual ~AdAppliPromotionWallDelegate();
};

#endif
