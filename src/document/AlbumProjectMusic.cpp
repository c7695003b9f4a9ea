#include "document/AlbumProject.h"

// The audio engine (music list decoder and MP3 encoder) provides the encoding. Without it
// there is nothing to encode with, and the run is told so.
int CAlbumProject::EncodeBackgroundMusic(int& seconds) {
    seconds = 0;
    return 0;
}
