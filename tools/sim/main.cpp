// oden-sim: plays the real game headless for days through a player model.
#include "SimMain.h"

int main(int argc, char** argv) {
    return sim::simMain(argc, argv);
}
