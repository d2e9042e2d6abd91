// Fixtures of the autonomous manikin's action and activity tests: an
// action whose steps follow a script, and key-frame files written into a
// fixture key-frame directory.
#ifndef KORVEL_TESTSUPPORT_AUTONOM_FIXTURES_H
#define KORVEL_TESTSUPPORT_AUTONOM_FIXTURES_H

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "misc/anthro/kaeutils.h"
#include "misc/autonom/Action.h"
#include "misc/autonom/AutonomCInterface.h"

namespace autonom_fixture {

// An action whose act runs the next step of its script (ED_TRUE once the
// script is used up); its own record line is "Script" and a number.
class ScriptAction : public CAction {
 public:
  using Step = std::function<ErrorData(ScriptAction&, const CVHTime&)>;
  explicit ScriptAction(CObjectBehaviourManager* manager, CActionType type = ACTION_BEAM)
      : CAction(type, manager) {}
  std::vector<Step> script;
  std::vector<CVHTime> acted;  // the times act ran
  int number = 0;
  CVHTime getApproxDuration() const override { return CVHTime(); }
  using CAction::setState;

 protected:
  ErrorData act(const CVHTime& now) override {
    acted.push_back(now);
    const size_t i = acted.size() - 1;
    return i < script.size() ? script[i](*this, now) : ED_TRUE;
  }
  ErrorData initData(const CAction& other) override {
    number = static_cast<const ScriptAction&>(other).number;
    return ED_TRUE;
  }
  ErrorData getCIDataOwn(tAutonomBehaviour*) const override { return ED_TRUE; }
  ErrorData setVHBOwn(const tAutonomBehaviour*) override { return ED_TRUE; }
  void writeOwn(FILE* file) const override { std::fprintf(file, "Script\t%d\n", number); }
  ErrorData readOwn(FILE* file) override { return gReadParameterINT(file, "Script", &number); }
};

struct Joint {
  const char* name;
  double x, y, z;
};
struct Frame {
  double time;
  std::vector<Joint> joints;
  const char* anchor = "GHZ";
};

// Writes the frames as key-frame files "<stem><i>.key" and the master file
// into root/dir (dir "/"-separated, without leading or trailing "/").
inline void WriteKeyFrames(const std::string& root, const std::string& dir,
                           const std::string& master, const std::vector<Frame>& frames,
                           const std::string& stem = "Frame") {
  std::string path = root;
  size_t at = 0;
  while (at <= dir.size()) {
    const size_t next = dir.find('/', at);
    path += "/" + dir.substr(at, next == std::string::npos ? std::string::npos : next - at);
    ::mkdir(path.c_str(), 0755);
    if (next == std::string::npos) break;
    at = next + 1;
  }
  std::ofstream m(path + "/" + master);
  m << "#AcvKeyFrameFile 1.0\nSTD_DURATION 2000\n";
  for (size_t i = 0; i < frames.size(); ++i) {
    const std::string name = stem + std::to_string(i) + ".key";
    m << "KEY_FRAME_FILE " << name << "\n";
    std::ofstream f(path + "/" + name);
    f << "!VHMOT 1\nTIME_INDEX " << frames[i].time << " POSTURE\nANCHOR " << frames[i].anchor
      << "\n";
    for (const Joint& j : frames[i].joints)
      f << "LINK_ID " << j.name << "\nANGLE " << j.x << " " << j.y << " " << j.z
        << "\nPRIORITY HIGH\n";
  }
}

}  // namespace autonom_fixture

#endif  // KORVEL_TESTSUPPORT_AUTONOM_FIXTURES_H
