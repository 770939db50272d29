#ifndef NENDICONMODULE_H
#define NENDICONMODULE_H

// The nend module's icon side: the loader, icon views at points of the design
// space, and a row of icons, which the module's platform class
// "net/nend/NendModule/NendIconModule" lays out.

#include <string>

class NendIconModule {
public:
    NendIconModule() = delete;

    static void createNADIconLoader(std::string apiKey, std::string spotId);
    static void createNADIconViewSingle(float x, float y);
    static void createNADIconViewMulti(float posY, int count);
    static void load();
    static void showNADIconView();
    static void hideNADIconView();

    // Pixels down from the top of the frame for a row at design height posY
    // (up from the bottom of the design area).
    static float rowPixelY(float posY);
};

#endif
