// The structural GIF check of the Tk view; see gif_check.h.
#include "platform/dialog/tk/gif_check.h"

namespace dmtk {

namespace {

int Word(const std::uint8_t* p) { return p[0] | (p[1] << 8); }

// Skips a chain of data sub-blocks from `pos` to just after its terminator;
// false when the data ends first.
bool SkipSubBlocks(const std::uint8_t* data, std::size_t size, std::size_t* pos) {
  while (*pos < size) {
    const std::size_t n = data[*pos];
    ++*pos;
    if (n == 0) return true;
    if (n > size - *pos) return false;
    *pos += n;
  }
  return false;
}

}  // namespace

bool GifLooksSound(const std::uint8_t* data, std::size_t size, int* width, int* height) {
  if (!data || size < 13 || size > kGifMaxBytes) return false;
  if (data[0] != 'G' || data[1] != 'I' || data[2] != 'F' || data[3] != '8' ||
      (data[4] != '7' && data[4] != '9') || data[5] != 'a')
    return false;
  const int w = Word(data + 6), h = Word(data + 8);
  if (w < 1 || h < 1 || w > kGifMaxSide || h > kGifMaxSide) return false;
  std::size_t pos = 13;
  if (data[10] & 0x80) {
    const std::size_t table = 3u << ((data[10] & 7) + 1);
    if (table > size - pos) return false;
    pos += table;
  }
  int frames = 0;
  while (pos < size) {
    const std::uint8_t block = data[pos++];
    if (block == 0x3B) {  // trailer
      if (frames == 0) return false;
      if (width) *width = w;
      if (height) *height = h;
      return true;
    }
    if (block == 0x21) {  // extension: label, then sub-blocks
      if (pos >= size) return false;
      ++pos;
      if (!SkipSubBlocks(data, size, &pos)) return false;
    } else if (block == 0x2C) {  // image descriptor
      if (size - pos < 9) return false;
      const int left = Word(data + pos), top = Word(data + pos + 2);
      const int fw = Word(data + pos + 4), fh = Word(data + pos + 6);
      const std::uint8_t flags = data[pos + 8];
      pos += 9;
      if (fw < 1 || fh < 1 || left + fw > w || top + fh > h) return false;
      if (flags & 0x80) {
        const std::size_t table = 3u << ((flags & 7) + 1);
        if (table > size - pos) return false;
        pos += table;
      }
      if (pos >= size) return false;
      const int minCode = data[pos++];
      if (minCode < 2 || minCode > 8) return false;
      if (!SkipSubBlocks(data, size, &pos)) return false;
      ++frames;
    } else {
      return false;
    }
  }
  return false;  // no trailer
}

}  // namespace dmtk
