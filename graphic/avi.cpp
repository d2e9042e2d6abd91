// Movie output: AVI movies assembled here, MPEG movies through the encoder
// program.  Frames are read, quantised, scaled and written with Magick++.
#include "graphic/avi.h"

#include <Magick++.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/dbg.h"
#include "base/env.h"
#include "base/file_detail.h"
#include "base/fname.h"
#include "base/process.h"
#include "graphic/avi_detail.h"

namespace {

// GUI message numbers the writers answer with.
constexpr int32_t kNoMemory = 8;
constexpr int32_t kBadFrameType = 23;
constexpr int32_t kCannotCreateAvi = 62;
constexpr int32_t kPathTooLong = 115;
constexpr int32_t kCancelled = 118;
constexpr int32_t kBadMovieName = 280;
constexpr int32_t kNoTempDir = 500;
constexpr int32_t kNoFrames = 501;
constexpr int32_t kCannotCreateParameters = 502;
constexpr int32_t kNoBinDir = 503;
constexpr int32_t kEncoderFailed = 506;
constexpr int32_t kEncoderRefused = 509;

// Exit code of the encoder for a parameter file it cannot take.
constexpr int kEncoderBadParameters = 17;

// Longest path the writers build (without the terminator).
constexpr std::size_t kMaxPath = 260;

MovieCallback g_callback = nullptr;

// Reports progress; true when the callback asks to cancel.
bool cancelled(int32_t total, int32_t index, int32_t phase) {
  if (g_callback == nullptr) return false;
  int32_t abort = 0;
  g_callback(total, index, phase, &abort);
  return abort != 0;
}

// The frame base name "<TMP_DIR>/<movie's file name>_wsp_"; 0 or a message number.
int32_t frameBaseName(const char* movie, std::string* base) {
  FlnComponents movie_parts;
  if (movie == nullptr || FlnSplit(movie, &movie_parts) != 0) return kBadMovieName;
  char directory[kMaxPath + 2];
  if (EnvGet("TMP_DIR", directory, kMaxPath + 1) != 0) return kNoTempDir;
  std::size_t length = std::strlen(directory);
  if (length == 0 || (directory[length - 1] != '/' && directory[length - 1] != '\\')) {
    if (length + 1 > kMaxPath) return kPathTooLong;
    directory[length++] = '/';
    directory[length] = '\0';
  }
  FlnComponents parts;
  if (FlnSplit(directory, &parts) != 0) return kNoTempDir;
  const std::string name = std::string(movie_parts.fnc_name) + "_wsp_";
  if (name.size() >= sizeof parts.fnc_name) return kPathTooLong;
  std::memcpy(parts.fnc_name, name.c_str(), name.size() + 1);
  parts.fnc_ext[0] = '\0';
  char built[kMaxPath + 1];
  if (FlnBuild(&parts, nullptr, built, sizeof built) != 0) return kBadMovieName;
  *base = built;
  return 0;
}

// "<base><k>[_<w>]<extension>"
std::string frameName(const std::string& base, int32_t k, long workspace, const char* extension) {
  std::string name = base + std::to_string(k);
  if (workspace >= 0) name += "_" + std::to_string(workspace);
  return name + extension;
}

// "<movie>[_<w>]<extension>", written with "/".
std::string movieFileName(const char* movie, long workspace, const char* extension) {
  std::string name = file_detail::Native(movie);
  if (workspace >= 0) name += "_" + std::to_string(workspace);
  return name + extension;
}

bool readImage(const std::string& path, Magick::Image* image) {
  try {
    image->quiet(true);
    image->read(path);
    return image->columns() > 0 && image->rows() > 0;
  } catch (const std::exception&) {
    return false;
  }
}

uint8_t toByte(Magick::Quantum q) { return MagickCore::ScaleQuantumToChar(q); }

// Little-endian output of the AVI header.
class Bytes {
 public:
  void fourcc(const char* code) { data_.insert(data_.end(), code, code + 4); }
  void u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) data_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void u16(uint16_t v) {
    data_.push_back(static_cast<uint8_t>(v));
    data_.push_back(static_cast<uint8_t>(v >> 8));
  }
  void zeros(std::size_t n) { data_.insert(data_.end(), n, 0); }
  void raw(const std::vector<uint8_t>& bytes) {
    data_.insert(data_.end(), bytes.begin(), bytes.end());
  }
  std::size_t size() const { return data_.size(); }
  const std::vector<uint8_t>& data() const { return data_; }

 private:
  std::vector<uint8_t> data_;
};

// One encoded frame.
struct Frame {
  std::vector<uint8_t> data;
};

// Bottom-up BGR rows padded to 4 bytes.
bool encodeBitmap(Magick::Image& image, Frame* frame) {
  const uint32_t width = static_cast<uint32_t>(image.columns());
  const uint32_t height = static_cast<uint32_t>(image.rows());
  const uint32_t row_bytes = movie_detail::RowBytes24(width);
  const MagickCore::PixelPacket* pixels = image.getConstPixels(0, 0, width, height);
  if (pixels == nullptr) return false;
  frame->data.assign(static_cast<std::size_t>(row_bytes) * height, 0);
  for (uint32_t row = 0; row < height; ++row) {
    uint8_t* out = frame->data.data() + static_cast<std::size_t>(height - 1 - row) * row_bytes;
    const MagickCore::PixelPacket* in = pixels + static_cast<std::size_t>(row) * width;
    for (uint32_t x = 0; x < width; ++x) {
      *out++ = toByte(in[x].blue);
      *out++ = toByte(in[x].green);
      *out++ = toByte(in[x].red);
    }
  }
  return true;
}

bool encodeRunLength(Magick::Image& image, Frame* frame) {
  const uint32_t width = static_cast<uint32_t>(image.columns());
  const uint32_t height = static_cast<uint32_t>(image.rows());
  if (image.getConstPixels(0, 0, width, height) == nullptr) return false;
  const MagickCore::IndexPacket* indexes = image.getConstIndexes();
  if (indexes == nullptr) return false;
  std::vector<uint8_t> indices(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < indices.size(); ++i)
    indices[i] = static_cast<uint8_t>(indexes[i] > 255 ? 255 : indexes[i]);
  frame->data = movie_detail::EncodeRunLength(indices.data(), width, height);
  return true;
}

// All frames reduced together to one palette of at most 256 colours.
bool quantize(std::vector<Magick::Image>& images) {
  try {
    if (!Magick::linkImages(images.begin(), images.end())) return false;
    MagickCore::QuantizeInfo info;
    MagickCore::GetQuantizeInfo(&info);
    info.number_colors = 256;
    info.tree_depth = 4;
    info.dither = MagickCore::MagickFalse;
    info.dither_method = MagickCore::NoDitherMethod;
    // The frames' own RGB: no conversion before the colours are counted.
    info.colorspace = MagickCore::sRGBColorspace;
    const bool ok = MagickCore::QuantizeImages(&info, images.front().image()) != 0;
    Magick::unlinkImages(images.begin(), images.end());
    return ok;
  } catch (const std::exception&) {
    return false;
  }
}

// The header part of the file, up to and including the "movi" code.
Bytes aviHeader(uint32_t frames, uint32_t movie_list_size, uint32_t width, uint32_t height,
                int bits, int32_t scale, int32_t rate, const std::vector<uint8_t>& palette,
                uint32_t colours_used) {
  const uint32_t p = bits == 8 ? 256 : 0;
  const uint32_t buffer = movie_detail::SuggestedBufferSize(width, height, bits);
  Bytes b;
  b.fourcc("RIFF");
  b.u32(2044 + movie_list_size + 16 * frames);
  b.fourcc("AVI ");
  b.fourcc("LIST");
  b.u32(214 + 4 * p);
  b.fourcc("hdrl");
  b.fourcc("avih");
  b.u32(56);
  b.u32(movie_detail::MicrosecondsPerFrame(scale, rate));
  b.u32(0);
  b.u32(0);
  b.u32(0x810);
  b.u32(frames);
  b.u32(0);
  b.u32(1);
  b.u32(buffer);
  b.u32(width);
  b.u32(height);
  b.zeros(16);
  b.fourcc("LIST");
  b.u32(138 + 4 * p);
  b.fourcc("strl");
  b.fourcc("strh");
  b.u32(56);
  b.fourcc("vids");
  if (bits == 8)
    b.fourcc("MRLE");
  else
    b.u32(0);
  b.u32(0);
  b.u16(0);
  b.u16(0);
  b.u32(0);
  b.u32(static_cast<uint32_t>(scale));
  b.u32(static_cast<uint32_t>(rate));
  b.u32(0);
  b.u32(frames);
  b.u32(buffer);
  b.u32(0xFFFFFFFFu);
  b.u32(0);
  b.u16(0);
  b.u16(0);
  b.u16(static_cast<uint16_t>(width));
  b.u16(static_cast<uint16_t>(height));
  b.fourcc("strf");
  b.u32(40 + 4 * p);
  b.u32(40);
  b.u32(width);
  b.u32(height);
  b.u16(1);
  b.u16(static_cast<uint16_t>(bits));
  b.u32(bits == 8 ? 1 : 0);
  b.u32(buffer);
  b.u32(2925);
  b.u32(2925);
  b.u32(colours_used);
  b.u32(0);
  if (bits == 8) {
    std::vector<uint8_t> entries(256 * 4, 0);
    std::copy_n(palette.begin(), std::min(palette.size(), entries.size()), entries.begin());
    b.raw(entries);
  }
  b.fourcc("strn");
  b.u32(13);
  b.raw(std::vector<uint8_t>{'V', 'i', 'd', 'e', 'o', ' ', 'S', 't', 'r', 'e', 'a', 'm', 0, 0});
  b.fourcc("JUNK");
  const uint32_t junk = 2032 - static_cast<uint32_t>(b.size());
  b.u32(junk);
  b.zeros(junk);
  b.fourcc("LIST");
  b.u32(movie_list_size);
  b.fourcc("movi");
  return b;
}

}  // namespace

namespace movie_detail {

uint32_t RowBytes24(uint32_t width) { return (3 * width + 3) / 4 * 4; }

uint32_t SuggestedBufferSize(uint32_t width, uint32_t height, int bits) {
  if (bits == 8) return height * (2 * width + 2) + 1;
  return height * RowBytes24(width);
}

uint32_t MicrosecondsPerFrame(int32_t scale, int32_t rate) {
  if (rate == 0) return 0;
  const double ms = static_cast<double>(scale) * 1000.0 / static_cast<double>(rate);
  if (!(ms >= 0.0) || ms >= 4294967.0) return 0;
  return static_cast<uint32_t>(ms) * 1000;
}

std::vector<uint8_t> EncodeRunLength(const uint8_t* indices, uint32_t width, uint32_t height) {
  std::vector<uint8_t> out;
  out.reserve(static_cast<std::size_t>(height) * 4 + 2);
  for (uint32_t r = height; r-- > 0;) {
    const uint8_t* row = indices + static_cast<std::size_t>(r) * width;
    uint32_t x = 0;
    while (x < width) {
      uint32_t run = 1;
      while (x + run < width && run < 255 && row[x + run] == row[x]) ++run;
      out.push_back(static_cast<uint8_t>(run));
      out.push_back(row[x]);
      x += run;
    }
    out.push_back(0);
    out.push_back(0);
  }
  out.push_back(0);
  out.push_back(1);
  return out;
}

double MpegFrameRate(int32_t rate_code) {
  switch (rate_code) {
    case 2:
      return 24.0;
    case 3:
      return 25.0;
    case 4:
      return 29.97;
    case 5:
      return 30.0;
    default:
      return 0.0;
  }
}

void MpegTargetSize(uint32_t width, uint32_t height, uint32_t* target_width,
                    uint32_t* target_height) {
  auto even = [](uint32_t v) { return v + (v & 1u); };
  uint32_t w = even(width);
  uint32_t h = even(height);
  if (w > 768 || h > 576) {
    const double rw = w / 768.0;
    const double rh = h / 576.0;
    if (rh >= rw) {
      h = 576;
      w = std::min<uint32_t>(even(static_cast<uint32_t>(w / rh)), 768);
    } else {
      w = 768;
      h = std::min<uint32_t>(even(static_cast<uint32_t>(h / rw)), 576);
    }
  }
  *target_width = w;
  *target_height = h;
}

int MpegConstrainedFlag(uint32_t width, uint32_t height, int32_t rate_code) {
  const uint32_t macroblocks = ((height + 15) / 16) * ((width + 15) / 16);
  return macroblocks <= 396 && macroblocks * MpegFrameRate(rate_code) <= 9900.0 ? 1 : 0;
}

std::string MpegParameterText(const std::string& pattern, int32_t frames, uint32_t width,
                              uint32_t height, int32_t rate_code) {
  const std::string w = std::to_string(width);
  const std::string h = std::to_string(height);
  const std::vector<std::string> lines = {
      "MPEG created by KORVEL",
      pattern,
      "-",
      "-",
      "-",
      "NUL",
      "2",
      std::to_string(frames),
      "0",
      "00:00:00:00",
      rate_code >= 4 ? "15" : "12",
      "3",
      "1",
      "0",
      w,
      h,
      "8",
      std::to_string(rate_code),
      "5760000.0",
      "150",
      "0",
      std::to_string(MpegConstrainedFlag(width, height, rate_code)),
      "1",
      "4",
      "1",
      "1",
      "1",
      "5",
      "5",
      "5",
      w,
      h,
      "0",
      "0",
      "1 1 1",
      "0 0 0",
      "0 0 0",
      "0 0 0",
      "0 0 0",
      "0",
      "1",
      "0",
      "0",
      "0",
      "0",
      "0",
      "0",
      "0",
      "0",
      "0",
      "2 2 11 11",
      "1 1 3 3",
      "1 1 7 7",
      "1 1 7 7",
      "1 1 3 3",
  };
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

}  // namespace movie_detail

namespace {

// Writes the whole buffer; false on a short write.
bool put(FILE* file, const void* data, std::size_t size) {
  return size == 0 || std::fwrite(data, 1, size, file) == size;
}

// The movie file: written beside its name and renamed into place when whole.
int32_t writeAviFile(const std::string& path, std::vector<Frame>& frames, uint32_t width,
                     uint32_t height, int bits, int32_t scale, int32_t rate,
                     const std::vector<uint8_t>& palette, uint32_t colours_used) {
  const uint32_t n = static_cast<uint32_t>(frames.size());
  // The RIFF sizes are 32 bits: a movie they cannot describe is not written.
  uint64_t list_size = 4;
  for (const Frame& f : frames) list_size += f.data.size() + 8;
  if (2044 + list_size + 16ull * n + 511 > UINT32_MAX) return kCannotCreateAvi;
  const uint32_t movie_list_size = static_cast<uint32_t>(list_size);
  std::string temp;
  const int fd = file_detail::CreateBeside(path, &temp);
  if (fd < 0) return kCannotCreateAvi;
  FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    close(fd);
    file_detail::CommitBeside(temp, path, false);
    return kCannotCreateAvi;
  }
  const char* code = bits == 8 ? "00dc" : "00db";
  const Bytes header =
      aviHeader(n, movie_list_size, width, height, bits, scale, rate, palette, colours_used);
  bool ok = put(file, header.data().data(), header.size());
  Bytes index;
  index.fourcc("idx1");
  index.u32(16 * n);
  uint32_t offset = 4;
  for (uint32_t i = 0; ok && i < n; ++i) {
    if (cancelled(static_cast<int32_t>(n), static_cast<int32_t>(i), MOVIE_PHASE_AVI_WRITE)) {
      std::fclose(file);
      file_detail::CommitBeside(temp, path, false);
      return kCancelled;
    }
    const uint32_t size = static_cast<uint32_t>(frames[i].data.size());
    Bytes chunk;
    chunk.fourcc(code);
    chunk.u32(size);
    ok = put(file, chunk.data().data(), chunk.size()) &&
         put(file, frames[i].data.data(), frames[i].data.size());
    std::vector<uint8_t>().swap(frames[i].data);
    index.fourcc(code);
    index.u32(0x10);
    index.u32(offset);
    index.u32(size);
    offset += size + 8;
  }
  const std::size_t length = header.size() + (movie_list_size - 4) + index.size();
  index.zeros((512 - length % 512) % 512);
  ok = ok && put(file, index.data().data(), index.size());
  ok = std::fclose(file) == 0 && ok;
  if (!file_detail::CommitBeside(temp, path, ok)) return kCannotCreateAvi;
  return 0;
}

}  // namespace

MovieCallback Movie_SetMovieCallback(MovieCallback callback) {
  g_callback = callback;
  return callback;
}

MovieCallback Movie_GetMovieCallback(void) { return g_callback; }

int32_t Movie_WriteAVIImage(const char* movie, long workspace, int32_t count, int32_t type,
                            int32_t scale, int32_t rate) {
  std::string base;
  if (const int32_t code = frameBaseName(movie, &base)) return code;

  // 24-bit frames are encoded as they are read; 8-bit frames wait for the
  // common palette.
  std::vector<Magick::Image> images;
  std::vector<Frame> frames;
  uint32_t width = 0;
  uint32_t height = 0;
  for (int32_t k = 0; k < count; ++k) {
    Magick::Image image;
    if (!readImage(frameName(base, k, workspace, ".bmp"), &image)) continue;
    if (type != 1 && type != 2) return kBadFrameType;
    if (frames.empty() && images.empty()) {
      width = static_cast<uint32_t>(image.columns());
      height = static_cast<uint32_t>(image.rows());
    }
    if (type == 2) {
      images.push_back(image);
      continue;
    }
    Frame frame;
    try {
      if (!encodeBitmap(image, &frame)) return kNoMemory;
    } catch (const std::exception&) {
      return kNoMemory;
    }
    frames.push_back(std::move(frame));
  }
  if (frames.empty() && images.empty()) return kNoFrames;

  const int bits = type == 2 ? 8 : 24;
  const uint32_t n = static_cast<uint32_t>(type == 2 ? images.size() : frames.size());
  std::vector<uint8_t> palette;
  uint32_t colours_used = 0;
  if (type == 2) {
    if (!quantize(images)) return kNoMemory;
    try {
      colours_used =
          static_cast<uint32_t>(std::min<std::size_t>(images.front().colorMapSize(), 256));
      for (uint32_t i = 0; i < colours_used; ++i) {
        const Magick::Color c = images.front().colorMap(i);
        palette.push_back(toByte(c.blueQuantum()));
        palette.push_back(toByte(c.greenQuantum()));
        palette.push_back(toByte(c.redQuantum()));
        palette.push_back(0);
      }
    } catch (const std::exception&) {
      return kNoMemory;
    }
    frames.resize(n);
  }
  for (uint32_t i = 0; i < n; ++i) {
    if (cancelled(static_cast<int32_t>(n), static_cast<int32_t>(i), MOVIE_PHASE_AVI_PREPARE))
      return kCancelled;
    if (type != 2) continue;
    try {
      if (!encodeRunLength(images[i], &frames[i])) return kNoMemory;
    } catch (const std::exception&) {
      return kNoMemory;
    }
    images[i] = Magick::Image();
  }
  return writeAviFile(movieFileName(movie, workspace, ".avi"), frames, width, height, bits, scale,
                      rate, palette, colours_used);
}

int32_t Movie_WriteMPEGImage(const char* movie, long workspace, int32_t count, int32_t rate_code) {
  std::string base;
  if (const int32_t code = frameBaseName(movie, &base)) return code;

  int32_t m = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  for (int32_t k = 0; k < count; ++k) {
    if (cancelled(count, k, MOVIE_PHASE_MPEG_PREPARE)) return kCancelled;
    Magick::Image image;
    if (!readImage(frameName(base, k, workspace, ".ppm"), &image)) continue;
    uint32_t w = 0;
    uint32_t h = 0;
    movie_detail::MpegTargetSize(static_cast<uint32_t>(image.columns()),
                                 static_cast<uint32_t>(image.rows()), &w, &h);
    const bool same_size = w == image.columns() && h == image.rows();
    if (!same_size || m != k) {
      try {
        if (!same_size) {
          Magick::Geometry size(w, h);
          size.aspect(true);
          image.scale(size);
        }
        image.write(frameName(base, m, workspace, ".ppm"));
      } catch (const std::exception&) {
        continue;
      }
    }
    width = w;
    height = h;
    ++m;
  }
  if (m == 0) return kNoFrames;

  // The encoder fills in the frame number at "%d"; a "%" of the name itself
  // is written "%%".
  std::string pattern;
  for (char c : base) pattern += c == '%' ? std::string("%%") : std::string(1, c);
  pattern += "%d";
  if (workspace >= 0) pattern += "_" + std::to_string(workspace);
  const std::string parameters = movieFileName(movie, workspace, ".par");
  {
    FILE* file = std::fopen(parameters.c_str(), "w");
    if (file == nullptr) return kCannotCreateParameters;
    const std::string text = movie_detail::MpegParameterText(pattern, m, width, height, rate_code);
    const bool ok = put(file, text.data(), text.size());
    if (std::fclose(file) != 0 || !ok) return kCannotCreateParameters;
  }

  char encoder[kMaxPath + 1];
  if (EnvGet("KORVEL_BIN", encoder, sizeof encoder) != 0 ||
      FlnEvaluatePath(encoder, sizeof encoder) != 0)
    return kNoBinDir;
  const std::string program = file_detail::NativeTrimmed(encoder) + "/MpegEnc";
  const std::string output = movieFileName(movie, workspace, ".mpg");

  if (cancelled(count, count, MOVIE_PHASE_MPEG_ENCODE)) return kCancelled;
  DbgPrintMessage(5, "Movie_WriteMPEGImage: \"%s\" \"%s\" \"%s\"", program.c_str(),
                  parameters.c_str(), output.c_str());
  const char* argv[] = {program.c_str(), parameters.c_str(), output.c_str(), nullptr};
  int exit_code = -1;
  if (PrcSpawn(argv, PRC_WAIT, &exit_code) != 0) return kEncoderFailed;
  if (exit_code == 0) return 0;
  return exit_code == kEncoderBadParameters ? kEncoderRefused : kEncoderFailed;
}
