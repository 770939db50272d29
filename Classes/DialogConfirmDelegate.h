#ifndef KIVRO_DIALOGCONFIRMDELEGATE_H
#define KIVRO_DIALOGCONFIRMDELEGATE_H

// What a native confirmation dialog calls back with the position of the
// button the player chose (the platform side settles which int means what).

namespace kivro {

class DialogConfirmDelegate {
public:
    virtual void onConfirmClick(int position) = 0;
    // The identity handed to the platform finds nothing once the delegate is gone.
    virtual ~DialogConfirmDelegate();
};

} // namespace kivro

#endif
