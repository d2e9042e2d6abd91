// The SGI image reader.  Every offset and length the file declares is
// checked against the file's size and the row's length before it is used.
#include "graphic/kdssgi.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kHeader = 512;
constexpr uint16_t kMagic = 474;

uint16_t be16(const unsigned char* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t be32(const unsigned char* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

bool readFile(const char* path, std::vector<unsigned char>* bytes) {
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) {
    std::fprintf(stderr, "%s: %s\n", path, std::strerror(errno));
    return false;
  }
  unsigned char buffer[65536];
  std::size_t n = 0;
  bool ok = true;
  try {
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
      bytes->insert(bytes->end(), buffer, buffer + n);
  } catch (const std::bad_alloc&) {
    std::fputs("Out of memory!\n", stderr);
    ok = false;
  }
  if (std::ferror(f)) ok = false;
  std::fclose(f);
  return ok;
}

// Decodes one run-length row of `width` bytes from [p, end) into out; false
// when the row's data end early or would overrun the row.
bool decodeRow(const unsigned char* p, const unsigned char* end, unsigned char* out,
               std::size_t width) {
  std::size_t x = 0;
  while (p < end) {
    const unsigned char c = *p++;
    const std::size_t count = c & 0x7F;
    if (count == 0) return true;
    if (x + count > width) return false;
    if (c & 0x80) {
      if (static_cast<std::size_t>(end - p) < count) return false;
      std::memcpy(out + x, p, count);
      p += count;
    } else {
      if (p >= end) return false;
      std::memset(out + x, *p++, count);
    }
    x += count;
  }
  return true;  // the row's bytes ran out without an end mark
}

}  // namespace

extern "C" {

TK_RGBImageRec* tkRGBImageLoad(const char* path) {
  if (path == nullptr) return nullptr;
  std::vector<unsigned char> file;
  if (!readFile(path, &file)) return nullptr;
  if (file.size() < kHeader) return nullptr;
  const unsigned char* h = file.data();
  const uint16_t magic = be16(h);
  const unsigned storage = h[2];
  const unsigned bpc = h[3];
  const std::size_t xs = be16(h + 6);
  std::size_t ys = be16(h + 8);
  std::size_t zs = be16(h + 10);
  if (magic != kMagic || bpc != 1 || storage > 1) return nullptr;
  if (be16(h + 4) < 3) zs = 1;   // dimension 1 or 2: one channel
  if (be16(h + 4) == 1) ys = 1;  // dimension 1: one row
  if (xs == 0 || ys == 0 || zs == 0) return nullptr;
  const std::size_t size = file.size();
  // The file must hold what the header declares before anything is made.
  const std::size_t rows = ys * zs;
  if (storage == 0 && (size - kHeader) / xs / ys < zs) return nullptr;
  if (storage == 1 && (size - kHeader) / 8 < rows) return nullptr;
  std::vector<unsigned char> planes;
  const std::size_t used = zs < 3 ? zs : 3;
  try {
    planes.assign(xs * ys * used, 0);
  } catch (const std::bad_alloc&) {
    std::fputs("Out of memory!\n", stderr);
    return nullptr;
  }
  if (storage == 0) {
    for (std::size_t z = 0; z < used; ++z) {
      std::memcpy(&planes[z * xs * ys], h + kHeader + z * xs * ys, xs * ys);
    }
  } else {
    const unsigned char* starts = h + kHeader;
    const unsigned char* lengths = starts + rows * 4;
    for (std::size_t z = 0; z < used; ++z) {
      for (std::size_t y = 0; y < ys; ++y) {
        const std::size_t start = be32(starts + (z * ys + y) * 4);
        const std::size_t length = be32(lengths + (z * ys + y) * 4);
        if (start > size || length > size - start) return nullptr;
        if (!decodeRow(h + start, h + start + length, &planes[(z * ys + y) * xs], xs)) {
          return nullptr;
        }
      }
    }
  }
  auto* image = static_cast<TK_RGBImageRec*>(std::malloc(sizeof(TK_RGBImageRec)));
  unsigned char* data = static_cast<unsigned char*>(std::malloc(xs * ys * 3));
  if (image == nullptr || data == nullptr) {
    std::free(image);
    std::free(data);
    std::fputs("Out of memory!\n", stderr);
    return nullptr;
  }
  for (std::size_t i = 0; i < xs * ys; ++i) {
    for (std::size_t c = 0; c < 3; ++c) {
      const std::size_t z = c < used ? c : used - 1;
      data[3 * i + c] = planes[z * xs * ys + i];
    }
  }
  image->sizeX = static_cast<int32_t>(xs);
  image->sizeY = static_cast<int32_t>(ys);
  image->data = data;
  return image;
}

void tkRGBImageFree(TK_RGBImageRec* image) {
  if (image == nullptr) return;
  std::free(image->data);
  std::free(image);
}

}  // extern "C"
