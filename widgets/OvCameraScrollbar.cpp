/*
 * Sets up a scroll bar entirely in its constructor: a style sheet gives the look and the built-in
 * context menu is switched off, while scrolling stays with QScrollBar.
 */
#include "widgets/OvCameraScrollbar.h"

OvCameraScrollbar::OvCameraScrollbar(QWidget* parent)
    : QScrollBar(parent)
{
    // The 50-pixel minimum height keeps the handle grabbable when the content is long.
    setStyleSheet(QStringLiteral(
        "QScrollBar{background:transparent; width: 10px;}QScrollBar::handle{background:rgb(184, 197, 200); "
        "border:4px solid transparent; border-radius:5px;}QScrollBar::handle:hover{background:gray;}"
        "QScrollBar::sub-line{background:transparent;}QScrollBar::add-line{background:transparent;}"
        "QScrollBar::add-page:vertical{background:rgba(214, 239, 255, 0);}QScrollBar::sub-page:vertical{"
        "background:rgba(214, 239, 255, 0);}QScrollBar::handle:vertical{min-height:50px;}"));
    setContextMenuPolicy(Qt::NoContextMenu);
}
