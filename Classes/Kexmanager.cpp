#include "Kexmanager.h"

Kexmanager* Kexmanager::getInstance() {
    static Kexmanager* instance = new Kexmanager();
    return instance;
}
