#ifndef GUI_SHELL_SVXROOTICONS_H
#define GUI_SHELL_SVXROOTICONS_H

#include <QtGui/QIcon>
#include <QtGui/QPixmap>

// The built-in pictures of the main window: the 32 x 32 action icons "fileopen_xpm",
// "filesave_xpm", "fileclose_xpm", "panorama_xpm", "plainview_xpm", "overview_xpm",
// "undo_xpm", "redo_xpm", "text_xpm", "textplus_xpm", "bottom_xpm", "top_xpm",
// "up_xpm", "down_xpm", "registration_xpm", "threedimensions_xpm", the 10 x 14
// "filenew" and the 125 x 100 application logo. An unknown name gives an empty icon.
class SVXRootIcons
{
public:
    SVXRootIcons() = delete;

    static QIcon icon(const QString& name);
    static QPixmap pixmap(const QString& name);
    static QPixmap logo();
};

#endif
