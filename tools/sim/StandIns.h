// What two menus do, for as long as the game lacks them: the stocking menu's
// buy button, and closing the first-start help (which fills the first pot
// free). The player model uses them only when the real menu did not open, and
// the summary then says so.
#pragma once

namespace sim {

// False when the money does not suffice or nothing unlocked is chosen.
bool buyAsTheStockingMenuWould(const bool selection[18]);
// Only on a first start whose help did not open.
void fillFirstPotAsTheHelpWould();

} // namespace sim
