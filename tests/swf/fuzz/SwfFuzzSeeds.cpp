// Writes a few small movies as starting corpora for the SWF fuzzers:
// SwfFuzzSeeds <folder> creates <folder>/<target>/ for every target.
#include <filesystem>
#include <fstream>
#include <string>

#include "Fixtures.h"
#include "swf/JpegBitmap.h"
#include "swf/Movie.h"
#include "swf/MovieClip.h"
#include "swf/Mp3Stream.h"
#include "swf/SwfFile.h"
#include "swf/Tags.h"

using namespace swf;

namespace {

// A bitmapId of 0 gives a shape filled with the plain colour. With another id the fill becomes a
// clipped bitmap and the colour stays set beside it. The caller has to write the bitmap's tag
// before the shape that refers to it.
DefineShape Square(std::uint16_t id, std::uint16_t bitmapId) {
    DefineShape s;
    s.id = id;
    s.bounds = Rect{Twips{}, Twips::FromPixels(10), Twips{}, Twips::FromPixels(10)};
    FillStyle f;
    f.color = Rgba{0, 200, 0, 255};
    if (bitmapId != 0) {
        f.type = FillStyle::kClippedBitmap;
        f.bitmapId = bitmapId;
    }
    s.fills.push_back(f);
    ShapeRecord start;
    start.moveX = Twips{};
    start.moveY = Twips{};
    // SWF numbers the fills of a shape from 1 and uses 0 for no fill, so 1 picks the one entry
    // pushed above.
    start.fillStyle1 = 1;
    s.records.push_back(start);
    // The deltas are in twips, 20 to a pixel, so 200 is the 10 pixels of the bounds. The four
    // edges add up to zero, which closes the outline at its start.
    for (auto [dx, dy] : {std::pair{200, 0}, {0, 200}, {-200, 0}, {0, -200}}) {
        ShapeRecord e;
        e.kind = ShapeRecord::Kind::kStraightEdge;
        e.deltaX = Twips::FromTwips(dx);
        e.deltaY = Twips::FromTwips(dy);
        s.records.push_back(e);
    }
    return s;
}

// Tag by tag: a JPEG, shapes using it, a sprite, an export, actions and labels.
Bytes TagMovie(int compression) {
    BitWriter tags;
    WriteSetBackgroundColor(tags, {Rgb{1, 2, 3}});
    // The ids tie the tags together: bitmap 5 fills shape 7, and shape 9 has no bitmap and goes
    // into sprite 11. Definitions come before the tags that place or export them.
    WriteDefineBitsJpeg2(tags, {5, test::MakeJpeg(4, 4, [](int, int) { return Rgb{200, 0, 0}; })});
    WriteDefineShape(tags, Square(7, 5));
    WriteDefineShape(tags, Square(9, 0));
    PlaceObject2 inner;
    inner.depth = 1;
    inner.characterId = 9;
    inner.matrix = Matrix{};
    // A sprite carries its own tag list inside its body, so those tags are gathered in a writer of
    // their own. The one ShowFrame matches the frame count of 1 given to the sprite.
    BitWriter spriteTags;
    WritePlaceObject2(spriteTags, inner);
    WriteShowFrame(spriteTags);
    WriteDefineSprite(tags, {11, 1, spriteTags.Take()});
    // The body of the export tag is put together by hand: a count of 1, then one pair of character
    // id and name.
    BitWriter exports;
    exports.WriteU16(1);
    exports.WriteU16(11);
    exports.WriteString("square");
    WriteTag(tags, TagCode::kExportAssets, exports.bytes());
    PlaceObject2 a;
    a.depth = 1;
    a.characterId = 7;
    a.matrix = Matrix{};
    WritePlaceObject2(tags, a);
    PlaceObject2 b;
    b.depth = 2;
    b.characterId = 11;
    b.matrix = Matrix::Translation(Twips::FromPixels(20), Twips{});
    b.name = "inner";
    WritePlaceObject2(tags, b);
    WriteFrameLabel(tags, {"start"});
    WriteDoAction(tags, {Bytes{0x07}});
    WriteShowFrame(tags);
    WriteShowFrame(tags);
    SwfHeader header;
    header.frameSize = Rect{Twips{}, Twips::FromPixels(100), Twips{}, Twips::FromPixels(100)};
    // Matches the two ShowFrame tags written above.
    header.frameCount = 2;
    Bytes file;
    WriteSwfFile(header, tags.bytes(), compression, file);
    return file;
}

// Through the movie writer: a bitmap in a nested clip and a sound stream.
Bytes WriterMovie(int compression) {
    Movie movie;
    movie.SetDimension(64, 48);
    auto outer = MovieClip::Create();
    auto inner = MovieClip::Create();
    inner->Add(JpegBitmap::FromJpeg(test::MakeJpeg(8, 8, [](int x, int) {
        // x runs from 0 to 7, so the blue value ends at 210 and fits in a byte.
        return Rgb{0, 0, static_cast<std::uint8_t>(x * 30)};
    })));
    inner->NextFrame();
    outer->Add(inner);
    outer->NextFrame();
    movie.Add(outer);
    movie.SetSoundStream(Mp3Stream::FromMp3(test::MakeMp3(0.3, 22050, 1, 32)));
    movie.NextFrame();
    movie.NextFrame();
    Bytes file;
    movie.ToBytes(file, compression);
    return file;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::filesystem::path root = argv[1];
    // The movies are built once, before a folder is made, and both targets get the same four
    // files.
    const std::pair<const char*, Bytes> seeds[] = {
        {"tags.swf", TagMovie(kNoCompression)},
        {"tags-compressed.swf", TagMovie(9)},
        {"writer.swf", WriterMovie(kNoCompression)},
        {"writer-compressed.swf", WriterMovie(6)},
    };
    for (const char* target : {"swf_file", "swf_clip"}) {
        std::filesystem::create_directories(root / target);
        for (const auto& [name, bytes] : seeds) {
            // An empty movie means that its writer failed, so the run ends with 1 and leaves no
            // empty seed. A wrong argument count gives 2.
            if (bytes.empty()) return 1;
            std::ofstream(root / target / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        }
    }
    return 0;
}
