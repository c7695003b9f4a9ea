/*
 * Makes test input with independent encoders, libjpeg and LAME, so that no binary samples are
 * needed, and provides two helpers for examining output. MakeJpeg and MakeMp3 return complete
 * files as bytes. RunCommand collects what an external tool prints, and CountWholeMp3Frames walks
 * MP3 data by its frame headers without using the code under test.
 */
#include "Fixtures.h"

#include <jpeglib.h>
#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace swf::test {

Bytes MakeJpeg(int width, int height, const std::function<Rgb(int, int)>& colour, bool progressive,
               int quality) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    // The standard handler prints the message and exits the process on a fatal error, so no return
    // codes are checked below.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer, libjpeg allocates the memory itself and leaves freeing it to
    // the caller.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    // Has to come after jpeg_set_defaults, which would reset the scan script, and before
    // compression starts.
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    // jpeg_write_scanlines advances next_scanline, which is what ends the loop.
    while (cinfo.next_scanline < cinfo.image_height) {
        int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < width; ++x) {
            Rgb c = colour(x, y);
            row[static_cast<std::size_t>(x) * 3] = c.red;
            row[static_cast<std::size_t>(x) * 3 + 1] = c.green;
            row[static_cast<std::size_t>(x) * 3 + 2] = c.blue;
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    // Finishing flushes the last bytes and settles buffer and size, so the copy must not be made
    // earlier.
    jpeg_finish_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    free(buffer);
    return out;
}

Bytes MakeMp3(double seconds, int sampleRate, int channels, int kbps) {
    lame_global_flags* lame = lame_init();
    lame_set_in_samplerate(lame, sampleRate);
    lame_set_out_samplerate(lame, sampleRate);
    lame_set_num_channels(lame, channels);
    lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(lame, kbps);
    lame_set_quality(lame, 7);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        throw std::runtime_error("LAME rejected the parameters");
    }
    // Counts samples per channel: 3 seconds at 44100 Hz give 132300, and stereo stores twice as
    // many values.
    const int total = static_cast<int>(seconds * sampleRate);
    std::vector<short> pcm(static_cast<std::size_t>(total) * static_cast<std::size_t>(channels));
    for (int i = 0; i < total; ++i) {
        auto v = static_cast<short>(8000 * std::sin(2 * M_PI * 440.0 * i / sampleRate));
        for (int c = 0; c < channels; ++c) pcm[static_cast<std::size_t>(i * channels + c)] = v;
    }
    // LAME's worst case is 1.25 times the samples plus 7200 bytes; the rest is room for the flush.
    // For 132300 samples this makes 188959 bytes.
    Bytes out(static_cast<std::size_t>(1.25 * total + 7200 + 16384));
    // Mono passes the same samples as left and right. Both calls take the count per channel, not
    // the number of values.
    int n = channels == 1 ? lame_encode_buffer(lame, pcm.data(), pcm.data(), total, out.data(),
                                               static_cast<int>(out.size()))
                          : lame_encode_buffer_interleaved(lame, pcm.data(), total, out.data(),
                                                           static_cast<int>(out.size()));
    if (n < 0) throw std::runtime_error("LAME encoding failed");
    int m = lame_encode_flush(lame, out.data() + n, static_cast<int>(out.size()) - n);
    if (m < 0) throw std::runtime_error("LAME flush failed");
    out.resize(static_cast<std::size_t>(n + m));
    // The first frame was reserved for the info tag; fill it in as a file writer would.
    unsigned char tag[2880];
    // Only complete after the flush, when the totals are known, and it must be fetched before
    // lame_close.
    std::size_t tagSize = lame_get_lametag_frame(lame, tag, sizeof tag);
    if (tagSize > 0 && tagSize <= out.size()) std::copy(tag, tag + tagSize, out.begin());
    lame_close(lame);
    return out;
}

CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    FILE* pipe = popen(command.c_str(), "r");
    // Leaves status at -1, which tells a command that could not be started from one that failed.
    if (!pipe) return result;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    // A wait status, not the bare exit code, so callers should only compare it with 0. Only
    // standard output is captured unless the command redirects the rest.
    result.status = pclose(pipe);
    return result;
}

// Jumps from header to header, so one wrong size makes the next sync check fail. Empty data gives
// 0 and leaves samplesPerFrame untouched; otherwise it holds the value of the last whole frame.
int CountWholeMp3Frames(std::span<const std::uint8_t> data, int& samplesPerFrame) {
    static const int kMpeg1[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                   112, 128, 160, 192, 224, 256, 320, 0};
    static const int kMpeg2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
    static const int kRates[3] = {44100, 48000, 32000};
    int count = 0;
    std::size_t pos = 0;
    while (pos < data.size()) {
        if (pos + 4 > data.size() || data[pos] != 0xFF || (data[pos + 1] & 0xE0) != 0xE0) return -1;
        int version = (data[pos + 1] >> 3) & 3;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
        // The lower versions halve or quarter the MPEG-1 rate: 44100 becomes 22050 or 11025.
        int rate = kRates[(data[pos + 2] >> 2) & 3] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
        int bitrateIndex = data[pos + 2] >> 4;
        int kbps = version == 3 ? kMpeg1[bitrateIndex] : kMpeg2[bitrateIndex];
        int samples = version == 3 ? 1152 : 576;
        // At 128 kbps and 44100 Hz, 144 * 128000 / 44100 rounds down to 417 bytes, or 418 with the
        // padding bit set.
        std::size_t size =
            static_cast<std::size_t>(samples / 8 * kbps * 1000 / rate + ((data[pos + 2] >> 1) & 1));
        if (size == 0 || pos + size > data.size()) return -1;
        samplesPerFrame = samples;
        pos += size;
        ++count;
    }
    return count;
}

}  // namespace swf::test
