#ifndef GUI_RENDERING_SVXRENDERINGICONS_H
#define GUI_RENDERING_SVXRENDERINGICONS_H

// The pictures of the rendering window and its tool bar, 24 x 24 XPM images.
extern const char* const threedimensions_xpm[];
extern const char* const home_xpm[];
extern const char* const snapshot_xpm[];
extern const char* const dice_xpm[];
extern const char* const camera_xpm[];
extern const char* const left_xpm[];
extern const char* const right_xpm[];

#endif
