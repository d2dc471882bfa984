#ifndef GUI_REGISTRATION_SVXREGISTRATIONICONS_H
#define GUI_REGISTRATION_SVXREGISTRATIONICONS_H

// The 32 x 32 picture of the registration window: two offset, turned sheets.
extern const char* const registration_xpm[];

#endif
