// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/picture_decoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace qndl {
namespace {

// Pictures larger than this on a side are refused: nothing of the editor
// is that big, and a forged header must not make us allocate gigabytes.
inline constexpr unsigned kMaxSide = 16384;

// The base must stay the first member: libjpeg holds a pointer to it, which jpegErrorExit() casts
// back to the whole struct.
struct JpegErrors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// libjpeg requires that this hook does not return, so it jumps to the setjmp in decodeJpeg(),
// which must still be running.
void jpegErrorExit(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    std::longjmp(errors->jump, 1);
}

// Drops warnings and trace messages; damage that libjpeg can work around therefore still yields a
// picture.
void jpegSilence(j_common_ptr, int) {}

}  // namespace

// Checks the size before touching the bytes, so empty input is simply unknown. A match covers the
// signature only; decoding can still fail.
PictureKind pictureKindOf(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    static const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size >= 8 && std::memcmp(bytes, kPngSignature, 8) == 0) return PictureKind::kPng;
    if (size >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff) return PictureKind::kJpeg;
    return PictureKind::kUnknown;
}

juce::Image decodePng(const void* data, size_t size) {
    if (data == nullptr || size == 0) return {};
    png_image image;
    // libpng expects the struct zeroed with its version set before reading begins.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, data, size) == 0) return {};
    // The header's size is checked before the pixel buffer is allocated, which caps that buffer at
    // 16384 x 16384 x 4 bytes, or 1 GiB.
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
        png_image_free(&image);
        return {};
    }
    // Set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which depends on it. libpng then converts to four bytes per pixel.
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> rgba(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, which the width * 4 step below relies on.
    if (png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return {};
    }
    const int width = static_cast<int>(image.width), height = static_cast<int>(image.height);
    juce::Image picture(juce::Image::ARGB, width, height, false);
    juce::Image::BitmapData bitmap(picture, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y) {
        const unsigned char* in = rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
        for (int x = 0; x < width; ++x, in += 4) {
            // PixelARGB takes alpha first, while libpng delivers it last.
            juce::PixelARGB pixel(in[3], in[0], in[1], in[2]);
            pixel.premultiply();
            *reinterpret_cast<juce::PixelARGB*>(bitmap.getPixelPointer(x, y)) = pixel;
        }
    }
    return picture;
}

juce::Image decodeJpeg(const void* data, size_t size) {
    if (data == nullptr || size == 0) return {};
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = jpegErrorExit;
    errors.base.emit_message = jpegSilence;
    // The decoder's output lives in memory the jump back cannot lose track
    // of; the JUCE picture is made only after the decoder is done.
    std::vector<unsigned char> rgb;
    int width = 0, height = 0;
    // Returns 0 when first called. A later libjpeg error comes back here with 1, and the decoder's
    // memory is released before the empty image is returned.
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return {};
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, static_cast<const unsigned char*>(data), static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.image_width == 0 || info.image_height == 0 ||
        info.image_width > kMaxSide || info.image_height > kMaxSide) {
        jpeg_destroy_decompress(&info);
        return {};
    }
    // The output colour space has to be chosen between reading the header and starting; the three
    // bytes per pixel below depend on it.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    while (info.output_scanline < info.output_height) {
        // libjpeg advances output_scanline as it delivers rows. At a width of 100, row 2 starts at
        // byte 600.
        JSAMPROW rows[1] = {rgb.data() + static_cast<size_t>(info.output_scanline) * static_cast<size_t>(width) * 3};
        jpeg_read_scanlines(&info, rows, 1);
    }
    // May be called only once all rows have been read; otherwise libjpeg raises an error.
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);

    juce::Image picture(juce::Image::RGB, width, height, false);
    juce::Image::BitmapData bitmap(picture, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned char* in = rgb.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 3;
            bitmap.setPixelColour(x, y, juce::Colour(in[0], in[1], in[2]));
        }
    }
    return picture;
}

}  // namespace qndl
