/*
 * Stores the controller's name and logs it with the starting position, 0.
 */
#include "AdController.h"

#include "engine/Log.h"

namespace kivro {

AdController::AdController(std::string name) : _name(std::move(name)) {
    engine::log("AdController::AdController() name=%s pos=%d", _name.c_str(), _pos);
}

} // namespace kivro
