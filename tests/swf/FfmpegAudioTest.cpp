// The MP3 stream inside a written movie is what an independent demuxer finds: ffmpeg pulls
// the audio out of the SWF and the result lasts as long as the music put in.

#include <gtest/gtest.h>

#include <cmath>

#include "Fixtures.h"
#include "TempFolder.h"
#include "platform/AtomicFile.h"
#include "swf/Movie.h"
#include "swf/Mp3Stream.h"

namespace swf {
namespace {

double ProbeDuration(const std::string& path) {
    auto r = test::RunCommand("ffprobe -v error -show_entries format=duration -of csv=p=0 '" +
                              path + "'");
    EXPECT_EQ(r.status, 0) << r.output;
    return std::atof(r.output.c_str());
}

TEST(FfmpegAudioTest, ExtractedStreamHasTheMusicsDuration) {
    test::TempFolder dir;
    const double seconds = 3.0;
    Bytes mp3 = test::MakeMp3(seconds, 44100, 2, 128);
    auto stream = Mp3Stream::FromMp3(mp3);
    ASSERT_TRUE(stream);
    const double streamSeconds = static_cast<double>(stream->TotalSamples()) / stream->sampleRate();

    Movie movie;
    movie.SetDimension(320, 240);
    movie.SetRate(25);
    movie.NextFrame();  // the stream starts in a later frame, as in a slide show
    movie.SetSoundStream(stream);
    int frames = static_cast<int>(std::ceil(streamSeconds * 25)) + 2;
    for (int i = 0; i < frames; ++i) movie.NextFrame();
    std::string swfPath = dir.File("music.swf");
    std::string error;
    ASSERT_TRUE(movie.Save(swfPath, kNoCompression, &error)) << error;

    std::string out = dir.File("extracted.mp3");
    auto r = test::RunCommand("ffmpeg -nostdin -v error -i '" + swfPath +
                              "' -vn -c:a copy -f mp3 '" + out + "' 2>&1");
    ASSERT_EQ(r.status, 0) << r.output;
    std::string extracted;
    ASSERT_TRUE(platform::ReadWholeFile(out, extracted));
    ASSERT_FALSE(extracted.empty());

    double duration = ProbeDuration(out);
    EXPECT_NEAR(duration, streamSeconds, 0.03);
    // The encoder adds at most a few frames of delay and padding to the tone.
    EXPECT_NEAR(duration, seconds, 0.1);
}

}  // namespace
}  // namespace swf
