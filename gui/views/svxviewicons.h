#ifndef GUI_VIEWS_SVXVIEWICONS_H
#define GUI_VIEWS_SVXVIEWICONS_H

#include <QtGui/QIcon>

// The small built-in pictures of the view actions, drawn on request: "zoomin",
// "zoomout", "zoomfit", "panUp", "panDown", "panRight", "panLeft", "ruler",
// "modebg_xpm", "modefg_xpm" and "modebgfg_xpm". An unknown name gives an empty icon.
class SVXViewIcons
{
public:
    static QIcon icon(const QString& name);
};

#endif
