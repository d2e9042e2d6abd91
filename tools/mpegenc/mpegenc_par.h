// The parameter file of the MPEG encoder program (MpegEnc): reading and
// checking it, and the ffmpeg argument vector that encodes the movie.
#ifndef KORVEL_TOOLS_MPEGENC_MPEGENC_PAR_H
#define KORVEL_TOOLS_MPEGENC_MPEGENC_PAR_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mpegenc {

// Number of lines of a parameter file.
constexpr int kParameterLines = 55;
// Exit code of the program for a parameter file it cannot read or take.
constexpr int kExitBadParameters = 17;

// What the encoder takes from the parameter file.
struct Parameters {
  std::string title;      // line 1
  std::string pattern;    // line 2: frame names, "%d" the frame number
  int32_t frames = 0;     // line 8
  int32_t gop = 0;        // line 11: frames in a group of pictures
  int32_t width = 0;      // line 15
  int32_t height = 0;     // line 16
  int32_t rate_code = 0;  // line 18: 2 (24), 3 (25), 4 (29.97), 5 (30 frames a second)
};

// Reads the text of a parameter file (LF or CRLF lines).  True with *out
// filled when it has the 55 lines and its values are ones the encoder
// takes; false with the reason in *error otherwise.
bool ReadParameters(const char* text, std::size_t size, Parameters* out, std::string* error);

// The frame rate of a code as ffmpeg takes it ("24", "25", "30000/1001",
// "30"); empty for another code.
std::string FrameRate(int32_t rate_code);

// A file name as ffmpeg takes it literally: a relative name gets "./" in
// front, so that no part of it reads as a protocol or an option.
std::string LiteralPath(const std::string& name);

// ffmpeg's argument vector (program name first) encoding the frames into
// an MPEG-1 stream in `movie`.
std::vector<std::string> FfmpegArguments(const Parameters& parameters, const std::string& movie);

}  // namespace mpegenc

#endif  // KORVEL_TOOLS_MPEGENC_MPEGENC_PAR_H
