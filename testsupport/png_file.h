// PNG pictures read back in tests through libpng (the independent reader of
// the program's pictures).
#ifndef KORVEL_TESTSUPPORT_PNG_FILE_H
#define KORVEL_TESTSUPPORT_PNG_FILE_H

#include <png.h>

#include <string>
#include <vector>

namespace korvel_test {

struct Png {
  bool ok = false;
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;  // RGB, top row first
};

// The file's pixels as RGB; ok false when libpng cannot read it.
inline Png ReadPng(const std::string& path) {
  Png result;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return result;
  image.format = PNG_FORMAT_RGB;
  result.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return result;
  }
  result.ok = true;
  result.width = static_cast<int>(image.width);
  result.height = static_cast<int>(image.height);
  return result;
}

}  // namespace korvel_test

#endif  // KORVEL_TESTSUPPORT_PNG_FILE_H
