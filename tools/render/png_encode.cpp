#include <png.h>

#include "picture.h"

// Through libpng's simplified interface, which keeps no state between calls
// and writes no time stamp: equal pictures give equal bytes.
bool EncodePng(const Picture& picture, std::vector<uint8_t>* bytes, std::string* why)
{
    bytes->clear();
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgb.size() != size_t(picture.width) * size_t(picture.height) * 3) {
        *why = "no picture to encode";
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(picture.width);
    image.height = png_uint_32(picture.height);
    image.format = PNG_FORMAT_RGB;
    const png_int_32 stride = png_int_32(picture.width * 3);
    png_alloc_size_t size = 0;
    // First the size, then the bytes.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, picture.rgb.data(), stride, nullptr) || size == 0) {
        *why = std::string("the PNG encoder failed: ") + image.message;
        png_image_free(&image);
        return false;
    }
    bytes->resize(size);
    if (!png_image_write_to_memory(&image, bytes->data(), &size, 0, picture.rgb.data(), stride, nullptr)) {
        *why = std::string("the PNG encoder failed: ") + image.message;
        png_image_free(&image);
        bytes->clear();
        return false;
    }
    bytes->resize(size);
    png_image_free(&image);
    return true;
}
