#ifndef ADNENDICONMULTI_H
#define ADNENDICONMULTI_H

// A row of nend icons at design height posY, laid out by the module.

#include "AdNendIcon.h"

class AdNendIconMulti : public AdNendIcon {
public:
    AdNendIconMulti(std::string apiKey, std::string spotId, int posY, int count);

protected:
    void createViews() override;

private:
    int _posY, _count;
};

#endif
