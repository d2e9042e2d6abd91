// User-defined ranges of motion: named posture limits that the user makes at
// run time (from a predefined range, from a manikin, by editing limits or by
// loading a file saved earlier).  While a range exists its name is a
// user-defined posture-limit name, listed after the predefined ranges, so a
// manikin's flexibility or a role can name it like a predefined one.
//
// Stored form: "UserdefRangeOfMotion" with the string attribute "Name" and
// the posture limits as its base-class part "BPostureLimits".  The class is
// not registered under a name of its own; files are read through the
// factory.
//
// The factory owns every range, by name.  A name that is empty or already a
// posture-limit name (predefined or user-defined) is refused with
// BasicManikinException 10, both for a new range and for a loaded one; a
// refused file changes no registration.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_ERGONOMICS_USERDEF_RANGE_OF_MOTION_H
#define KORVEL_NGKERNEL_COMMON_CODE_ERGONOMICS_USERDEF_RANGE_OF_MOTION_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ngkernel/model_foundation/manikin/posture_limits.h"

namespace NSModelFoundation {
class BasicManikin;
}

namespace NSKorvel {

class KorvelManikin;
class UserdefRangeOfMotionFactory;

class UserdefRangeOfMotion : public NSModelFoundation::PostureLimits {
 public:
  // Empty limits, not modified; a non-empty name is registered as a
  // user-defined posture-limit name.
  explicit UserdefRangeOfMotion(const std::string& name);
  UserdefRangeOfMotion(const UserdefRangeOfMotion&) = delete;
  UserdefRangeOfMotion& operator=(const UserdefRangeOfMotion&) = delete;
  // Deregisters the name.
  ~UserdefRangeOfMotion() override;

  std::string getName() const { return name_; }
  // The file the factory loaded the range from; empty otherwise.
  std::string getFilePath() const { return file_path_; }
  bool isModified() const { return modified_; }
  void setModified(bool modified) { modified_ = modified; }

  // The stored limits of the name; false (outputs untouched) when the range
  // holds none for it.
  bool getLimits(const std::string& dof_name, double& lower, double& upper) const;
  // Stores the limits for the name (creating it) and sets modified.
  void setLimits(const std::string& dof_name, double lower, double upper);
  std::map<std::string, std::pair<double, double>> getAllLimits() const;

  // Replaces the limits by the manikin's current posture limits; modified
  // is not touched.
  void getFromManikin(NSModelFoundation::BasicManikin& manikin);
  // Sets the manikin's flexibility to this range's name, which applies the
  // range's limits.
  void applyToManikin(KorvelManikin& manikin) const;
  // Replaces the limits by those of the predefined range `name` (its ".flex"
  // file in "FLEXIBILITY"); name, file path and modified stay.
  void loadFromPredefinedModel(const std::string& name);
  // Writes the range to `path` (automatic storage form) and clears modified;
  // the file path is not changed.
  void saveToFile(const std::string& path);

  void save(NSModelFoundation::OModelNode& node, NSModelFoundation::OModelNode::SaveType type,
            bool qualified) const override;
  // Reads limits and name, clears modified and registers the name read (a
  // different former name is deregistered).
  void restore(const NSModelFoundation::IModelNode& node) override;

 private:
  friend class UserdefRangeOfMotionFactory;
  // Reads the limits of the element and returns its "Name"; the name is
  // neither set nor registered.  A failed read leaves the limits as they
  // were.
  std::string readLimitsAndName(const NSModelFoundation::IModelNode& node);

  std::string file_path_;
  std::string name_;
  bool modified_ = false;
};

class UserdefRangeOfMotionFactory {
 public:
  // The factory, created on first use and never destroyed.
  static UserdefRangeOfMotionFactory& instance();

  // A new empty range; BasicManikinException 10 for an empty name, a name in
  // the factory or a posture-limit name.
  UserdefRangeOfMotion& createNew(const std::string& name);
  // The range saved in the model file at `path`; BasicManikinException 10
  // (nothing registered or deregistered) when its name is empty or already a
  // posture-limit name.  Errors of the file pass unchanged.
  UserdefRangeOfMotion& loadFromFile(const std::string& path);
  UserdefRangeOfMotion* findByName(const std::string& name) const;
  // Deletes the range of the name (which deregisters it); nothing when
  // absent.
  void deleteRange(const std::string& name);
  // Deletes every range.
  void clear();
  // The names in byte-wise order.
  std::vector<std::string> listRanges() const;

 private:
  UserdefRangeOfMotionFactory() = default;
  // Throws BasicManikinException 10 unless `name` is usable for a new range,
  // given the posture-limit names `taken`.
  void checkNewName(const std::string& name, const std::vector<std::string>& taken) const;

  std::map<std::string, std::unique_ptr<UserdefRangeOfMotion>> ranges_;
};

}  // namespace NSKorvel

#endif  // KORVEL_NGKERNEL_COMMON_CODE_ERGONOMICS_USERDEF_RANGE_OF_MOTION_H
