#ifndef GUI_REGISTRATION_SVXAUTOMATICREGISTRATIONCONFIG_H
#define GUI_REGISTRATION_SVXAUTOMATICREGISTRATIONCONFIG_H

#include <QtCore/QMetaType>

#include "stack/registration.h"

// The angle step of the registration window, in degrees: mouse turns, the angle
// field and the drawn images move by it.
inline constexpr float ImageRegistrationRotationPrecision = 0.1f;

// The options of an automatic registration run.
class SVXAutomaticRegistrationConfig
{
public:
    SVXAutomaticRegistrationConfig() : registerAllSlices_(false) {}

    void setRegisterAllSlices(bool on) { registerAllSlices_ = on; }
    bool registerAllSlices() const { return registerAllSlices_; }

private:
    bool registerAllSlices_;
};

Q_DECLARE_METATYPE(SVXAutomaticRegistrationConfig)
Q_DECLARE_METATYPE(Registration)

#endif
