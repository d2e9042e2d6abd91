// The GIF reader: the whole file is read into one buffer, the first image's
// data sub-blocks are joined into one contiguous run (in place, at the
// buffer's start) and decoded (LZW, least significant bit first) into one
// palette index per pixel.
//
// Every byte is read through a bounds check: positions past the file's end,
// and past the joined image data for the decoder, read as 0, as if zero bytes
// followed.  So neither a truncated file nor a sub-block length that runs past
// the end reads outside the buffer.  The code table is cleared at the start
// of each load.
#include "graphic/kdsgif.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "graphic/kdserror.h"

namespace {

// Zero bytes behind the gathered image data that a code reaching past the data
// may still read; decoding stops at their end.
constexpr std::size_t kPadding = 256;
constexpr int kTableSize = 4096;
constexpr int kStackSize = 4097;

// Rows of the palette used when a file has no global colour table; entry i
// takes row i mod 16.
constexpr unsigned char kDefaultPalette[16][3] = {
    {0, 0, 0},       {0, 0, 128},     {0, 128, 0},     {0, 128, 128},
    {128, 0, 0},     {128, 0, 128},   {128, 128, 0},   {200, 200, 200},
    {100, 100, 100}, {100, 100, 255}, {100, 255, 100}, {100, 255, 255},
    {255, 100, 100}, {255, 100, 255}, {255, 255, 100}, {255, 255, 255}};

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
using Bytes = std::unique_ptr<unsigned char[], FreeDeleter>;

void Message(const char* text) { std::fprintf(stderr, " %s", text); }

// One load: the buffers, the gathered comment and the decoder's state.
class GifReader {
 public:
  ~GifReader() {
    std::free(pixels_);
    std::free(comment_);
  }
  int32_t Load(const char* path, KDS_GifImage* image);

 private:
  unsigned char At(std::size_t pos) const { return pos < length_ ? file_[pos] : 0; }
  unsigned Word(std::size_t pos) const { return At(pos) | (At(pos + 1) << 8); }
  // Passes over data sub-blocks from `pos`; returns the position behind the
  // terminating block (or the file's end).
  std::size_t SkipSubBlocks(std::size_t pos) const;
  std::size_t ReadComment(std::size_t pos);
  std::size_t SkipImage(std::size_t pos) const;
  // Decodes the image whose descriptor starts at `pos` (behind 0x2C); false
  // when its pixel buffer cannot be had.
  bool DecodeImage(std::size_t* pos, KDS_GifImage* image);
  void Decode(int minCodeSize, long width, long height, bool interlaced);
  int ReadCode();
  int32_t Fail(const char* text, KDS_GifImage* image);

  Bytes file_;
  std::size_t length_ = 0;      // bytes of the file
  std::size_t dataLength_ = 0;  // gathered image data bytes
  char* comment_ = nullptr;
  std::size_t commentLength_ = 0;
  unsigned char* pixels_ = nullptr;
  bool interlaced_ = false;

  // Decoder.
  std::size_t bitPos_ = 0;
  int codeSize_ = 0;
  int rootMask_ = 0;  // M: codes up to it stand for themselves
  unsigned short prefix_[kTableSize] = {};
  unsigned char suffix_[kTableSize] = {};
  unsigned char stack_[kStackSize] = {};
};

std::size_t GifReader::SkipSubBlocks(std::size_t pos) const {
  while (pos < length_) {
    const unsigned n = At(pos);
    pos += 1 + n;
    if (n == 0) break;
  }
  return pos;
}

std::size_t GifReader::ReadComment(std::size_t pos) {
  std::string text;
  while (pos < length_) {
    const unsigned n = At(pos++);
    if (n == 0) break;
    for (unsigned i = 0; i < n && pos < length_; ++i) text.push_back(static_cast<char>(At(pos++)));
    if (pos >= length_) break;
  }
  if (text.empty()) return pos;
  char* joined = static_cast<char*>(std::realloc(comment_, commentLength_ + text.size() + 1));
  if (!joined) {
    Message("couldn't malloc space for comments\n");
    return pos;
  }
  std::memcpy(joined + commentLength_, text.data(), text.size());
  commentLength_ += text.size();
  joined[commentLength_] = '\0';
  comment_ = joined;
  return pos;
}

std::size_t GifReader::SkipImage(std::size_t pos) const {
  const unsigned packed = At(pos + 8);
  pos += 9;
  if (packed & 0x80) pos += 3u * (1u << ((packed & 7) + 1));
  return SkipSubBlocks(pos + 1);  // behind the code-size byte
}

int GifReader::ReadCode() {
  // The code's bits lie in at most three bytes; bytes behind the data (the
  // padding) are 0.
  const std::size_t byte = bitPos_ >> 3;
  const auto at = [&](std::size_t i) -> unsigned { return i < dataLength_ ? file_[i] : 0; };
  const unsigned long raw =
      at(byte) | (at(byte + 1) << 8) | (static_cast<unsigned long>(at(byte + 2)) << 16);
  const int code = static_cast<int>((raw >> (bitPos_ & 7)) & ((1u << codeSize_) - 1));
  bitPos_ += static_cast<std::size_t>(codeSize_);
  return code;
}

void GifReader::Decode(int minCodeSize, long width, long height, bool interlaced) {
  const long total = width * height;
  // A code size the format does not allow (the clear code would lie outside
  // the 12-bit table) decodes nothing: the pixels stay 0.
  if (total <= 0 || minCodeSize > 11) return;
  const int clear = 1 << minCodeSize;
  const int end = clear + 1;
  const int firstFree = clear + 2;
  // Decoding stops once a code would start behind the padding.
  const std::size_t bitEnd = (dataLength_ + kPadding) * 8;

  // Output position: a running index, or row, column and pass when
  // interlaced.
  static constexpr long kPassStart[4] = {0, 4, 2, 1};
  static constexpr long kPassStep[4] = {8, 8, 4, 2};
  long written = 0;
  long row = 0, column = 0;
  int pass = 0;
  const auto output = [&](unsigned char value) {
    ++written;
    if (!interlaced) {
      pixels_[written - 1] = value;
      return;
    }
    if (pass > 3) return;  // behind the last pass's last row
    pixels_[row * width + column] = value;
    if (++column < width) return;
    column = 0;
    row += kPassStep[pass];
    while (row >= height && ++pass <= 3) row = kPassStart[pass];
  };

  codeSize_ = minCodeSize + 1;
  int limit = 1 << codeSize_;
  int nextFree = firstFree;
  int previous = 0;
  int first = 0;
  const auto more = [&] { return bitPos_ + static_cast<std::size_t>(codeSize_) <= bitEnd; };

  if (!more()) return;
  int code = ReadCode();
  while (code != end) {
    if (code == clear) {
      codeSize_ = minCodeSize + 1;
      limit = 1 << codeSize_;
      nextFree = firstFree;
      if (!more()) break;
      code = ReadCode();
      previous = code;
      first = code & rootMask_;
      output(static_cast<unsigned char>(first));
    } else {
      if (nextFree >= kTableSize) break;  // table full and no clear code came
      int depth = 0;
      int c = code;
      if (c >= nextFree) {
        stack_[depth++] = static_cast<unsigned char>(first);
        c = previous;
      }
      bool overflow = false;
      while (c > rootMask_) {
        if (depth >= kStackSize) {
          overflow = true;
          break;
        }
        stack_[depth++] = suffix_[c];
        c = prefix_[c];
      }
      if (overflow || depth >= kStackSize) break;
      first = c & rootMask_;
      stack_[depth++] = static_cast<unsigned char>(first);
      if (interlaced) {
        while (depth > 0 && written < total) output(stack_[--depth]);
      } else {
        // The string's first pixel is on top of the stack.
        const long n = std::min<long>(depth, total - written);
        unsigned char* out = pixels_ + written;
        for (long i = 0; i < n; ++i) out[i] = stack_[depth - 1 - i];
        written += n;
      }
      prefix_[nextFree] = static_cast<unsigned short>(previous);
      suffix_[nextFree] = static_cast<unsigned char>(first);
      ++nextFree;
      previous = code;
      if (nextFree >= limit && codeSize_ < 12) {
        limit <<= 1;
        ++codeSize_;
      }
    }
    if (written >= total || !more()) break;
    code = ReadCode();
  }
}

bool GifReader::DecodeImage(std::size_t* pos, KDS_GifImage* image) {
  std::size_t p = *pos;
  const long width = static_cast<long>(Word(p + 4));
  const long height = static_cast<long>(Word(p + 6));
  const unsigned packed = At(p + 8);
  const bool interlaced = (packed & 0x40) != 0;
  p += 9;
  if (packed & 0x80) {
    const unsigned entries = 1u << ((packed & 7) + 1);
    for (unsigned i = 0; i < entries; ++i, p += 3) {
      image->red[i] = At(p);
      image->green[i] = At(p + 1);
      image->blue[i] = At(p + 2);
    }
  }
  const int minCodeSize = At(p++);

  // The data sub-blocks, joined.
  while (p < length_) {
    const unsigned n = At(p++);
    if (n == 0) break;
    const std::size_t take = std::min<std::size_t>(n, length_ - p);
    // Gathered in place: the data moves towards the file's start, never
    // past the bytes still to be read (each sub-block gives up its length
    // byte).
    std::memmove(file_.get() + dataLength_, file_.get() + p, take);
    dataLength_ += take;
    p += take;
  }
  *pos = p;

  const std::size_t count = static_cast<std::size_t>(width * height);
  pixels_ = static_cast<unsigned char*>(std::calloc(count > 0 ? count : 1, 1));
  if (!pixels_) return false;
  Decode(minCodeSize, width, height, interlaced);

  image->width = static_cast<int32_t>(width);
  image->height = static_cast<int32_t>(height);
  image->kind = 0;
  image->reserved1 = 0;
  image->reserved2 = 0;
  interlaced_ = interlaced;
  return true;
}

int32_t GifReader::Fail(const char* text, KDS_GifImage* image) {
  Message(text);
  image->pixels = nullptr;
  image->comment = nullptr;
  return KDS_ERR_MEMORY_ALLOC;
}

int32_t GifReader::Load(const char* path, KDS_GifImage* image) {
  image->pixels = nullptr;
  image->comment = nullptr;
  std::FILE* f = path ? std::fopen(path, "rb") : nullptr;
  if (!f) return Fail("can't open file", image);
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
    std::fclose(f);
    return Fail("GIF data read failed", image);
  }
  length_ = static_cast<std::size_t>(size);
  file_.reset(static_cast<unsigned char*>(std::calloc(length_ + kPadding, 1)));
  if (!file_) {
    std::fclose(f);
    return Fail("not enough memory to read gif file", image);
  }
  const std::size_t got = std::fread(file_.get(), 1, length_, f);
  std::fclose(f);
  if (got < length_) return Fail("GIF data read failed", image);

  const char* version = nullptr;
  if (length_ >= 6 && std::memcmp(file_.get(), "GIF87a", 6) == 0) version = "87";
  if (length_ >= 6 && std::memcmp(file_.get(), "GIF89a", 6) == 0) version = "89";
  if (!version) return Fail("not a GIF file", image);

  const unsigned packed = At(10);
  const int bits = static_cast<int>(packed & 7) + 1;
  if (version[1] == '7' && At(12) != 0) return Fail("corrupt GIF file (screen descriptor)", image);
  rootMask_ = (1 << bits) - 1;
  std::size_t pos = 13;
  if (packed & 0x80) {
    for (int i = 0; i < (1 << bits); ++i, pos += 3) {
      image->red[i] = At(pos);
      image->green[i] = At(pos + 1);
      image->blue[i] = At(pos + 2);
    }
  } else {
    for (int i = 0; i < 256; ++i) {
      image->red[i] = kDefaultPalette[i % 16][0];
      image->green[i] = kDefaultPalette[i % 16][1];
      image->blue[i] = kDefaultPalette[i % 16][2];
    }
  }

  bool decoded = false;
  while (pos < length_) {
    const unsigned block = At(pos);
    if (block == 0x21) {
      const unsigned label = At(pos + 1);
      pos += 2;
      if (label == 0xFE) {
        pos = ReadComment(pos);
      } else if (label == 0x01) {
        const unsigned n = At(pos);
        pos += 1 + (n > 12 ? n : 12);
        pos = SkipSubBlocks(pos);
      } else {
        pos = SkipSubBlocks(pos);
      }
    } else if (block == 0x2C) {
      ++pos;
      if (decoded) {
        pos = SkipImage(pos);
      } else {
        if (!DecodeImage(&pos, image)) return Fail("couldn't malloc 'pic8'", image);
        decoded = true;
      }
    } else if (block == 0x3B || pos + 1 >= length_) {
      break;
    } else {
      char text[64];
      std::snprintf(text, sizeof text, "Unknown block type (0x%02x) at offset 0x%x", block,
                    static_cast<unsigned>(pos));
      if (!decoded) return Fail(text, image);
      Message(text);
      break;
    }
  }
  file_.reset();
  if (!decoded) return Fail("no image data found in GIF file", image);

  image->pixels = pixels_;
  image->comment = comment_;
  std::snprintf(image->fullDescription, sizeof image->fullDescription,
                "GIF%s, %d bits per pixel, %sinterlaced.  (%ld bytes)", version, bits,
                interlaced_ ? "" : "non-", size);
  std::snprintf(image->shortDescription, sizeof image->shortDescription, "%dx%d GIF%s.",
                image->width, image->height, version);
  pixels_ = nullptr;
  comment_ = nullptr;
  return KDS_OK;
}

}  // namespace

extern "C" int32_t KDS_LoadGIF(const char* path, KDS_GifImage* image) {
  if (!image) {
    Message("can't open file");
    return KDS_ERR_MEMORY_ALLOC;
  }
  // The reader carries the code table and the output stack (about 16 KB):
  // kept off the caller's stack, and fresh for every load.
  std::unique_ptr<GifReader> reader(new (std::nothrow) GifReader());
  if (!reader) {
    image->pixels = nullptr;
    image->comment = nullptr;
    Message("not enough memory to read gif file");
    return KDS_ERR_MEMORY_ALLOC;
  }
  return reader->Load(path, image);
}

extern "C" void KDS_FreeGIF(KDS_GifImage* image) {
  if (!image) return;
  std::free(image->pixels);
  image->pixels = nullptr;
  std::free(image->comment);
  image->comment = nullptr;
}
