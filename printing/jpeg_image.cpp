#include "printing/jpeg_image.h"

#include "foundation/files.h"
#include "printing/printout.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

namespace tobira {

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back to
// the decoding call with the library's message kept here.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    int warnings;
    // The header claims a size no form image has (the message holds it).
    bool tooLarge;
};

void exitWithError(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// A warning means damaged data (a file cut short is filled with grey): counted, and refused.
void keepWarning(j_common_ptr info, int level) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    if (level < 0) {
        if (errors->warnings++ == 0) (*info->err->format_message)(info, errors->message);
    }
}

// A form image is an A4 page: scanned at 600 dots per inch it is 7016 × 4961 pixels, at 850
// about 9930 × 7020. Larger sizes are refused before the picture is made, so a header that lies
// about its size cannot take the machine's memory.
constexpr unsigned kLongSide = 10000;
constexpr unsigned kShortSide = 7100;

bool oversized(unsigned width, unsigned height) {
    return std::max(width, height) > kLongSide || std::min(width, height) > kShortSide;
}

[[noreturn]] void damaged(const std::filesystem::path& file, const char* detail) {
    throw PrintError("印刷画像のファイルが壊れているため読めません。\r\n" + file.string() +
                     "\r\n(" + detail + ")");
}

// Plain C state only between setjmp and longjmp: nothing here needs a destructor.
bool decodeInto(const std::vector<std::uint8_t>& bytes, RasterImage& image, JpegErrors& errors) {
    jpeg_decompress_struct info;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = exitWithError;
    errors.manager.emit_message = keepWarning;
    errors.warnings = 0;
    errors.tooLarge = false;
    errors.message[0] = '\0';
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (oversized(info.image_width, info.image_height)) {
        std::snprintf(errors.message, sizeof errors.message, "%u×%u", info.image_width,
                      info.image_height);
        errors.tooLarge = true;
        jpeg_destroy_decompress(&info);
        return false;
    }
    if (info.jpeg_color_space != JCS_GRAYSCALE && info.jpeg_color_space != JCS_YCbCr &&
        info.jpeg_color_space != JCS_RGB) {
        std::snprintf(errors.message, sizeof errors.message, "%s",
                      "CMYK などの色の形式には対応していません");
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Four bytes a pixel, as a 32-bit Qt image keeps them.
    info.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    image.width = static_cast<int>(info.output_width);
    image.height = static_cast<int>(info.output_height);
    const size_t stride = static_cast<size_t>(image.width) * 4;
    try {
        image.pixels.resize(stride * static_cast<size_t>(image.height));
    } catch (const std::bad_alloc&) {
        std::snprintf(errors.message, sizeof errors.message, "%s", "メモリが足りません");
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.pixels.data() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return errors.warnings == 0;
}

bool encodeInto(int width, int height, const std::vector<std::uint8_t>& grey, int quality,
                unsigned char** buffer, unsigned long* size, JpegErrors& errors) {
    jpeg_compress_struct info;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = exitWithError;
    errors.message[0] = '\0';
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, buffer, size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        auto* row = const_cast<JSAMPLE*>(grey.data() + static_cast<size_t>(width) * info.next_scanline);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

RasterImage decodeJpeg(const std::vector<std::uint8_t>& bytes, const std::filesystem::path& file) {
    RasterImage image;
    JpegErrors errors;
    if (!decodeInto(bytes, image, errors)) {
        if (errors.tooLarge)
            throw PrintError("印刷画像が大きすぎるため読めません。\r\n" + file.string() + "\r\n(" +
                             errors.message + " 画素。用紙の画像は長い辺が" +
                             std::to_string(kLongSide) + "画素、短い辺が" +
                             std::to_string(kShortSide) + "画素までです)");
        damaged(file, errors.message);
    }
    return image;
}

RasterImage decodeJpegFile(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        throw PrintError("印刷画像のファイルがありません。\r\n" + file.string());
    std::string bytes;
    try {
        bytes = readFileBytes(file);
    } catch (const FileError&) {
        throw PrintError("印刷画像のファイルを読めません。\r\n" + file.string());
    }
    return decodeJpeg(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), file);
}

void writeGreyJpeg(const std::filesystem::path& file, int width, int height,
                   const std::vector<std::uint8_t>& grey, int quality) {
    if (width <= 0 || height <= 0 || grey.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        throw FileError("JPEG にする画像の大きさが正しくありません: " + file.string());
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    JpegErrors errors;
    const bool encoded = encodeInto(width, height, grey, quality, &buffer, &size, errors);
    const std::string bytes = encoded ? std::string(reinterpret_cast<const char*>(buffer), size) : std::string();
    std::free(buffer);
    if (!encoded) throw FileError(std::string("JPEG を作れませんでした: ") + errors.message);
    atomicWriteFile(file, bytes);
}

} // namespace tobira
