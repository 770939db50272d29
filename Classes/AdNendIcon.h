#ifndef ADNENDICON_H
#define ADNENDICON_H

// nend icons: prepare makes the loader and one icon view per stored position
// (design units), in order, loads them and keeps them hidden.

#include "AdBaseAdaptor.h"

#include "engine/Types.h"

#include <vector>

class AdNendIcon : public kivro::AdBaseAdaptor {
public:
    AdNendIcon(std::string apiKey, std::string spotId);
    void prepare() override;
    void show() override;
    void hide() override;

    void addIconPos(engine::Vec2 point);

protected:
    AdNendIcon(std::string adName, std::string apiKey, std::string spotId);
    // The icon views between the loader and the load.
    virtual void createViews();

    std::string apiKey, spotId;
    std::vector<engine::Vec2> positions;
};

#endif
