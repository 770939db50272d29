#ifndef KIVRO_ADCONTROLLER_H
#define KIVRO_ADCONTROLLER_H

// Meant to sequence ad adaptors; here every operation does nothing.

#include <string>

namespace kivro {

class AdController {
public:
    explicit AdController(std::string name);
    virtual ~AdController() = default;

    void prepare() {}
    void next() {}
    void show() {}
    void hide() {}

    const std::string& getName() const { return _name; }
    int getPos() const { return _pos; }

private:
    std::string _name;
    int _pos = 0;
};

} // namespace kivro

#endif
