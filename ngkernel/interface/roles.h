// The object-interface facades of the shoe library, roles and user-defined
// ranges of motion.  The shoe library handle owns what it wraps when its
// flag is true (copies own copies); the others are non-owning: roles and
// ranges of motion belong to their factories, the factories to the process.
#ifndef KORVEL_NGKERNEL_INTERFACE_ROLES_H
#define KORVEL_NGKERNEL_INTERFACE_ROLES_H

#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ngkernel/common_code/anthropometry/shoe_library.h"
#include "ngkernel/common_code/ergonomics/role.h"
#include "ngkernel/common_code/ergonomics/userdef_range_of_motion.h"
#include "ngkernel/interface/anthropometry.h"
#include "ngkernel/interface/facade.h"

namespace NSKorvel {
namespace NSInterface {

class Manikin;

// Owning handle of a shoe library; copies own copies (file name and every
// shoe model).
class IShoeLibrary {
 public:
  // One shoe model: name, genders, then the icon file, the directory and
  // the left and right definition, geometry and nice-geometry files.
  struct TShoeModel {
    std::string name;
    std::vector<std::string> genders;
    std::string iconFile;
    std::string directory;
    std::string leftFileName;
    std::string rightFileName;
    std::string leftGeomFileName;
    std::string rightGeomFileName;
    std::string leftNiceGeomFileName;
    std::string rightNiceGeomFileName;
  };

  IShoeLibrary(NSKorvel::ShoeLibrary* library, bool owns) : shoe_library_(library, owns) {}
  IShoeLibrary(const IShoeLibrary&) = default;
  IShoeLibrary& operator=(const IShoeLibrary&) = default;
  virtual ~IShoeLibrary() = default;

  NSKorvel::ShoeLibrary* getObject() const { return shoe_library_.get(); }
  bool isValid() const { return shoe_library_.get() != nullptr; }

  // A handle over a new empty library that it does not own: free it with
  // destroy.
  static IShoeLibrary create();
  // Frees the handle's library, owned or not, and leaves it empty; nothing
  // for an empty handle.  Copies that shared the library must not be used
  // afterwards.
  static void destroy(IShoeLibrary& library);
  // The library file the system's shoe models come from; on a load error
  // the previous one stays and the error is passed on.
  static void setShoeLibrary(const std::string& file_name);

  // Replaces the models by those of the file and keeps its name.
  void load(const std::string& file_name);
  // A model of the file with the same name and genders replaces the one
  // held, the others are appended.
  void merge(const std::string& file_name);
  // An empty name writes to the stored file name.
  void save(const std::string& file_name);
  std::string getFilename() const;
  void attachShoesToManikin(Manikin& manikin, const std::string& model_name);
  void removeShoeModel(const std::string& name, const std::vector<std::string>& genders);
  std::vector<std::string> getShoeModelNamesForGender(const std::string& gender) const;
  // Replaces the model of the same name and genders, or appends it.
  void setShoeModel(const TShoeModel& model);

 private:
  OwningFacadeRef<NSKorvel::ShoeLibrary> shoe_library_;
};

class IRole {
 public:
  IRole(NSKorvel::Role* role, bool undestroyable) : role_(role, undestroyable) {}
  IRole(const IRole&) = default;
  IRole& operator=(const IRole&) = default;
  virtual ~IRole() = default;

  NSKorvel::Role* getObject() const { return role_.get(); }
  bool isValid() const { return role_.get() != nullptr; }

  // The role's seven fields; each reads or writes the kernel role.
  const std::string& getName() const;
  void setName(const std::string& name);
  const std::string& getPostureModel() const;
  void setPostureModel(std::string posture_model);
  const std::string& getUserdefPostureModelName() const;
  void setUserdefPostureModelName(const std::string& name);
  const std::string& getFlexibility() const;
  void setFlexibility(const std::string& flexibility);
  const std::string& getHPointDefinition() const;
  void setHPointDefinition(const std::string& definition);
  const std::string& getPrepositioningPoint() const;
  void setPrepositioningPoint(const std::string& point);
  const std::string& getPrepositioningPosture() const;
  void setPrepositioningPosture(const std::string& posture);

 private:
  FacadeRef<NSKorvel::Role> role_;
};

class IRoleFactory {
 public:
  IRoleFactory(NSKorvel::RoleFactory* factory, bool undestroyable)
      : role_factory_(factory, undestroyable) {}
  IRoleFactory(const IRoleFactory&) = default;
  IRoleFactory& operator=(const IRoleFactory&) = default;
  virtual ~IRoleFactory() = default;

  NSKorvel::RoleFactory* getObject() const { return role_factory_.get(); }
  bool isValid() const { return role_factory_.get() != nullptr; }

  // The process's role factory.
  static IRoleFactory instance();
  // A new role of that name, or the existing one emptied; 90017 "Failed to
  // create role" when the factory gives none.
  IRole createRole(const std::string& name);
  // 90017 "Role not found" for an unknown name.
  IRole findRole(const std::string& name);
  void deleteRole(const std::string& name);
  // Every role, in name order.
  std::list<IRole> listRoles();

 private:
  FacadeRef<NSKorvel::RoleFactory> role_factory_;
};

// A user-defined range of motion: its posture-limits level (flag false) and
// its own level.
class IUserdefRangeOfMotion : public IPostureLimits {
 public:
  IUserdefRangeOfMotion(NSKorvel::UserdefRangeOfMotion* range, bool undestroyable)
      : IPostureLimits(range, false), range_of_motion_(range, undestroyable) {}
  IUserdefRangeOfMotion(const IUserdefRangeOfMotion&) = default;
  IUserdefRangeOfMotion& operator=(const IUserdefRangeOfMotion&) = default;
  ~IUserdefRangeOfMotion() override = default;

  NSKorvel::UserdefRangeOfMotion* getObject() const { return range_of_motion_.get(); }
  bool isValid() const { return range_of_motion_.get() != nullptr; }

  // The range's modified mark.
  void setModified(bool modified);
  bool isModified() const;

  std::string getName() const;
  // Stores the limits of that degree of freedom and marks the range
  // modified.
  void setLimits(const std::string& dof_name, double lower, double upper);
  // False (the outputs unchanged) when the range holds no limits for it.
  bool getLimits(const std::string& dof_name, double& lower, double& upper) const;
  std::map<std::string, std::pair<double, double>> getAllLimits() const;
  // Takes the manikin's current joint-angle limits.
  void getFromManikin(Manikin& manikin);
  // Makes this range the manikin's flexibility.
  void applyToManikin(Manikin& manikin) const;
  // Takes the limits of the predefined flexibility of that name.
  void loadFromPredefinedModel(const std::string& name);
  // Writes the range to a model file and clears its modified mark.
  void saveToFile(const std::string& path);
  // The file it was loaded from.
  std::string getFilepath() const;

 private:
  FacadeRef<NSKorvel::UserdefRangeOfMotion> range_of_motion_;
};

class IUserdefRangeOfMotionFactory {
 public:
  IUserdefRangeOfMotionFactory(NSKorvel::UserdefRangeOfMotionFactory* factory, bool undestroyable)
      : range_of_motion_factory_(factory, undestroyable) {}
  IUserdefRangeOfMotionFactory(const IUserdefRangeOfMotionFactory&) = default;
  IUserdefRangeOfMotionFactory& operator=(const IUserdefRangeOfMotionFactory&) = default;
  virtual ~IUserdefRangeOfMotionFactory() = default;

  NSKorvel::UserdefRangeOfMotionFactory* getObject() const {
    return range_of_motion_factory_.get();
  }
  bool isValid() const { return range_of_motion_factory_.get() != nullptr; }

  // Deletes every range of the factory (their names stop being posture-limit
  // names); range handles obtained before are invalid afterwards.
  void clear();

  // The process's factory of user-defined ranges of motion.
  static IUserdefRangeOfMotionFactory instance();
  // A new registered range; a name of other posture limits fails (20140).
  IUserdefRangeOfMotion createNew(const std::string& name);
  // Reads a range and registers it under its stored name, replacing one of
  // that name; a name of other posture limits fails (20180).
  IUserdefRangeOfMotion loadFromFile(const std::string& path);
  void deleteRange(const std::string& name);
  // Invalid when there is no range of that name.
  IUserdefRangeOfMotion findByName(const std::string& name);
  // Names in name order.
  std::vector<std::string> listRanges() const;

 private:
  FacadeRef<NSKorvel::UserdefRangeOfMotionFactory> range_of_motion_factory_;
};

}  // namespace NSInterface
}  // namespace NSKorvel

#endif  // KORVEL_NGKERNEL_INTERFACE_ROLES_H
