#pragma once

#include "resources/picturegen/PictureTable.h"

#include <QImage>

// Draws the picture a table row describes; a null image with `error` set
// when the kind, palette or glyph is unknown or the row does not fit it.
QImage paintPicture(const PictureRow& row, QString* error);
