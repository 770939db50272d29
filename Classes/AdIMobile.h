#ifndef ADIMOBILE_H
#define ADIMOBILE_H

// i-mobile ads, all through "kivrobase/adaptors/AdIMobileAdaptor" with the
// publisher, media and spot ids. The test mode is only logged.

#include "AdBaseAdaptor.h"

class AdIMobile : public kivro::AdBaseAdaptor {
protected:
    AdIMobile(std::string adName, int pubId, int mediaId, int spotId, bool testMode);
    // Calls `method` "(III)V" with the three ids between "<cls>::<op> in" and "out".
    void callIds(const char* cls, const char* op, const char* method);

    int pubId, mediaId, spotId;
    bool testMode;
};

#endif
