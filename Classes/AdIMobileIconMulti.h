#ifndef ADIMOBILEICONMULTI_H
#define ADIMOBILEICONMULTI_H

// A row of i-mobile icons at design height posY (up from the bottom).

#include "AdIMobile.h"

class AdIMobileIconMulti : public AdIMobile {
public:
    AdIMobileIconMulti(int pubId, int mediaId, int spotId, bool testMode, float posY, int count);
    void prepare() override;
    void show() override;
    void hide() override;

private:
    float _posY;
    int _count;
};

#endif
