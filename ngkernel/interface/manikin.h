// The object-interface facade of a manikin (non-owning): its name and
// attributes, its flexibility and the names of its body objects.
#ifndef KORVEL_NGKERNEL_INTERFACE_MANIKIN_H
#define KORVEL_NGKERNEL_INTERFACE_MANIKIN_H

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/matrix.h"
#include "base/vector.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/interface/analyses.h"
#include "ngkernel/interface/anthropometry.h"
#include "ngkernel/interface/body_part.h"
#include "ngkernel/interface/body_points.h"
#include "ngkernel/interface/facade.h"
#include "ngkernel/interface/geometry_values.h"
#include "ngkernel/interface/roles.h"
#include "ngkernel/interface/surfaces.h"
#include "ngkernel/interface/task.h"

namespace NSKorvel {
namespace NSInterface {

class ITargetArc;
class ITargetBSplineCurve;
class ITargetCurveOnSurface;
class ITargetLineSegment;
class ITargetPoint;
class ITargetPolygon;
class ITargetUnboundedLine;

// Lists and lookups: every facade handed out is non-owning (flag clear) and
// points into the kernel manikin; a lookup that finds nothing gives an
// invalid facade.  Manikin-wide order is the inner model first, then the
// attached objects in the manikin's list order.
class Manikin {
 public:
  // The typology classes of a manikin as the object interface numbers them.
  enum TypologyHeight {
    VERY_SHORT_BODY_HEIGHT = 0,
    SHORT_BODY_HEIGHT = 1,
    MEDIUM_BODY_HEIGHT = 2,
    TALL_BODY_HEIGHT = 3,
    VERY_TALL_BODY_HEIGHT = 4,
    NO_TYPE_BODY_HEIGHT = 5,
  };
  enum TypologyCorpulence { SLIM_WAIST = 0, MEDIUM_WAIST = 1, LARGE_WAIST = 2, NO_TYPE_WAIST = 3 };
  enum TypologyProportion { SHORT_TORSO = 0, MEDIUM_TORSO = 1, LONG_TORSO = 2, NO_TYPE_TORSO = 3 };

  // The filter of the point lists and counts.  Any other value lets no
  // point pass.
  enum SkinPointMode : int {
    ALL_POINTS = 0,
    ACTIVE_POINTS = 1,    // activity 0
    INACTIVE_POINTS = 2,  // activity 1
    NAMED_POINTS = 3      // known under at least one further name
  };

  // The state of a data set's file-name record.
  enum SaveState {
    SAVED = 0,    // a file name, or "=" (saved, name unknown)
    UNSAVED = 1,  // never saved or loaded, or changed since
    NO_FILE = 2   // "-": made without a file
  };

  Manikin(KorvelManikin* manikin, bool undestroyable) : manikin_(manikin, undestroyable) {}
  Manikin(const Manikin&) = default;
  Manikin& operator=(const Manikin&) = default;
  virtual ~Manikin() = default;

  KorvelManikin* getObject() const { return manikin_.get(); }
  bool isValid() const { return manikin_.get() != nullptr; }

  // Deletes the kernel manikin (its task released from it first) and
  // clears this facade; nothing on a facade without manikin.  Other copies
  // keep the old pointer.
  void destroy();
  void setName(const std::string& name);
  // The language of every manikin's texts.
  static void setLanguage(const std::string& language);

  IInnerModel getInnerModel();
  IBodyMeasureAdmin getBMAdmin();
  // The restriction set of the attribute "Task"; 33 without one.
  Task getTask();
  // The attribute "PostureModel"; empty when missing.
  std::string getPostureModel() const;
  // A new prediction over the task and the posture model; the caller owns
  // it.  33 without a task.  A force-based model first rereads its
  // parameters and collects the task's force couplings.
  IPosturePrediction createPosturePrediction() const;

  IBodyPoint findBodyPoint(const std::string& name);
  BodyPart findBodyPart(const std::string& name);
  IJoint findJoint(const std::string& name);
  ISkinPoint findSkinPoint(const std::string& name);
  IRefPoint findRefPoint(const std::string& name);
  // A surface description by qualified name; invalid for the owner
  // "InnerModel", a kernel error for an unknown owner.
  IManSurf findManSurf(const std::string& name);
  // The slice of that name of the sliced skin (the first attached sliced
  // skin); invalid without sliced skin or without such a slice.
  ISkinSlice findSkinSlice(const std::string& name);
  // "InnerModel": the inner model's render data.  Else the attached object
  // of that name; when none is attached, the external object of that name
  // is attached from the master list (invalid when it is not listed).
  IRenderable findRenderable(const std::string& name);
  bool belongsToManikin(const BodyPart& part) const;
  bool belongsToManikin(const IBodyPoint& point) const;

  // The list operations append to `out` and return its new size (the
  // tamber points: the number appended).  Unknown object names are skipped.
  long getListOfSimpleBodyParts(std::vector<BodyPart>& out);
  // The skeleton points (joints included) of the inner model, then every
  // body point of each named attached object.
  long getListOfSkeletonPoints(const std::vector<std::string>& objects,
                               std::vector<IBodyPoint>& out);
  long getListOfJoints(const std::vector<std::string>& objects, std::vector<IJoint>& out);
  // The points of the named attached objects that pass `mode`; the inner
  // model is not visited.
  long getListOfBodyPoints(const std::vector<std::string>& objects, std::vector<IBodyPoint>& out,
                           SkinPointMode mode);
  long getListOfSkinPoints(const std::vector<std::string>& objects, std::vector<ISkinPoint>& out,
                           SkinPointMode mode);
  long getNumOfBodyPoints(const std::vector<std::string>& objects, SkinPointMode mode);
  long getNumOfSkinPoints(const std::vector<std::string>& objects, SkinPointMode mode);
  // The points of "TamberPointContainer"; 90070 without it.
  long getListOfTamberPoints(std::vector<ITamberPoint>& out);
  // The inner model's render data, then every attached object.
  long getListOfRenderables(std::vector<IRenderable>& out);
  // The surface descriptions whose parent is `part`, manikin-wide order.
  std::vector<IManSurf> getManSurfs(const BodyPart& part);
  void getActiveBodyPoints(std::vector<IBodyPoint>& out);

  // Every further name of the object of that generic name.
  std::vector<std::string> getAllNames(const std::string& generic_name) const;
  // Replaces `out` by the map from user-defined name to generic name.
  void getUserDefNames(std::map<std::string, std::string>& out) const;
  // False without symmetry information for degrees of freedom.
  bool isSymDOFInverted(const std::string& dof_name) const;
  // The name of the symmetric body point, else body part, else degree of
  // freedom; empty when there is none.
  std::string findSymmetricalObject(const std::string& name) const;

  // Caller attributes, stored as string attributes "OOIf-" + name.  A
  // missing one gives 33 with the name as text.
  void setStringAttribute(const std::string& name, const std::string& value);
  std::string getStringAttribute(const std::string& name) const;

  // ---------------------------------------------------------- data sets
  // File saves write the model file's default form (enciphered: they need
  // the installation's cipher settings); memory saves write the in-process
  // form (ModelFile::InProcessImage), which needs none, so that a program
  // can keep and restore a state without them.  A file save then records
  // the file name in the data set's file-name record; memory saves and
  // loads leave the records alone.  Loads read the whole image before they
  // change the manikin, so an unreadable one changes nothing.
  void savePosture(const std::string& file_name) const;
  void saveBodyMeasure(const std::string& file_name) const;
  void savePostureLimits(const std::string& file_name) const;
  void saveNamesAndBPActivity(const std::string& file_name) const;
  void saveMemoryPosture(std::string& image) const;
  void saveMemoryBodyMeasure(std::string& image) const;
  void saveMemoryPostureLimits(std::string& image) const;
  void saveMemoryNamesAndBPActivity(std::string& image) const;
  void saveMemoryComplete(std::string& image) const;

  // With `include` only the named degrees of freedom are taken, without it
  // all but the named ones.
  void loadPosture(const std::string& file_name, const std::set<std::string>& names, bool include);
  // 90074 for a data set without typology information, 90073 for one of
  // another gender; neither changes the manikin.
  void loadBodyMeasure(const std::string& file_name);
  void loadPostureLimits(const std::string& file_name);
  // Merges the names (`keep_own_names`: a name already on its object stays;
  // `clear_other_names`: the object's other names go first) and the
  // activity; false when a name could not be matched.  The file name is
  // recorded only when the manikin had neither active points nor
  // user-defined names before.
  bool loadNamesAndBPActivity(const std::string& file_name, bool keep_own_names,
                              bool clear_other_names);
  void loadMemoryPosture(const std::string& image);
  void loadMemoryBodyMeasure(const std::string& image);
  void loadMemoryPostureLimits(const std::string& image);
  void loadMemoryNamesAndBPActivity(const std::string& image);

  // The file-name records: "-" and "=" are the reserved texts.  The getters
  // give 90070 when the manikin has no such record.
  void setPostureFileName(const std::string& text);
  void setBodyMeasureFileName(const std::string& text);
  void setPostureLimitsFileName(const std::string& text);
  void setNamesAndBPActivityFileName(const std::string& text);
  void getPostureFileName(std::string& name, SaveState& state) const;
  void getBodyMeasureFileName(std::string& name, SaveState& state) const;
  void getPostureLimitsFileName(std::string& name, SaveState& state) const;
  void getNamesAndBPActivityFileName(std::string& name, SaveState& state) const;

  // ------------------------------------------------------------ the task
  // Each create operation builds the kernel restriction (its constructor
  // checks the arguments; a refused one is not added), gives it the
  // condition (and, for target, fixed-point and direction restrictions, the
  // dispersion), appends it to the task and returns a non-owning facade.
  // 33 "Manikin is missing its restriction set" without a task, nothing
  // built.  Names that resolve to nothing are no error: the restriction
  // reports itself inconsistent.
  ITargetRestriction createTargetRestriction(const std::string& body_point,
                                             const std::string& target,
                                             const std::string& condition, double dispersion);
  IFixedPointRestriction createFixedPointRestriction(const std::string& body_point,
                                                     const Point3d& point,
                                                     const std::string& condition,
                                                     double dispersion);
  IStiffJointRestriction createStiffJointRestriction(const std::string& joint,
                                                     const std::vector<double>& values,
                                                     const std::string& condition);
  // A fixed direction (normalised by the kernel).
  ILimitSurfaceRestriction createLimitSurfaceRestriction(const std::string& body_point,
                                                         const std::string& limit,
                                                         const Vector3d& direction, double min_dist,
                                                         const std::string& condition);
  // Along the surface normal, against it with `opposite`.
  ILimitSurfaceRestriction createLimitSurfaceRestriction(const std::string& body_point,
                                                         const std::string& limit, bool opposite,
                                                         double min_dist,
                                                         const std::string& condition);
  IPelvisRotationRestriction createPelvisRotationRestriction(double x, bool fix_x, double y,
                                                             bool fix_y, double z, bool fix_z,
                                                             const std::string& condition);
  IPelvisTranslationRestriction createPelvisTranslationRestriction(double x, bool fix_x, double y,
                                                                   bool fix_y, double z, bool fix_z,
                                                                   const std::string& condition);
  // "C_LHAND" (left) or "C_RHAND" (right); grasp types 0 to 28.
  IGraspRestriction createGraspRestriction(IHandPosture::HandType hand,
                                           IHandPosture::GraspType grasp,
                                           const std::string& condition);
  IDirectionRestriction createDirectionRestriction(
      const std::string& body_part, IDirectionRestriction::AxisType axis, const Vector3d& direction,
      IDirectionRestriction::ApplicationType application, const std::string& condition,
      double dispersion);
  IExtendedGraspRestriction createExtendedGraspRestriction(IExtendedGraspRestriction::HandType hand,
                                                           const std::string& grasp_type,
                                                           const std::string& condition);
  IBalanceRestriction createBalanceRestriction(IBalanceRestriction::FootType feet,
                                               const std::string& condition);
  ITorsoAngleRestriction createTorsoAngleRestriction(double angle, const std::string& condition);
  ILumbarCurvatureRestriction createLumbarCurvatureRestriction(const std::string& condition);
  // The task is looked up before the definition is copied.  `geometry` may
  // be empty.
  IForceCouplingRestriction createForceCouplingRestriction(
      const std::string& body_point, const std::string& geometry,
      const IForceCouplingDefinition& definition, const std::string& condition);
  // Holds every lumbar-spine degree of freedom at its value of now.
  IStiffLumbarSpineRestriction createStiffLumbarSpineRestriction(const std::string& condition);

  // Takes the restriction off the task and deletes it (the facade is left
  // without object).  A restriction that is not in this manikin's task is
  // refused with 90028 and nothing is deleted.
  void deleteRestriction(IRestriction& restriction);
  // Deletes the task's restrictions first to last, one change each.
  void deleteAllRestrictions();

  // The task as a model file or memory image (the forms of the data sets
  // above).  A file save and a file load record the file name in
  // "TaskFileName"; the memory forms leave it alone.  A load replaces the
  // restrictions by those of the file; one that fails (unreadable, or a
  // restriction that cannot be bound) leaves the task's restrictions as
  // they were, the same objects in the same order.
  void saveTask(const std::string& file_name) const;
  void saveMemoryTask(std::string& image) const;
  void loadTask(const std::string& file_name);
  void loadMemoryTask(const std::string& image);
  // "-" and "=" are the reserved texts; 90070 without the record.
  void setTaskFileName(const std::string& text);
  void getTaskFileName(std::string& name, SaveState& state) const;

  // ------------------------------------------------- reference points
  // Reference-point names are unique within the manikin's container (exact
  // comparison): a taken name gives 60016 "RefPointName already exists"
  // and nothing is created.  The new point is appended to the container.
  // A point standing on the body point.
  IRefPoint createRefPoint(IBodyPoint& body_point, const std::string& name);
  // `rigid`: fixed on the body part at `point` (its local coordinates are
  // taken now); otherwise on the sliced skin near `point` for that body
  // part, 60016 "SlicedSkin not found" without sliced skin.
  IRefPoint createRefPoint(BodyPart& body_part, const Point3d& point, const std::string& name,
                           bool rigid);
  // In container order.
  std::vector<IRefPoint> getRefPoints() const;
  // Re-attaches the point at `point`: a body-part point takes new local
  // coordinates, a skin point is connected anew, a point on a body point
  // stays where its body point is.
  void setRefPointsCoords(IRefPoint& ref_point, const Point3d& point);
  // Takes the point off the container and deletes it; the facade must not
  // be used afterwards.
  void delRefPoint(IRefPoint& ref_point);
  // The container as a model file or memory image.  The file save records
  // the file name in "RefPointFileName"; a failed write leaves it alone.
  void saveRefPoint(const std::string& file_name) const;
  void saveMemoryRefPoint(std::string& image) const;
  // Replaces the reference points by those stored.  A stored point whose
  // name is already in use is skipped and the others are created; the file
  // form then returns false.  90107 "Invalid RefPoint File" for a file or
  // image that holds something else (the points unchanged).  The creation
  // scope of the load is closed on every path.
  bool loadRefPoint(const std::string& file_name);
  void loadMemoryRefPoint(const std::string& image);
  void setRefPointFileName(const std::string& text);
  void getRefPointFileName(std::string& name, SaveState& state) const;

  // ------------------------------------------------------ the sliced skin
  // The name of the slice point of the sliced skin nearest to `location`,
  // only among the body part's slices when one is given; empty when the
  // skin has none.  90070 "SlicedSkin not found" without sliced skin.
  // Kernel exceptions pass unchanged.
  std::string findBestMatchingSkinPoint(const Point3d& location, const BodyPart* body_part) const;
  // Fits every slice not named in `excluded` to the skin's mesh; the
  // texture coordinates of the hits go into `mesh_data`.  90070 "SlicedSkin
  // not found" without sliced skin.
  void adaptSlicesToMesh(const std::vector<std::string>& excluded,
                         std::map<std::string, Point2d>& mesh_data);

  // -------------------------------------------- anthropometry and typology
  // A leading measure of a typology request: mode 1 gives the value (in
  // the unit of the body-measure map), mode 0 the class (height 0-4,
  // corpulence and proportion 0-2); any other mode prescribes nothing.
  struct tLeadingMeasure {
    int mode;
    union {
      double value;
      int typeClass;
    };
  };
  // Body height "KPH", waist "TU", torso proportion "STL", in this order.
  struct tLeadingMeasures {
    tLeadingMeasure measures[3];
  };

  // Body measures from up to three leading measures of the nation, age
  // group and year, recorded as the manikin's typology (body-measure
  // record "-").  `out` (may be null) receives the request with the
  // computed values, and the classes the computation found.
  void setTypology(const tLeadingMeasures& measures, const std::string& nation,
                   const std::string& age_group, int year, tLeadingMeasures* out);
  // Whether the measures of such a request keep "STL" / "KPH" (written to
  // `ratio`) within the nation's limits; outside them the typology's error
  // 19.  The manikin is not changed.
  bool checkSTL2KPH(const tLeadingMeasures& measures, const std::string& nation,
                    const std::string& age_group, int year, double& ratio);
  // Nation, age group and year of the typology information (90074 without
  // one); the body measures stay.
  void setTypologyInfo(const std::string& nation, const std::string& age_group, int year);
  std::string getNation() const;
  int getAccelerationYear() const;
  // The classes of the type text's letters; 90078 for a child or a letter
  // without class.
  TypologyHeight getTypologyHeight() const;
  TypologyCorpulence getTypologyCorpulence() const;
  TypologyProportion getTypologyProportion() const;
  // A child's body measures for its age: computed from the tables (and
  // recorded as its typology), or read from the nation's stored data set
  // of that age.  The four-argument form reads the data set.
  void setChildAge(int months, const std::string& nation, const std::string& age_group, int year,
                   ITypology::TypologyLoadMode mode);
  void setChildAge(int months, const std::string& nation, const std::string& age_group, int year);

  // What the anthropometric data offer.
  static std::vector<std::string> getListOfGenders();
  static std::vector<std::string> getListOfNations(const std::string& gender);
  static std::vector<std::string> getListOfAgeGroups(const std::string& gender,
                                                     const std::string& nation);
  static void getSTL2KPHLimitsForNation(const std::string& gender, const std::string& nation,
                                        double& lower, double& upper);
  static void getAccelerationRangeForNation(const std::string& gender, const std::string& nation,
                                            int& start_year, int& end_year, int& ref_year);
  static std::vector<std::string> getListOfShoeModels(const std::string& gender);
  static std::set<std::string> getListOfShoeModels();

  // ------------------------------------------------- working settings
  // 90002 (the name) for an unknown model; listeners hear of the change.
  void setPostureModel(const std::string& name);
  // The posture model's neutral posture; 90002 (the model's name) when the
  // manikin's model is empty or unknown.
  void setNeutralPosture();
  // The user-defined model's optima back to those of its base model;
  // 90002 as above, 90018 when the model is not user-defined or its base
  // is not probability based.  Nothing changes on failure.
  void resetOptimalAngles();
  std::string getPreadjustmentPoint() const;
  std::string getPreadjustmentPosture() const;
  void setPreadjustmentPoint(const std::string& name);
  void setPreadjustmentPosture(const std::string& name);
  // Role name, posture model, flexibility, seat and pre-adjustment of the
  // role; false for an unknown role, and false with the earlier settings
  // put back when one of them fails.
  bool applyRole(const std::string& role_name);
  // 90003 (the name) for an unknown seat.
  void setSeat(const std::string& seat);
  // Takes the current shoes off (with `take_off_offsets` their offsets
  // first) and puts the model's shoes on, from `library` when given.
  void attachShoes(const std::string& model, bool take_off_offsets, const IShoeLibrary* library);
  // A new reach surface of the point about the joint; the caller owns it
  // (IReachSurface::destroy).  `progress` (may be empty) hears the grid
  // cells done and their total; its false stops the computation with
  // InterfaceException 30002 and no surface.
  IReachSurface calcReachSurface(const IJoint& joint, const IBodyPoint& point,
                                 const std::set<std::string>& dofs,
                                 IReachSurface::ReachSurfaceType& type,
                                 const std::function<bool(int, int)>& progress = {});

  const std::string& getName() const;
  // The attribute "Gender"; 90001 when the manikin has none.
  std::string getGender();
  // A child's age in months: its typology type text read as a decimal
  // integer.  90078 for a manikin that is not a child, 90074 without
  // typology information, 90070 for a type text that is no integer.
  int getChildAgeInMonth() const;
  // The age group of the typology information; 90074 without one.
  std::string getAgeGroup() const;
  // The caller's role name (string attribute "OOIf-RoleName"); empty when
  // none was set.
  std::string getRoleName() const;
  void setRoleName(const std::string& name);
  // The attributes "Seat" and "Flexibility", empty when missing.
  std::string getSeat();
  std::string getFlexibility();
  // Applies the range of motion of that name (a user-defined one, else the
  // flexibility file of that name) and records the name in "Flexibility".
  void setFlexibility(const std::string& name);
  // The model of the first shoe the manikin wears, or empty.
  std::string getShoeModel();
  // Removes all shoes; with `take_off_offsets` each shoe's degree-of-freedom
  // offsets are first taken back off the posture.
  void removeShoes(bool take_off_offsets);

  // Adds `user_name` as a user-defined name of `generic_name`, replacing an
  // earlier entry of that user name.
  void setUserdefName(const std::string& generic_name, const std::string& user_name);
  // Removes the user-defined name entry keyed by `name`; nothing when there
  // is none.
  void removeUserdefName(const std::string& name);
  // The generic name of a user-defined, default or qualified name; 20001
  // for an unknown name.  Returned by value: the manikin computes it.
  std::string mapNameToGenName(const std::string& name) const;
  // Owner and local part of a qualified name (an unqualified name is first
  // resolved through the manikin's name maps); 20001 for an unknown name.
  void mapNameToGenName(const std::string& name, std::string& owner, std::string& local) const;
  // The name under which the manikin finds the point: its own name when the
  // manikin's name maps know it, else qualified with its owning object.
  // 90011 for a facade without point.
  std::string getGenName(const IBodyPoint& point);
  // World coordinates of the body point of that (qualified) name; 20001 for
  // an unknown name.
  Point3d getWorldCoordinates(const std::string& name);

  // ------------------------------------ attached geometry and external objects
  // Which surface descriptions a surface-name list takes (by their stored
  // "Primary" flag); any other value takes none.
  enum TSurfDescrFilter : int { PRIMARY_SURFACES = 0, SECONDARY_SURFACES = 1, ALL_SURFACES = 2 };

  // Attach target geometry as an external object of that name: its points
  // are reference points on the skin and move with the manikin.  Curves and
  // arcs are sampled at `count` + 1 equally spaced parameters, surfaces on a
  // grid of nu x nv points; a point-list form makes one triangle of the
  // first three points of each list.  The object is marked user-attached
  // ("OOIfIsUserAttached").  90085 "An object of this name already exists"
  // for a name in use (nothing attached); the geometry is not taken over.
  void attachGeomObject(const std::string& name, const ITargetPoint& point);
  void attachGeomObject(const std::string& name, const ITargetLineSegment& segment);
  void attachGeomObject(const std::string& name, const ITargetUnboundedLine& line);
  void attachGeomObject(const std::string& name, const ITargetPolygon& polygon);
  void attachGeomObject(const std::string& name, const ITargetArc& arc, int count);
  void attachGeomObject(const std::string& name, const ITargetBSplineCurve& curve, int count);
  void attachGeomObject(const std::string& name, const ITargetCurveOnSurface& curve, int count);
  void attachGeomObject(const std::string& name, const std::vector<IBSplineSurface>& surfaces,
                        int nu, int nv);
  void attachGeomObject(const std::string& name, std::vector<std::vector<Point3d>> triangles);
  // Delete the attached object of that name (any kind); 90085 "An attached
  // object of this name doesnt exist" when there is none.  Both are the same.
  void detachGeomObject(const std::string& name);
  void removeAttachedObject(const std::string& name);
  // The point after (forward) or before the named one in the external
  // object's point list; an empty name gives the first (last) point, past
  // either end the empty text.  90030 "Unknown attached object" for a name
  // that names no external object; the kernel's 7 for an unknown point.
  std::string getNextPointOfAttachedObject(const std::string& object, const std::string& point,
                                           bool forward) const;
  // Imports the OBJ file (inches, scaled by 2540) as the external object
  // `name`, marked user-attached; `material_library` receives the file's
  // "mtllib" name.  `progress` (may be null) hears each new percentage of
  // the file read, 1 to 100.  An object of that name is replaced only when
  // the new one has been built: a failed import keeps it.
  void importSkinFromObj(const std::string& file_name, const std::string& name,
                         std::string& material_library, void (*progress)(int));
  // All user-attached objects, in attached-object order, as one container
  // in the model file's default form; a file save records the name in
  // "ExtObjectFileName".
  void saveExtObject(const std::string& file_name) const;
  void saveMemoryExtObject(std::string& image) const;
  // Creates the stored objects on this manikin, each marked user-attached;
  // a file load records the name.  90070 "Unexpected object type" when the
  // stored object is no container (nothing created) or an element is no
  // attached object (the elements before it stay).
  void loadExtObject(const std::string& file_name);
  void loadMemoryExtObject(const std::string& image);
  // "-" and "=" are the reserved texts; 90070 without the record.
  void setExtObjectFileName(const std::string& text);
  void getExtObjectFileName(std::string& name, SaveState& state) const;
  // "OOIf-KVS-MaterialFile" of every user-attached object of now.
  void setExtObjectMaterialFilename(const std::string& file_name);
  // The material names of every user-attached object, object by object.
  std::vector<std::string> getExtObjectMaterialNames() const;
  // Surface-description names that pass the filter.  These four let kernel
  // exceptions pass unconverted.  All of the manikin (manikin-wide order);
  // of one attached object (an unknown name gives none); of the sliced skin
  // "<Gender>SlicedSkin"; of the left shoe "<Gender>LeftShoe<model>" (none
  // without shoes).
  std::vector<std::string> getAllSurfNames(TSurfDescrFilter filter) const;
  std::vector<std::string> getSurfDescrNamesForAttachedObject(const std::string& object,
                                                              TSurfDescrFilter filter) const;
  std::vector<std::string> getManikinSkinSurfNames(TSurfDescrFilter filter) const;
  std::vector<std::string> getShoeSurfDescrNames(TSurfDescrFilter filter) const;
  // Writes an XML file of "MSurfDescrProxy" elements, one per surface
  // description stored in the model file (at any depth), with directory
  // text `directory` and the model file's own name.  Attribute values are
  // escaped; the file is written beside the output and renamed into place.
  // 90058 "Failed to open output file" when it cannot be written.
  static void genSurfaceProxies(const std::string& directory, const std::string& model_file,
                                const std::string& output_file);
  // Builds an external object from a mesh mapped onto this manikin's skin
  // (points named `point_prefix` "_" 1, 2 ...; names of the object's data
  // translated by `name_map`, else prefixed by the object's name and "."),
  // writes it to `output_file` (a container holding it, as saveExtObject
  // writes) and removes it again.  The
  // sliced skin's skip-effects flag is switched on and stays on.
  void mapExternalObject(const std::string& name, const std::vector<std::vector<int>>& faces,
                         const std::vector<Point3d>& points, const std::vector<int>& face_materials,
                         const std::map<int, std::string>& materials,
                         const std::string& point_prefix, const std::string& surfaces_file,
                         const std::map<std::string, std::string>& name_map,
                         const Matrix4d& transform, bool reverse, const std::string& output_file);

 private:
  FacadeRef<KorvelManikin> manikin_;
};

}  // namespace NSInterface
}  // namespace NSKorvel

#endif  // KORVEL_NGKERNEL_INTERFACE_MANIKIN_H
