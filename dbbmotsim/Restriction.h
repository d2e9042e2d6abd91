// One condition the motion simulation puts on the manikin at one key frame
// (a held point, a target, a limit surface, a grasp, a joint, the pelvis or
// a prescribed body point coordinate).  Each kind defines itself on a
// manikin in the kernel and describes itself as its class name and ": ",
// then fields written name "=>" value "< ", ending with the key frame.
#ifndef KORVEL_DBBMOTSIM_RESTRICTION_H
#define KORVEL_DBBMOTSIM_RESTRICTION_H

#include <array>
#include <ostream>
#include <string>

namespace NSAnimCore {

using tVector3 = std::array<double, 3>;

class Restriction {
 public:
  virtual ~Restriction() = 0;
  virtual Restriction* clone() const = 0;
  // 0 on success.
  virtual int applyToManikin(int manikin) const = 0;
  virtual std::ostream& print(std::ostream& out) const;

  const std::string& getKeyFrameName() const { return keyFrameName_; }
  bool isActive() const { return active_; }

 protected:
  Restriction(const std::string& keyFrameName, bool active)
      : keyFrameName_(keyFrameName), active_(active) {}
  Restriction(const Restriction&) = default;
  Restriction& operator=(const Restriction&) = default;

 private:
  std::string keyFrameName_;
  bool active_;
};

}  // namespace NSAnimCore

#endif  // KORVEL_DBBMOTSIM_RESTRICTION_H
