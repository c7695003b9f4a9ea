/*
 * Checks the sample converter, the dither step and the WAV, MPEG and WMA modules against audio
 * that the tests build themselves. Most tests write a generated file into a temporary folder, open
 * it through a module or through GetAudioFileInfo, and compare the reported figures and the
 * decoded bytes with values worked out from the input. DrainCodec is the common read path: it
 * calls GetPCMBlock until the result is 0 and keeps the bytes, the block sizes and that last
 * result. A module must be opened successfully before it is drained. Expected lengths are whole
 * seconds, rounded down.
 */
#include "AudioFixtures.h"
#include "audio/AudioCodec.h"
#include "audio/AudioItem.h"
#include "audio/MpegDither.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using namespace audiotest;

namespace {

// Everything a module delivers, with the result of the last call.
struct Drained {
    std::vector<unsigned char> bytes;
    std::vector<std::size_t> blockSizes;
    // Starts as 1, the value for "more to come", so a drain that runs out of its guard count does
    // not look like a proper end.
    int lastResult = 1;
};

// Reads a module to its end. The size passed to GetPCMBlock goes in as the room in the buffer and
// comes back as the bytes delivered, so it is set again before each call. The block is stored
// before the result is tested, because the call that returns 0 may still carry the last samples.
// The guard bounds the loop if a module keeps returning non-zero.
Drained DrainCodec(_AUDIO_CODEC& codec, std::size_t capacity) {
    Drained d;
    std::vector<unsigned char> buffer(capacity);
    for (int guard = 0; guard < 1000000; ++guard) {
        std::size_t n = capacity;
        const int r = codec.GetPCMBlock(buffer.data(), &n);
        d.bytes.insert(d.bytes.end(), buffer.begin(), buffer.begin() + static_cast<long>(n));
        d.blockSizes.push_back(n);
        d.lastResult = r;
        if (r == 0) break;
    }
    return d;
}

// Builds the value byte by byte, so it does not depend on the host's byte order or on alignment.
// The caller must have four readable bytes at p.
std::uint32_t ReadBe32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

// A CBR stream cut (or repeated) to exactly `size` bytes.
std::vector<unsigned char> CbrStreamOfSize(std::size_t size, int bitrate = 128) {
    // Three seconds at 128 kbit/s are roughly 48000 bytes, so a request for 47500 cuts a single
    // copy while 1,600,000 repeats it many times. The cut may fall inside a frame; the exact byte
    // count is what the length tests depend on.
    const auto one = EncodeMp3(Tone(44100, 2, 3.0), {44100, 2, bitrate, false});
    std::vector<unsigned char> out;
    while (out.size() < size) out.insert(out.end(), one.begin(), one.end());
    out.resize(size);
    return out;
}

}  // namespace

// ---------------------------------------------------------------- sample conversion

TEST(ConvertSamples, FullScaleFloatsMapToTheInt16Limits) {
    const float in[] = {
        1.0f, -1.0f, 0.0f, 0.5f, 2.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()};
    std::int16_t out[7];
    ConvertSamples(in, kSampleFormatFloat, out, kSampleFormatInt16, 7);
    EXPECT_EQ(out[0], 32767);   // 32767.5 rounds to the even 32768, then clamps
    EXPECT_EQ(out[1], -32768);  // -32767.5 rounds to -32768
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[3], 16384);  // 16383.75
    EXPECT_EQ(out[4], 32767);
    EXPECT_EQ(out[5], -32768);
    // A NaN has no meaningful integer value, and casting it directly is undefined in C++, so the
    // test fixes the result at the lower limit.
    EXPECT_EQ(out[6], -32768);
}

// The int16 range is not symmetric, so the expected mapping is (s + 0.5) / 32767.5: -32768 gives
// -32767.5 / 32767.5 = -1 and 32767 gives exactly 1. The price is that 0 becomes a tiny positive
// number instead of 0.
TEST(ConvertSamples, Int16ToFloatIsCentredAndRoundTrips) {
    const std::int16_t in[] = {-32768, 32767, 0, -1, 1234};
    float f[5];
    ConvertSamples(in, kSampleFormatInt16, f, kSampleFormatFloat, 5);
    EXPECT_FLOAT_EQ(f[0], -1.0f);
    EXPECT_FLOAT_EQ(f[1], 1.0f);
    EXPECT_FLOAT_EQ(f[2], static_cast<float>(0.5 / 32767.5));
    std::int16_t back[5];
    ConvertSamples(f, kSampleFormatFloat, back, kSampleFormatInt16, 5);
    // The half-step offset comes back within one step; the extremes exactly.
    EXPECT_EQ(back[0], -32768);
    EXPECT_EQ(back[1], 32767);
    // The way back multiplies by 32767.5 without taking the half step off again, so -1 returns as
    // about -0.5 and may round to 0. That is why a difference of one is accepted here.
    for (int i = 2; i < 5; ++i) EXPECT_NEAR(back[i], in[i], 1) << i;
}

TEST(ConvertSamples, SameFormatCopiesWithStrideAndClampsFloats) {
    const float in[] = {0.25f, 9.0f, 1.5f, 9.0f, -7.0f, 9.0f};
    float out[3];
    // With a stride of 2 the converter reads in[0], in[2] and in[4]. The 9.0 values are the
    // skipped neighbours; reading one by mistake would show up as a clamped 1.0 in the wrong
    // place. The clamp applies even though both formats are the same, so 1.5 gives 1 and -7 gives
    // -1.
    ConvertSamples(in, kSampleFormatFloat, out, kSampleFormatFloat, 3, 2);
    EXPECT_EQ(out[0], 0.25f);
    EXPECT_EQ(out[1], 1.0f);
    EXPECT_EQ(out[2], -1.0f);
    EXPECT_EQ(SampleFormatBytes(kSampleFormatInt16), 2u);
    EXPECT_EQ(SampleFormatBytes(kSampleFormatFloat), 4u);
}

// ---------------------------------------------------------------- WAV module

struct WavCase {
    const char* name;
    std::vector<unsigned char> bytes;
    bool opens;
    // The values are the length in seconds, bit rate, sample rate, stereo flag and 16-bit flag, in
    // that order. The two flags are 0 or 1, so stereo is 1 and not 2.
    _AUDIO_FILE_INFO info;  // when it opens
    std::size_t dataBytes;  // delivered in all
};

TEST(WavCodec, OpensOnlyWhatItCanDeliverAndReadsExactlyTheDataChunk) {
    const auto stereo = Bytes(Ramp(44100, 2));  // 1 s
    const auto mono = Bytes(Ramp(22050, 1));    // 1 s at 22050
    // One byte per frame at 8000 Hz makes this two seconds. The value 0x80 is the midpoint, and so
    // silence, of unsigned 8-bit WAV samples.
    std::vector<unsigned char> eightBit(16000, 0x80);
    auto fmt = [](unsigned tag, unsigned ch, unsigned rate, unsigned bits) {
        return FmtBody(tag, ch, rate, bits);
    };
    auto longFmt = fmt(1, 2, 44100, 16);
    longFmt.resize(50, 0xEE);  // an extended body: the tail is skipped
    std::vector<unsigned char> hugeFmt =
        RiffWave({{"fmt ", fmt(1, 2, 44100, 16)}, {"data", stereo}});
    // The first chunk's size field starts at byte 16, after "RIFF", the RIFF size, "WAVE" and "fmt
    // ". It is little-endian, so these four bytes claim 0x7FFFFFF0 bytes, and a reader that
    // allocates or seeks by that figure before checking it against the file would go wrong.
    hugeFmt[16] = 0xF0;
    hugeFmt[17] = 0xFF;
    hugeFmt[18] = 0xFF;
    hugeFmt[19] = 0x7F;  // fmt size ~2 GiB
    std::vector<unsigned char> withTag = Id3v2Tag(300);
    const auto plain = RiffWave({{"fmt ", fmt(1, 2, 44100, 16)}, {"data", stereo}});
    withTag.insert(withTag.end(), plain.begin(), plain.end());
    // A data chunk that claims more than the file holds is limited to what is there.
    auto cut = RiffWave({{"fmt ", fmt(1, 2, 44100, 16)}, {"data", stereo}});
    // The stereo data is 176400 bytes, so 175399 remain and 175396 of them form whole 4-byte
    // frames. That is 43849 frames, just under a second, which is why this case expects a length
    // of 0.
    cut.resize(cut.size() - 1001);  // also leaves a partial frame, which is dropped

    // Cases that must be refused carry an empty info and 0 bytes, because the loop stops at the
    // failed open and does not look at them. The 14-byte fmt body ends just before the
    // bits-per-sample field, so the sample size cannot be known.
    std::vector<WavCase> cases = {
        {"stereo with chunks after data",
         RiffWave({{"fmt ", fmt(1, 2, 44100, 16)},
                   {"data", stereo},
                   {"LIST", std::vector<unsigned char>(77, 1)}}),
         true,
         {1, 0, 44100, 1, 1},
         stereo.size()},
        {"odd chunk before fmt honours the pad byte",
         RiffWave({{"junk", std::vector<unsigned char>(3, 9)},
                   {"fmt ", fmt(1, 1, 22050, 16)},
                   {"data", mono}}),
         true,
         {1, 0, 22050, 0, 1},
         mono.size()},
        {"id3v2 tag in front", withTag, true, {1, 0, 44100, 1, 1}, stereo.size()},
        {"8-bit mono",
         RiffWave({{"fmt ", fmt(1, 1, 8000, 8)}, {"data", eightBit}}),
         true,
         {2, 0, 8000, 0, 0},
         16000},
        {"extended fmt body",
         RiffWave({{"fmt ", longFmt}, {"data", stereo}}),
         true,
         {1, 0, 44100, 1, 1},
         stereo.size()},
        {"data larger than the file",
         cut,
         true,
         {0, 0, 44100, 1, 1},
         (stereo.size() - 1001) / 4 * 4},
        {"fmt body of 14 bytes",
         RiffWave({{"fmt ", std::vector<unsigned char>(longFmt.begin(), longFmt.begin() + 14)},
                   {"data", stereo}}),
         false,
         {},
         0},
        {"float samples",
         RiffWave({{"fmt ", fmt(3, 2, 44100, 32)}, {"data", stereo}}),
         false,
         {},
         0},
        {"24-bit samples",
         RiffWave({{"fmt ", fmt(1, 2, 44100, 24)}, {"data", stereo}}),
         false,
         {},
         0},
        {"four channels",
         RiffWave({{"fmt ", fmt(1, 4, 44100, 16)}, {"data", stereo}}),
         false,
         {},
         0},
        {"extensible format tag",
         RiffWave({{"fmt ", fmt(0xFFFE, 2, 44100, 16)}, {"data", stereo}}),
         false,
         {},
         0},
        {"no data chunk", RiffWave({{"fmt ", fmt(1, 2, 44100, 16)}}), false, {}, 0},
        {"no fmt chunk", RiffWave({{"data", stereo}}), false, {}, 0},
        {"fmt size beyond the file", hugeFmt, false, {}, 0},
        {"not RIFF", std::vector<unsigned char>(100, 'x'), false, {}, 0},
    };

    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir.File("case.wav");
        // The cases share one path, so each write replaces the previous file. The module from the
        // previous round is already destroyed by then.
        WriteFile(path, c.bytes);
        auto codec = InitWavCodec();
        ASSERT_EQ(codec->Open(path), c.opens ? 1 : 0);
        if (!c.opens) continue;
        _AUDIO_FILE_INFO info;
        codec->GetFileInfo(&info);
        EXPECT_EQ(info.nLength, c.info.nLength);
        EXPECT_EQ(info.nBitrate, 0);
        EXPECT_EQ(info.nSampleRate, c.info.nSampleRate);
        EXPECT_EQ(info.bStereo, c.info.bStereo);
        EXPECT_EQ(info.b16Bit, c.info.b16Bit);
        const auto d = DrainCodec(*codec, 10002);  // odd-ish capacity: blocks keep whole frames
        EXPECT_EQ(d.bytes.size(), c.dataBytes);
        EXPECT_EQ(d.lastResult, 0);
        // The flags are 0 or 1, so adding one to each gives channels and bytes per sample: 2 * 2 =
        // 4 for 16-bit stereo and 1 for 8-bit mono. With 4-byte frames a 10002-byte buffer has 2
        // bytes to spare, and a module that filled them would fail the check below.
        const std::size_t frame = static_cast<std::size_t>((info.bStereo + 1) * (info.b16Bit + 1));
        for (auto n : d.blockSizes) EXPECT_EQ(n % frame, 0u);
    }
}

TEST(WavCodec, DeliversTheSamplesThemselves) {
    TempDir dir;
    const auto samples = Ramp(5000, 2);
    WriteWav(dir.File("a.wav"), 44100, 2, samples);
    auto codec = InitWavCodec();
    ASSERT_EQ(codec->Open(dir.File("a.wav")), 1);
    EXPECT_EQ(DrainCodec(*codec, 4096).bytes, Bytes(samples));
    // The same object is used again after a full read, so this also covers a failed open on a
    // module that already had a file.
    EXPECT_EQ(codec->Open(dir.File("missing.wav")), 0);
}

// ---------------------------------------------------------------- MPEG module

TEST(MadDither, MatchesTheReferenceVector) {
    // The input is fixed point with full scale at 0x10000000, so 0x08000000 is one half and comes
    // out near 16384. The values just beyond full scale must clamp to the int16 limits. Zeros at
    // both ends give 1 and -1, because the dither and the carried error depend on what came
    // before.
    const std::int32_t in[] = {0,     0x08000000, -0x08000000, 0x10000000 + 100, -0x10000000 - 5,
                               12345, -1,         0x00001000,  0x0FFFF000,       0};
    const std::int16_t expected[] = {1, 16383, -16383, 32767, -32768, 2, 0, 1, 32767, -1};
    // One state runs through the whole sequence, so the samples must be fed in this order; a fresh
    // state for each sample would give other results.
    audio::MadDitherState state;
    for (std::size_t i = 0; i < std::size(in); ++i)
        EXPECT_EQ(audio::MadDitherSample(in[i], state), expected[i]) << i;
    // The final state is compared as well, since a small error in the feedback or in the random
    // sequence can be hidden by the rounding of the ten outputs.
    EXPECT_EQ(state.error[0], 7269);
    EXPECT_EQ(state.error[1], -718);
    EXPECT_EQ(state.error[2], -3022);
    EXPECT_EQ(state.random, 2498801434u);
}

TEST(MpegCodec, LengthTable) {
    TempDir dir;
    // 128 kbit/s: 16000 bytes a second of file.
    const auto cbr = CbrStreamOfSize(47500);
    // The tag moves the result across a whole second: 47500 / 16000 is 2.97 and gives 2, while the
    // file with the tag passes 48000 bytes and gives 3.
    std::vector<unsigned char> tagged = Id3v2Tag(1000);
    tagged.insert(tagged.end(), cbr.begin(), cbr.end());
    const auto tone = Tone(44100, 2, 7.3);
    const auto vbr = EncodeMp3(tone, {44100, 2, 0, true});
    // The end pointer is moved back by one so that the literal's closing zero byte is not part of
    // the search.
    const auto xingAt =
        std::search(vbr.begin(), vbr.end(), std::begin("Xing"), std::end("Xing") - 1);
    ASSERT_NE(xingAt, vbr.end());
    // The four bytes after the marker are big-endian flags, and bit 0 says that a frame count
    // follows. Without it the next field would hold something else.
    ASSERT_TRUE(ReadBe32(&*xingAt + 4) & 1);
    const std::uint32_t xingFrames = ReadBe32(&*xingAt + 8);
    // An MPEG-1 layer III frame holds 1152 samples per channel. For example, 280 frames are 322560
    // samples, which is 7.3 s and is cut to 7. The ull suffix keeps the product from overflowing
    // 32 bits.
    const int vbrSeconds = static_cast<int>(xingFrames * 1152ull / 44100);

    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        int length;
        // In kbit/s; -1 skips the check, as a VBR file has no single rate to compare with.
        int bitrate;
    } cases[] = {
        {"128 kbit/s, 1,600,000 bytes", CbrStreamOfSize(1600000), 100, 128},
        {"id3v2 tag counts in the file size", tagged, 3, 128},
        {"without the tag", cbr, 2, 128},
        {"VBR with a Xing frame count", vbr, vbrSeconds, -1},
        {"64 kbit/s", CbrStreamOfSize(80000, 64), 10, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir.File("len.mp3");
        WriteFile(path, c.bytes);
        _AUDIO_FILE_INFO info;
        ASSERT_EQ(GetAudioFileInfo(path, &info), 1);
        EXPECT_EQ(info.nLength, c.length);
        // The duration call must agree with the info call for the same file.
        EXPECT_EQ(GetAudioFileDuration(path), c.length);
        if (c.bitrate > 0) {
            EXPECT_EQ(info.nBitrate, c.bitrate);
        }
        EXPECT_EQ(info.nSampleRate, 44100);
        EXPECT_EQ(info.bStereo, 1);
        EXPECT_EQ(info.b16Bit, 1);
    }
    // The Xing count describes the real length (7.3 s plus the encoder's padding).
    EXPECT_EQ(vbrSeconds, 7);
}

TEST(MpegCodec, TagIsSkippedAndTheAudioIsTheSame) {
    TempDir dir;
    const auto mp3 = EncodeMp3(Tone(44100, 2, 1.0), {});
    std::vector<unsigned char> tagged = Id3v2Tag(1000);
    tagged.insert(tagged.end(), mp3.begin(), mp3.end());
    WriteFile(dir.File("plain.mp3"), mp3);
    WriteFile(dir.File("tagged.mp3"), tagged);
    auto a = InitMpegCodec();
    auto b = InitMpegCodec();
    ASSERT_EQ(a->Open(dir.File("plain.mp3")), 1);
    ASSERT_EQ(b->Open(dir.File("tagged.mp3")), 1);
    const auto pa = DrainCodec(*a, 65536).bytes;
    // This shows that real audio was decoded, so that the comparison below cannot pass on two
    // empty results. The codec's padding makes the output longer than the one second that was
    // encoded.
    EXPECT_GT(pa.size(), 44100u * 4);
    EXPECT_EQ(pa, DrainCodec(*b, 65536).bytes);
}

TEST(MpegCodec, DecodesEveryFrameAndEndsWithAPartialBlock) {
    TempDir dir;
    const auto mp3 = EncodeMp3(Tone(44100, 2, 2.0), {});
    WriteFile(dir.File("t.mp3"), mp3);
    // Every frame of the file is decoded, the last one included.
    std::size_t frames = 0;
    // Walks from header to header to count the frames without using the decoder. The assert on
    // 0xFF stops the test as soon as a computed frame length misses the next header.
    for (std::size_t i = 0; i + 4 <= mp3.size();) {
        ASSERT_EQ(mp3[i], 0xFF);
        const int bitrates[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
        const int br = bitrates[mp3[i + 2] >> 4];
        // A frame at 44100 Hz takes 144000 * bitrate / 44100 bytes, plus one if the padding bit is
        // set: at 128 kbit/s that is 417 or 418. The formula and the table above hold only for
        // MPEG-1 layer III.
        i += static_cast<std::size_t>(144000 * br / 44100 + ((mp3[i + 2] >> 1) & 1));
        ++frames;
    }
    auto codec = InitMpegCodec();
    ASSERT_EQ(codec->Open(dir.File("t.mp3")), 1);
    const auto d = DrainCodec(*codec, 40000);
    EXPECT_EQ(d.bytes.size(), frames * 1152 * 4);
    EXPECT_EQ(d.lastResult, 0);
    // The last samples arrive together with the result 0, not in a separate empty call. Each frame
    // gives 4608 bytes, and such a total is a multiple of 40000 only at multiples of 625 frames,
    // far more than two seconds hold, so the last block must be short.
    EXPECT_NE(d.blockSizes.back(), 0u);
    EXPECT_LT(d.blockSizes.back(), 40000u);
    // The position counts the audio delivered so far, in whole seconds.
    EXPECT_EQ(codec->GetPosition(), static_cast<int>(frames * 1152 / 44100));
}

TEST(MpegCodec, MonoFileDeliversOneChannel) {
    TempDir dir;
    WriteFile(dir.File("m.mp3"), EncodeMp3(Tone(22050, 1, 1.0), {22050, 1, 64, false}));
    auto codec = InitMpegCodec();
    ASSERT_EQ(codec->Open(dir.File("m.mp3")), 1);
    _AUDIO_FILE_INFO info;
    codec->GetFileInfo(&info);
    EXPECT_EQ(info.bStereo, 0);
    EXPECT_EQ(info.nSampleRate, 22050);
    std::vector<unsigned char> buffer(4096);
    std::size_t n = buffer.size();
    // One second of mono at 22050 Hz is about 44100 bytes, so the first 4096 fill the buffer and
    // the result still announces more.
    EXPECT_EQ(codec->GetPCMBlock(buffer.data(), &n), 1);
    EXPECT_EQ(n, 4096u);  // 2048 frames of 2 bytes
    EXPECT_EQ(DrainCodec(*codec, 4096).bytes.size() % 2, 0u);
}

TEST(MpegCodec, RefusesFilesWithoutTwoFrames) {
    TempDir dir;
    const auto mp3 = EncodeMp3(Tone(44100, 2, 1.0), {});
    // The length of the first frame at 128 kbit/s, 417 bytes plus the padding bit from its header,
    // so that the first case ends exactly where a second frame would begin.
    const std::size_t frame = 144000 * 128 / 44100 + ((mp3[2] >> 1) & 1);
    // The noise case repeats 0x55, which contains no 0xFF byte and so no frame sync anywhere.
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"one frame",
         std::vector<unsigned char>(mp3.begin(), mp3.begin() + static_cast<long>(frame))},
        {"empty", {}},
        {"noise", std::vector<unsigned char>(20000, 0x55)},
        {"a tag and nothing else", Id3v2Tag(500)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir.File("bad.mp3"), c.bytes);
        auto codec = InitMpegCodec();
        EXPECT_EQ(codec->Open(dir.File("bad.mp3")), 0);
        _AUDIO_FILE_INFO info;
        EXPECT_EQ(GetAudioFileInfo(dir.File("bad.mp3"), &info), 0);
        // After a refusal the info must not show a sample rate, so a caller that ignores the
        // result does not pick up plausible figures.
        EXPECT_EQ(info.nSampleRate, 0);
    }
}

// ---------------------------------------------------------------- WMA module

TEST(WmaCodec, DecodesAnAsfFileMadeByTheWmav2Encoder) {
    TempDir dir;
    const auto path = dir.File("song.wma");
    ASSERT_TRUE(WriteWma(path, 44100, 2, Tone(44100, 2, 3.5)));
    _AUDIO_FILE_INFO info;
    ASSERT_EQ(GetAudioFileInfo(path, &info), 1);
    // The length is cut and not rounded, so 3.5 s gives 3.
    EXPECT_EQ(info.nLength, 3);
    EXPECT_EQ(info.nSampleRate, 44100);
    EXPECT_EQ(info.bStereo, 1);
    EXPECT_EQ(info.b16Bit, 1);
    EXPECT_GT(info.nBitrate, 0);

    auto codec = InitWmaCodec();
    ASSERT_EQ(codec->Open(path), 1);
    const auto d = DrainCodec(*codec, 65536);
    EXPECT_EQ(d.lastResult, 0);
    // 3.5 s, give or take the codec's frame padding.
    EXPECT_NEAR(static_cast<double>(d.bytes.size()) / (44100 * 4), 3.5, 0.1);
    EXPECT_EQ(codec->GetPosition(), static_cast<int>(d.bytes.size() / (44100 * 4)));
    // The tone is there: the left channel swings well away from zero.
    int peak = 0;
    // Looks only at the second second of audio, away from the codec's start. The samples are
    // interleaved, so index 2 * i is the left one of frame i.
    for (std::size_t i = 44100; i < 88200; ++i)
        peak = std::max(peak, std::abs(int{SampleAt(d.bytes, 2 * i)}));
    EXPECT_GT(peak, 8000);
}

TEST(WmaCodec, MonoStaysMonoAndOtherFilesAreRefused) {
    TempDir dir;
    ASSERT_TRUE(WriteWma(dir.File("mono.wma"), 22050, 1, Tone(22050, 1, 1.0)));
    _AUDIO_FILE_INFO info;
    ASSERT_EQ(GetAudioFileInfo(dir.File("mono.wma"), &info), 1);
    EXPECT_EQ(info.bStereo, 0);
    EXPECT_EQ(info.nSampleRate, 22050);

    // The extension selects the WMA module, so the refusal has to come from the content.
    WriteWav(dir.File("wave.wma"), 44100, 2, Ramp(1000, 2));  // a WAV file named .wma
    EXPECT_EQ(GetAudioFileInfo(dir.File("wave.wma"), &info), 0);
    EXPECT_EQ(GetAudioFileInfo(dir.File("missing.wma"), &info), 0);
}

// A damaged header may claim any play duration; the length must stay a whole, non-negative
// number of seconds (0 when it cannot be true) and the audio must still decode.
TEST(WmaCodec, ImpossibleHeaderDurationsGiveNoNegativeLength) {
    TempDir dir;
    const auto path = dir.File("long.wma");
    ASSERT_TRUE(WriteWma(path, 8000, 1, Tone(8000, 1, 0.5)));
    // Keeps the undamaged bytes, since the loop overwrites the file and each round must start from
    // a good header.
    const auto good = ReadFile(path);
    // The ASF file properties object; its play duration (100 ns units) follows the object
    // header (24 bytes), the file id (16), the file size (8), the date (8) and the packet
    // count (8).
    const unsigned char fileProperties[16] = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                              0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
    const auto at =
        std::search(good.begin(), good.end(), std::begin(fileProperties), std::end(fileProperties));
    ASSERT_NE(at, good.end());
    const std::size_t duration = static_cast<std::size_t>(at - good.begin()) + 24 + 16 + 8 + 8 + 8;
    // The values reach different limits: 2^62 units of 100 ns are about 4.6 * 10^11 s, far more
    // than a 32-bit int can hold, and all bits set reads as -1 if the field is taken as signed.
    for (std::uint64_t claimed :
         {std::uint64_t{0x4652494645524C4C}, std::uint64_t{1} << 62, ~std::uint64_t{0}}) {
        SCOPED_TRACE(claimed);
        auto bytes = good;
        // ASF stores its numbers little-endian, so the lowest byte goes first.
        for (int i = 0; i < 8; ++i)
            bytes[duration + static_cast<std::size_t>(i)] =
                static_cast<unsigned char>(claimed >> (8 * i));
        WriteFile(path, bytes);
        EXPECT_GE(GetAudioFileDuration(path), 0);
        _AUDIO_FILE_INFO info;
        // Refusing the damaged file is also accepted. If it opens, the length must be 0 and the
        // audio must still come out.
        if (GetAudioFileInfo(path, &info) == 1) {
            EXPECT_EQ(info.nLength, 0);
            auto codec = InitWmaCodec();
            ASSERT_EQ(codec->Open(path), 1);
            EXPECT_GT(DrainCodec(*codec, 65536).bytes.size(), 0u);
        }
    }
}

// ---------------------------------------------------------------- module choice

TEST(GetAudioFileInfo, ChoosesTheModuleByExtension) {
    TempDir dir;
    // Two seconds of audio, the length expected below for the names that are recognised.
    WriteWav(dir.File("a.wav"), 44100, 2, Ramp(44100 * 2, 2));
    // The copies have the same content, so only the name can make the results differ: the
    // extension must match in upper case too, and valid WAV data does not help a file with an
    // unknown extension or none.
    std::filesystem::copy_file(dir.File("a.wav"), dir.File("b.WAV"));
    std::filesystem::copy_file(dir.File("a.wav"), dir.File("c.ogg"));
    std::filesystem::copy_file(dir.File("a.wav"), dir.File("nodot"));
    WriteFile(dir.File("d.mp3"), std::vector<unsigned char>(5000, 0));
    struct Case {
        const char* name;
        int result;
    } cases[] = {{"a.wav", 1}, {"b.WAV", 1}, {"c.ogg", 0}, {"nodot", 0}, {"d.mp3", 0}};
    for (const auto& c : cases) {
        _AUDIO_FILE_INFO info;
        EXPECT_EQ(GetAudioFileInfo(dir.File(c.name), &info), c.result) << c.name;
        EXPECT_EQ(GetAudioFileDuration(dir.File(c.name)), c.result ? 2 : 0) << c.name;
    }
}
