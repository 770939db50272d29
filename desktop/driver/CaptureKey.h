// F12 on the desktop: the frame being drawn is saved into the data directory
// as "capture-YYYYMMDD-HHMMSS-mmm.png" (local time) and the path is logged.
//
//   oden::installCaptureKey();   // after the director exists; again after a reset
#pragma once

#include <string>

namespace oden {

void installCaptureKey();
// The name a capture taken at `epochSeconds` gets.
std::string captureFileName(double epochSeconds);

} // namespace oden
