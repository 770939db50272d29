#ifndef ADIMOBILECOMMON_H
#define ADIMOBILECOMMON_H

// Pauses and resumes every i-mobile ad with the app.

class AdImobileCommon {
public:
    AdImobileCommon() = delete;
    static void pause();
    static void resume();
};

#endif
