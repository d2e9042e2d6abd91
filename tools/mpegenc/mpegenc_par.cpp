/*
 * Turns the text of a parameter file into checked values, and those values into the argument
 * vector for ffmpeg. ReadParameters splits the text into lines, insists on their number first and
 * then checks the lines it uses in order, so the first bad one gives the error. FfmpegArguments
 * checks nothing itself and relies on values that passed there. The name pattern keeps its percent
 * signs all the way, because ffmpeg expands them.
 */
#include "tools/mpegenc/mpegenc_par.h"

#include <cerrno>
#include <cstdlib>

namespace mpegenc {
namespace {

// A decimal integer filling the whole line, within [low, high].
bool integer(const std::string& line, long low, long high, int32_t* value) {
  // Twelve characters hold a sign and all the limits used below; leading zeros count towards the
  // twelve.
  if (line.empty() || line.size() > 12) return false;
  std::size_t i = line[0] == '-' || line[0] == '+' ? 1 : 0;
  if (i == line.size()) return false;
  for (std::size_t j = i; j < line.size(); ++j)
    if (line[j] < '0' || line[j] > '9') return false;
  errno = 0;
  const long v = std::strtol(line.c_str(), nullptr, 10);
  if (errno != 0 || v < low || v > high) return false;
  *value = static_cast<int32_t>(v);
  return true;
}

// The pattern holds exactly one "%d"; any other "%" is written "%%".
bool validPattern(const std::string& pattern) {
  int conversions = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '\0') return false;
    if (pattern[i] != '%') continue;
    if (i + 1 == pattern.size()) return false;
    if (pattern[i + 1] == 'd')
      ++conversions;
    else if (pattern[i + 1] != '%')
      return false;
    // Steps over the second character of the pair, so in "a%%d" the d is plain text: that name has
    // no conversion and is refused.
    ++i;
  }
  return conversions == 1;
}

}  // namespace

bool ReadParameters(const char* text, std::size_t size, Parameters* out, std::string* error) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < size; ++i) {
    if (text[i] == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
      // One line too many settles the answer, so the rest of a long text is not split.
      if (lines.size() > kParameterLines) break;
    } else {
      line += text[i];
    }
  }
  // Text after the last line end counts as a line, but an empty rest does not.
  if (!line.empty()) lines.push_back(line);
  if (lines.size() != kParameterLines) {
    *error = "the parameter file has " +
             std::string(lines.size() > kParameterLines ? "more" : "fewer") + " than 55 lines";
    return false;
  }
  auto fail = [&](int number, const char* what) {
    *error = "line " + std::to_string(number) + ": " + what;
    return false;
  };
  // Filled apart from *out, which stays untouched when a check fails.
  Parameters p;
  int32_t value = 0;
  p.title = lines[0];
  p.pattern = lines[1];
  if (!validPattern(p.pattern))
    return fail(2, "the frame name pattern needs one %d (and %% for a percent sign)");
  if (!integer(lines[6], 2, 2, &value)) return fail(7, "only PPM input (2) is read");
  if (!integer(lines[7], 1, 1000000, &p.frames)) return fail(8, "bad number of frames");
  if (!integer(lines[8], 0, 0, &value)) return fail(9, "the first frame must be number 0");
  if (!integer(lines[10], 1, 1000, &p.gop)) return fail(11, "bad group-of-pictures size");
  if (!integer(lines[12], 1, 1, &value)) return fail(13, "only MPEG-1 streams (1) are written");
  if (!integer(lines[14], 2, 4094, &p.width) || p.width % 2 != 0)
    return fail(15, "the width must be even, 2 to 4094");
  if (!integer(lines[15], 2, 4094, &p.height) || p.height % 2 != 0)
    return fail(16, "the height must be even, 2 to 4094");
  if (!integer(lines[17], 2, 5, &p.rate_code)) return fail(18, "frame-rate code 2 to 5 expected");
  if (!integer(lines[21], 0, 1, &value)) return fail(22, "constrained parameters flag 0 or 1");
  *out = p;
  return true;
}

std::string FrameRate(int32_t rate_code) {
  switch (rate_code) {
    case 2:
      return "24";
    case 3:
      return "25";
    case 4:
      return "30000/1001";
    case 5:
      return "30";
    default:
      return "";
  }
}

std::string LiteralPath(const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  return "./" + name;
}

std::vector<std::string> FfmpegArguments(const Parameters& p, const std::string& movie) {
  // -framerate and -start_number describe the input, so they must stand before -i. -y is needed
  // because the program has already created the file to write, and -f mpeg sets the container
  // whatever that file is called.
  return {"ffmpeg",
          "-nostdin",
          "-y",
          "-loglevel",
          "error",
          "-framerate",
          FrameRate(p.rate_code),
          "-start_number",
          "0",
          "-i",
          LiteralPath(p.pattern + ".ppm"),
          "-frames:v",
          std::to_string(p.frames),
          "-c:v",
          "mpeg1video",
          "-b:v",
          "5760000",
          "-g",
          std::to_string(p.gop),
          "-bf",
          "2",
          "-s",
          std::to_string(p.width) + "x" + std::to_string(p.height),
          "-f",
          "mpeg",
          LiteralPath(movie)};
}

}  // namespace mpegenc
