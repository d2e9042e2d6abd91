// Test helpers for the typology: a private installation whose ANTHROPOMETRY
// folder is a temporary directory, and writers for its model files.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_ANTHROPOMETRY_TESTS_TYPOLOGY_FIXTURE_H
#define KORVEL_NGKERNEL_COMMON_CODE_ANTHROPOMETRY_TESTS_TYPOLOGY_FIXTURE_H

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ngkernel/common_code/anthropometry/korvel_anthropometry_exception.h"
#include "ngkernel/common_code/anthropometry/typology.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/scoped_env.h"

namespace korvel_test {

using Table = std::map<std::string, NSKorvel::MeasureMap>;

// Runs `f`; the error number (without the class offset) of the
// KorvelAnthropometryException it throws and its text into `text`; -1 when
// it throws none.  Other exceptions pass.
inline long AnthroErrorOf(const std::function<void()>& f, std::string* text = nullptr) {
  try {
    f();
  } catch (const KorvelAnthropometryException& e) {
    if (text) *text = e.getAddInfo();
    return e.getErrorNum() - KorvelAnthropometryException::kNumberOffset;
  }
  return -1;
}

// A model file around the given top-object text.
inline std::string ModelXml(const std::string& top) {
  return "<KORVELModelNode><VersionInfoNode VERSION='0' REVISION='0' PATCHLVL='0'/>" + top +
         "</KORVELModelNode>";
}

inline std::string Num(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

inline std::string TableXml(const Table& table) {
  std::string out = "<BTable>";
  for (const auto& [code, measures] : table) {
    out += "<MType Code='" + code + "'>";
    for (const auto& [name, value] : measures)
      out += "<MMeasure Name='" + name + "' Value='" + Num(value) + "'/>";
    out += "</MType>";
  }
  return ModelXml(out + "</BTable>");
}

// Every named measure scalable ("yes") or not.
inline std::string AccelerationXml(const std::map<std::string, bool>& flags) {
  std::string out = "<BScalable>";
  for (const auto& [name, yes] : flags)
    out += "<MMeasure Name='" + name + "' Acceleration='" + (yes ? "yes" : "no") + "'/>";
  return ModelXml(out + "</BScalable>");
}

// One nation element; `inner` holds its AgeGroup and Acceleration elements.
inline std::string NationXml(const std::string& name, const std::string& acceleration_type,
                             const std::string& inner, int start = 2000, int end = 2020,
                             int ref = 2010, double lower = 0.45, double upper = 0.60) {
  return "<MNation Name='" + name + "' StartYear='" + std::to_string(start) + "' EndYear='" +
         std::to_string(end) + "' RefYear='" + std::to_string(ref) + "' LowerFactor='" +
         Num(lower) + "' UpperFactor='" + Num(upper) + "' AccelerationType='" + acceleration_type +
         "'>" + inner + "</MNation>";
}

inline std::string NationsXml(const std::vector<std::string>& nations) {
  std::string out = "<BNations>";
  for (const std::string& n : nations) out += n;
  return ModelXml(out + "</BNations>");
}

// A private installation: ANTHROPOMETRY is anthro(), the message texts are
// the repository's.
class TypologyInstallation {
 public:
  TypologyInstallation()
      : ini_(dir_.write("korvelng.ini", "RUNTIME \"" + SourceDir() +
                                            "/runtime\"\n"
                                            "ERR_MSG \"$RUNTIME/msg\"\n"
                                            "MODEL_DEFINITION \"$RUNTIME/model_definition\"\n"
                                            "ANTHROPOMETRY \"" +
                                            dir_.path() + "/anthro\"\n")),
        installation_(ini_) {}

  // Writes typology/<relative>.
  std::string write(const std::string& relative, const std::string& content) const {
    return dir_.write("anthro/typology/" + relative, content);
  }
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
  std::string ini_;
  KernelInstallation installation_;
};

}  // namespace korvel_test

#endif  // KORVEL_NGKERNEL_COMMON_CODE_ANTHROPOMETRY_TESTS_TYPOLOGY_FIXTURE_H
