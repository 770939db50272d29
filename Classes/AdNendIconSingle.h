#ifndef ADNENDICONSINGLE_H
#define ADNENDICONSINGLE_H

// One nend icon at (x, y) in design units.

#include "AdNendIcon.h"

class AdNendIconSingle : public AdNendIcon {
public:
    AdNendIconSingle(std::string apiKey, std::string spotId, int x, int y);

protected:
    void createViews() override;

private:
    int _x, _y;
};

#endif
