#pragma once

#include <QPixmap>
#include <QString>

namespace app {

// The program's pictures. Picture N is the SVG file "skin/N.svg" in the program folder, drawn
// at the width and height the file declares. Rendered pictures are kept for the run.

// The file of picture `id` (whether or not it exists).
QString SkinPath(int id);
// Picture `id`; a null pixmap when the file is missing or not a valid SVG.
QPixmap LoadSkinPixmap(int id);
// Forgets the rendered pictures (tests that switch program folders).
void ClearSkinCache();

}  // namespace app
