// Rewriting of file names that refer to environment variables: "$NAME"
// references into the "%NAME%" form, "%NAME%" references into the variables'
// values, and "/" into "\".  The kernel's flat interface applies the three,
// in this order, to the name of a triangle-list file before reading it.
//
// Errors are ModelBaseException 70: an empty "$" reference, an unmatched
// "%", a "%" reference to a variable that is not set (text: its name), or a
// recursive expansion that does not settle.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_ENV_UTILS_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_ENV_UTILS_H

#include <string>

namespace NSModelFoundation {

class EnvUtils {
 public:
  static const std::string kPathSeparator;    // "/"
  static const std::string kUnixVariable;     // "$"
  static const std::string kWindowsVariable;  // "%"
  static const std::string kListSeparator;    // ";"

  // Every "$NAME" becomes "%NAME%".  With a "/" somewhere behind the "$" the
  // name ends at the first "/" or at a "$" two or more characters on,
  // whichever comes first; otherwise at the next "$" or the end.  So dots
  // belong to the name: $HOME/data/$PROJECT.tri gives
  // %HOME%/data/%PROJECT.tri%, and $A$B gives %A%%B%.
  static std::string convertDollarVariables(const std::string& path);

  // Every "%NAME%" becomes the variable's value; "%%" becomes one "%".  With
  // `recursive` the result is expanded again until it has no "%" left (at
  // most kMaxPasses passes).
  static std::string expandEnvironmentVariables(const std::string& path, bool recursive);

  // Every "/" becomes "\".
  static std::string toBackslashPath(const std::string& path);

  // Bounds of recursive expansion: passes, and length of the result.
  static constexpr int kMaxPasses = 32;
  static constexpr std::size_t kMaxLength = 1 << 16;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_ENV_UTILS_H
