// JPEG decoding (with DCT scaling) and baseline JPEG encoding through libjpeg-turbo.
//
// libjpeg reports fatal errors through longjmp. Every function that calls setjmp below keeps
// only plain C data in its own frame; the C++ objects it fills live in the caller's frame and
// are reached through pointers, so a longjmp never skips a destructor.
#include "image/JpegCodec.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "platform/AtomicFile.h"

namespace image {
namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool truncated;
};

[[noreturn]] void OnError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void OnMessage(j_common_ptr cinfo, int level) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    // Running out of data makes libjpeg pad the image with grey; we refuse such a half image.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) err->truncated = true;
}

// Returns what goes into the codec's `err` field.
jpeg_error_mgr* InstallErrorManager(ErrorManager& err) {
    jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.emit_message = OnMessage;
    err.message[0] = '\0';
    err.truncated = false;
    return &err.pub;
}

// Compressed bytes from a reader: first the bytes already read, then the reader's, through a
// small buffer. At the end (or a read failure) a fake end-of-image marker lets libjpeg finish
// with its "premature end" warning, as at the end of a memory buffer.
struct ReaderSource {
    jpeg_source_mgr pub;
    const std::uint8_t* head;
    std::size_t headSize;
    const ReadMore* read;
    std::string* readError;  // set when the reader failed
    bool started;
    JOCTET buffer[65536];
};

void SourceInit(j_decompress_ptr) {}

boolean SourceFill(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<ReaderSource*>(cinfo->src);
    if (!src->started) {
        src->started = true;
        if (src->headSize > 0) {
            src->pub.next_input_byte = src->head;
            src->pub.bytes_in_buffer = src->headSize;
            return TRUE;
        }
    }
    const long n = (*src->read)(src->buffer, sizeof src->buffer, *src->readError);
    if (n > 0) {
        src->pub.next_input_byte = src->buffer;
        src->pub.bytes_in_buffer = static_cast<std::size_t>(n);
        return TRUE;
    }
    WARNMS(cinfo, JWRN_JPEG_EOF);
    static const JOCTET kEnd[2] = {0xFF, JPEG_EOI};
    src->pub.next_input_byte = kEnd;
    src->pub.bytes_in_buffer = 2;
    return TRUE;
}

void SourceSkip(j_decompress_ptr cinfo, long count) {
    auto* src = reinterpret_cast<ReaderSource*>(cinfo->src);
    while (count > 0) {
        if (static_cast<std::size_t>(count) <= src->pub.bytes_in_buffer) {
            src->pub.next_input_byte += count;
            src->pub.bytes_in_buffer -= static_cast<std::size_t>(count);
            return;
        }
        count -= static_cast<long>(src->pub.bytes_in_buffer);
        src->pub.bytes_in_buffer = 0;
        SourceFill(cinfo);
    }
}

void SourceTerm(j_decompress_ptr) {}

// Creates the decompressor over `data` (or, with `source`, over a reader) and reads the
// header; false with `error` when there is no image. Called after the caller's setjmp, which
// libjpeg's errors jump back to.
bool StartReading(jpeg_decompress_struct* cinfo, const std::uint8_t* data, unsigned long size,
                  std::string* error, ReaderSource* source = nullptr) {
    jpeg_create_decompress(cinfo);
    if (source) {
        source->pub.init_source = SourceInit;
        source->pub.fill_input_buffer = SourceFill;
        source->pub.skip_input_data = SourceSkip;
        source->pub.resync_to_restart = jpeg_resync_to_restart;
        source->pub.term_source = SourceTerm;
        source->pub.next_input_byte = nullptr;
        source->pub.bytes_in_buffer = 0;
        cinfo->src = &source->pub;
    } else {
        jpeg_mem_src(cinfo, data, size);
    }
    if (jpeg_read_header(cinfo, TRUE) == JPEG_HEADER_OK) return true;
    *error = "JPEG: no image in the file";
    return false;
}

// Both readers refuse data too short to hold a JPEG before libjpeg sees it.
bool LongEnough(Bytes data, std::string& error) {
    if (data.size() >= 4) return true;
    error = "JPEG: the file is too short";
    return false;
}

bool ValidScale(int denom) {
    return denom == 1 || denom == 2 || denom == 4 || denom == 8;
}

// The part that may longjmp. `out` and `row` live in the caller's frame.
bool DecodeJpegInner(const std::uint8_t* data, unsigned long size, const DecodeRequest* request,
                     Image* out, std::vector<std::uint8_t>* row, std::string* error,
                     ReaderSource* source = nullptr) {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    cinfo.err = InstallErrorManager(err);
    if (setjmp(err.jump)) {
        *error = std::string("JPEG: ") + err.message;
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    if (!StartReading(&cinfo, data, size, error, source)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    const int srcW = static_cast<int>(cinfo.image_width);
    const int srcH = static_cast<int>(cinfo.image_height);
    if (!SizeAcceptable(srcW, srcH, request->maxPixels)) {
        *error = "JPEG: image size " + std::to_string(srcW) + "x" + std::to_string(srcH) +
                 " is not supported";
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    int denom = request->jpegScale ? request->jpegScale(srcW, srcH) : 1;
    if (!ValidScale(denom)) denom = 1;
    cinfo.scale_num = 1;
    cinfo.scale_denom = static_cast<unsigned>(denom);

    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    if (cmyk) {
        cinfo.out_color_space = JCS_CMYK;
    } else if (cinfo.num_components == 1 || cinfo.num_components == 3) {
        cinfo.out_color_space = JCS_EXT_RGB;
    } else {
        *error =
            "JPEG: " + std::to_string(cinfo.num_components) + " colour components not supported";
        jpeg_destroy_decompress(&cinfo);
        return false;
    }

    jpeg_start_decompress(&cinfo);
    const int w = static_cast<int>(cinfo.output_width);
    const int h = static_cast<int>(cinfo.output_height);
    if (!out->CreateUninitialized(w, h)) {
        *error = "JPEG: cannot hold a " + std::to_string(w) + "x" + std::to_string(h) + " image";
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    if (cmyk) row->resize(static_cast<std::size_t>(w) * 4);
    // Adobe writers store CMYK inverted (0 = full ink); others store plain ink amounts.
    const bool inverted = cinfo.saw_Adobe_marker;

    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = static_cast<int>(cinfo.output_scanline);
        if (!cmyk) {
            JSAMPROW rows[4];
            int n = 0;
            for (; n < 4 && y + n < h; ++n) rows[n] = out->Row(y + n);
            jpeg_read_scanlines(&cinfo, rows, static_cast<JDIMENSION>(n));
            continue;
        }
        JSAMPROW r = row->data();
        if (jpeg_read_scanlines(&cinfo, &r, 1) != 1) break;
        std::uint8_t* d = out->Row(y);
        const std::uint8_t* s = row->data();
        for (int x = 0; x < w; ++x, s += 4, d += 3) {
            unsigned c = s[0], m = s[1], yy = s[2], k = s[3];
            if (!inverted) {
                c = 255 - c;
                m = 255 - m;
                yy = 255 - yy;
                k = 255 - k;
            }
            d[0] = static_cast<std::uint8_t>((c * k + 127) / 255);
            d[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
            d[2] = static_cast<std::uint8_t>((yy * k + 127) / 255);
        }
    }
    // Rows a broken CMYK file did not deliver stay black, as if the buffer had been cleared.
    if (cinfo.output_scanline < cinfo.output_height) {
        const int from = static_cast<int>(cinfo.output_scanline);
        std::memset(out->Row(from), 0, out->Stride() * static_cast<std::size_t>(h - from));
    }
    jpeg_finish_decompress(&cinfo);
    const bool truncated = err.truncated;
    jpeg_destroy_decompress(&cinfo);
    out->Info().nSourceWidth = srcW;
    out->Info().nSourceHeight = srcH;
    if (truncated) {
        *error = "JPEG: the file ends before the image data";
        return false;
    }
    return true;
}

bool ReadJpegSizeInner(const std::uint8_t* data, unsigned long size, int* width, int* height,
                       std::string* error) {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    cinfo.err = InstallErrorManager(err);
    if (setjmp(err.jump)) {
        *error = std::string("JPEG: ") + err.message;
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    const bool ok = StartReading(&cinfo, data, size, error);
    if (ok) {
        *width = static_cast<int>(cinfo.image_width);
        *height = static_cast<int>(cinfo.image_height);
    }
    jpeg_destroy_decompress(&cinfo);
    return ok;
}

// Compressed bytes go straight into a std::string.
struct StringDestination {
    jpeg_destination_mgr pub;
    std::string* out;
    JOCTET buffer[65536];
};

void DestInit(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<StringDestination*>(cinfo->dest);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = sizeof dest->buffer;
}

boolean DestEmpty(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<StringDestination*>(cinfo->dest);
    dest->out->append(reinterpret_cast<const char*>(dest->buffer), sizeof dest->buffer);
    DestInit(cinfo);
    return TRUE;
}

void DestTerm(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<StringDestination*>(cinfo->dest);
    dest->out->append(reinterpret_cast<const char*>(dest->buffer),
                      sizeof dest->buffer - dest->pub.free_in_buffer);
}

bool EncodeJpegInner(const Image* img, int quality, StringDestination* dest, std::string* error) {
    jpeg_compress_struct cinfo;
    ErrorManager err;
    cinfo.err = InstallErrorManager(err);
    if (setjmp(err.jump)) {
        *error = std::string("JPEG: ") + err.message;
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    dest->pub.init_destination = DestInit;
    dest->pub.empty_output_buffer = DestEmpty;
    dest->pub.term_destination = DestTerm;
    cinfo.dest = &dest->pub;
    cinfo.image_width = static_cast<JDIMENSION>(img->Width());
    cinfo.image_height = static_cast<JDIMENSION>(img->Height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_RGB;
    jpeg_set_defaults(&cinfo);  // sequential Huffman coding: a baseline JPEG
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg's API takes non-const rows but only reads them.
        JSAMPROW row = const_cast<JSAMPROW>(img->Row(static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

}  // namespace

bool DecodeJpegFrom(Bytes head, const ReadMore& read, const DecodeRequest& request, Image& out,
                    std::string& error) {
    out.Clear();
    Image result;
    result.Info() = out.Info();
    std::vector<std::uint8_t> row;
    std::string readError;
    auto source = std::make_unique<ReaderSource>();
    source->head = head.data();
    source->headSize = head.size();
    source->read = &read;
    source->readError = &readError;
    source->started = false;
    if (!DecodeJpegInner(nullptr, 0, &request, &result, &row, &error, source.get())) {
        if (!readError.empty()) error = readError;
        return false;
    }
    out.Transfer(result);
    return true;
}

bool DecodeJpeg(Bytes data, const DecodeRequest& request, Image& out, std::string& error) {
    out.Clear();
    if (!LongEnough(data, error)) return false;
    Image result;
    result.Info() = out.Info();
    std::vector<std::uint8_t> row;
    if (!DecodeJpegInner(data.data(), static_cast<unsigned long>(data.size()), &request, &result,
                         &row, &error)) {
        return false;
    }
    out.Transfer(result);
    return true;
}

bool ReadJpegSize(Bytes data, int& width, int& height, std::string& error) {
    if (!LongEnough(data, error)) return false;
    return ReadJpegSizeInner(data.data(), static_cast<unsigned long>(data.size()), &width, &height,
                             &error);
}

bool EncodeJpeg(const Image& img, int quality, std::string& out, std::string& error) {
    out.clear();
    if (!img.IsValid()) {
        error = "JPEG: no image to encode";
        return false;
    }
    if (quality < 1) quality = 1;
    if (quality > 100) quality = 100;
    auto dest = std::make_unique<StringDestination>();
    dest->out = &out;
    if (!EncodeJpegInner(&img, quality, dest.get(), &error)) {
        out.clear();
        return false;
    }
    return true;
}

bool SaveJpeg(const Image& img, const std::string& path, int quality, std::string& error,
              bool scratch) {
    std::string bytes;
    if (!EncodeJpeg(img, quality, bytes, error)) return false;
    return scratch ? platform::WriteScratchFileAtomically(path, bytes, &error)
                   : platform::WriteFileAtomically(path, bytes, &error);
}

}  // namespace image
