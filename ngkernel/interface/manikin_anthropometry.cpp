// The manikin facade's anthropometry and working settings: typology and
// child age, the lists the anthropometric data offer, the posture model,
// pre-adjustment, roles, seat, shoes and reach surfaces.
#include <map>
#include <memory>

#include "ngkernel/common_code/anthropometry/seat_definition.h"
#include "ngkernel/common_code/anthropometry/shoe.h"
#include "ngkernel/common_code/anthropometry/typology_info.h"
#include "ngkernel/common_code/ergonomics/role.h"
#include "ngkernel/common_code/posture_models/user_defined_posture_model.h"
#include "ngkernel/interface/if_util.h"
#include "ngkernel/interface/manikin.h"
#include "ngkernel/interface/typology_text.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/manikin/add_manikin_info.h"
#include "ngkernel/model_foundation/manikin/body_dimensions.h"
#include "ngkernel/model_foundation/manikin/posture_limits.h"

namespace NSKorvel {
namespace NSInterface {

namespace {

using NSCommonCode::PostureModel;
using NSCommonCode::ProbabilityBasedPostureModel;
using NSCommonCode::UserDefinedPostureModel;
using NSModelFoundation::BasicManikin;
using NSModelFoundation::StringAttr;
using MeasureMap = std::map<std::string, double>;

// The caller string attribute of the role name.
const std::string kRoleNameAttribute = std::string("OOIf-") + NSModelFoundation::kAttrRoleName;

// The entry at index i means the same leading measure here, in kUnknownClass, in kLetters and in
// the measures of a request, so the three tables must keep one order.
const char* const kMeasureKeys[3] = {"KPH", "TU", "STL"};
// The unknown class of each leading measure, and the letters of the type
// text by class (the unknown class last).
const int kUnknownClass[3] = {Manikin::NO_TYPE_BODY_HEIGHT, Manikin::NO_TYPE_WAIST,
                              Manikin::NO_TYPE_TORSO};
// The position of a letter is its class: "3" in the first table is class 2, and "-" is class 5
// there but class 3 in the two shorter tables.
const char* const kLetters[3] = {"12345-", "123-", "123-"};

// The class of a letter of measure `i`, -1 for a letter the table lacks.
int classOfLetter(int i, char letter) {
  const std::string letters = kLetters[i];
  const auto at = letters.find(letter);
  // The null character stands for a type text that is too short, and it gives -1 like any foreign
  // letter.
  return letter != '\0' && at != std::string::npos ? static_cast<int>(at) : -1;
}

// The letter of a class of measure `i`, '\0' for a class the table lacks.
char letterOfClass(int i, int type_class) {
  const std::string letters = kLetters[i];
  // Class 2 of measure 0 gives '3'. Class 4 of measure 1 gives '\0', because "123-" has only the
  // positions 0 to 3.
  return type_class >= 0 && type_class < static_cast<int>(letters.size()) ? letters[type_class]
                                                                          : '\0';
}

// Stores a copy of `info` as the manikin's typology information, emptied by
// the next change of anthropometry; with `no_file` the body-measure record
// says "made without a file".
void attachTypologyInfo(BasicManikin& manikin, const Typology::TypologyInfo& info, bool no_file) {
  // The callers pass a local object, so the manikin gets a heap copy. The raw pointer is kept
  // because the copy is handed to the attribute before the listener can be registered.
  auto copy = std::make_unique<Typology::TypologyInfo>(info);
  Typology::TypologyInfo* raw = copy.get();
  auto attribute = std::make_unique<NSModelFoundation::AddManikinInfoAttr>(
      NSModelFoundation::kAttrTypologyInfo, copy.release());
  // The attribute is released only after the list has taken it, so an exception from addAttribute
  // still frees it.
  manikin.getAttrList().addAttribute(attribute.get(), true);
  attribute.release();
  // Ties the record to the anthropometry event. A caller that changes the body must therefore do
  // so before it attaches the information, or the change would empty the new record.
  raw->addAsListener(manikin, BasicManikin::kAnthropometryChanged);
  if (no_file) {
    IfUtil::setStringInfo(manikin, NSModelFoundation::kAttrBodyMeasureFileName,
                          BasicManikin::kAnthropometryChanged, "-");
  }
}

// The leading measures of a request, and the class each entry gives (the
// unknown class for entries not given by class).
struct Leading {
  // An entry whose mode is neither 0 nor 1 leaves its measure default constructed and its class
  // unknown.
  Typology::LeadingMeasure measure[3];
  int type_class[3];
};
Leading leadingOf(const Manikin::tLeadingMeasures& in) {
  Leading leading;
  for (int i = 0; i < 3; ++i) {
    const Manikin::tLeadingMeasure& entry = in.measures[i];
    leading.type_class[i] = kUnknownClass[i];
    if (entry.mode == 1) {
      // A measure given by value keeps the unknown class, so it shows as "-" in the type text that
      // setTypology builds.
      leading.measure[i] = Typology::LeadingMeasure(i, entry.value);
    } else if (entry.mode == 0) {
      // The facade counts classes from 0 and LeadingMeasure from 1: typeClass 2 is passed on as 3.
      // The -1.0 fills the place of the value, which an entry given by class does not have. The
      // class itself is not checked here; setTypology does that when it looks up the letter.
      leading.measure[i] = Typology::LeadingMeasure(i, entry.typeClass + 1, -1.0);
      leading.type_class[i] = entry.typeClass;
    }
  }
  return leading;
}

// A typology of the manikin's gender with nation and age group selected.
std::unique_ptr<Typology> typologyFor(const KorvelManikin& manikin, const std::string& nation,
                                      const std::string& age_group, int load_mode) {
  auto typology = std::make_unique<Typology>(manikin.getGender());
  // The load mode is 0 for the callers that compute measures with getBodyMeasures, and 1 for
  // setChildAge when it reads a stored data set.
  typology->setNationAndAgeGroup(nation, age_group, load_mode);
  return typology;
}

// Looks a measure up without inserting it, which operator[] would do. The fallback tells the
// caller that the measure is missing: setTypology uses -1 for the stored information and the
// requested value for its output.
double valueOr(const MeasureMap& measures, const std::string& key, double fallback) {
  const auto it = measures.find(key);
  return it == measures.end() ? fallback : it->second;
}

// The class of letter `i` of an adult's type text; 90078 with the texts
// of the getters for a child or an unknown letter.
int typologyClass(const KorvelManikin& manikin, int i, const char* what) {
  // This test comes first because the type text of a child holds an age, which getChildAgeInMonth
  // reads; its characters must not be taken for class letters.
  if (manikin.getGender() == "Child") {
    throw InterfaceException(InterfaceException::TYPOLOGY_NOT_VALID,
                             std::string("A child has no typology ") + what);
  }
  const std::string& type = typologyInfoOf(manikin).getType();
  // For the text "322" index 0 gives class 2 and index 1 gives class 1. A text with no character
  // at this index is handled as an unknown letter. A "-" is a known letter, so the unknown class
  // is returned and does not throw.
  const int type_class = classOfLetter(i, i < static_cast<int>(type.size()) ? type[i] : '\0');
  if (type_class < 0) {
    throw InterfaceException(InterfaceException::TYPOLOGY_NOT_VALID,
                             std::string("Unknown typology ") + what);
  }
  return type_class;
}

// The cast gives null both for a missing attribute and for one of another type, so either reads as
// an empty string, and a caller cannot tell them from an attribute that was set to "".
std::string stringAttribute(const BasicManikin& manikin, const std::string& name) {
  const auto* attribute =
      dynamic_cast<const StringAttr*>(manikin.getAttrList().findAttribute(name));
  return attribute ? attribute->get() : std::string();
}

// Ownership passes to the attribute list, and the unique_ptr lets go only once the list has
// accepted the attribute. No change is announced here; setPostureModel does that itself.
void setStringAttr(BasicManikin& manikin, const std::string& name, const std::string& value) {
  auto attribute = std::make_unique<StringAttr>(name, value);
  manikin.getAttrList().addAttribute(attribute.get(), true);
  attribute.release();
}

// The manikin's posture model; 90002 with its name when it is empty or
// names no known model.
PostureModel& postureModelOf(const Manikin& manikin) {
  const std::string name = manikin.getPostureModel();
  // An empty name is never looked up; it goes straight to the exception, which then carries an
  // empty text.
  PostureModel* model = name.empty() ? nullptr : PostureModel::find(name);
  if (!model) throw InterfaceException(InterfaceException::UNKNOWN_POSTURE_MODEL, name);
  return *model;
}

}  // namespace

// Computes the measures of a reference type and of the requested type, checks them and builds the
// type text. Only then is the manikin adjusted, so a request refused on the way leaves the body as
// it was. With `out` the caller gets the request back, completed by what the computation found.
void Manikin::setTypology(const tLeadingMeasures& measures, const std::string& nation,
                          const std::string& age_group, int year, tLeadingMeasures* out) {
  guarded([&] {
    KorvelManikin& manikin = *manikin_.get();
    const Leading leading = leadingOf(measures);
    auto typology = typologyFor(manikin, nation, age_group, 0);
    Typology::TypologyInfo reference_info;
    // By the letter tables "322" is height class 2 with waist and torso class 1. The reference
    // uses the same nation, age group and year as the request, and adjustManikin takes both sets
    // together.
    const MeasureMap reference = typology->getBodyMeasures("322", year, reference_info);
    Typology::TypologyInfo info;
    std::string computed_type;
    // computed_type receives the type text that belongs to the computed measures. It serves only
    // to fill `out`; the stored type is built from the request below.
    const MeasureMap computed = typology->getBodyMeasures(
        leading.measure[0], leading.measure[1], leading.measure[2], year, info, &computed_type);
    typology->checkSTL2KPH(reference, true);
    typology->checkSTL2KPH(computed, true);
    std::string type;
    // Builds the type text from the classes asked for. A request with height class 2 and both
    // other measures given by value becomes "3--".
    for (int i = 0; i < 3; ++i) {
      const char letter = letterOfClass(i, leading.type_class[i]);
      // A class outside its table, such as 7 for the height, ends here, before the manikin has
      // been touched.
      if (letter == '\0') {
        throw InterfaceException(InterfaceException::NO_MAPPING, "Unknown typology representation");
      }
      type += letter;
    }
    // -1 marks a leading measure that the computed set lacks.
    info.setType(type, valueOr(computed, "KPH", -1), valueOr(computed, "TU", -1),
                 valueOr(computed, "STL", -1));
    // The adjustment must come before the information is attached: the record is emptied by a
    // change of anthropometry, so the opposite order would lose it.
    manikin.getBMAdmin().adjustManikin(reference, computed);
    attachTypologyInfo(manikin, info, true);
    if (!out) return;
    *out = measures;
    for (int i = 0; i < 3; ++i) {
      // Only entries given by value take the computed value, and they keep the requested one if
      // the key is missing. Entries given by class keep their value field as it came in.
      if (measures.measures[i].mode == 1) {
        out->measures[i].value = valueOr(computed, kMeasureKeys[i], out->measures[i].value);
      }
    }
    // A text of two characters or fewer names no full type, so `out` keeps the modes and classes
    // of the request.
    if (computed_type.size() <= 2) return;
    for (int i = 0; i < 3 && i < static_cast<int>(computed_type.size()); ++i) {
      const int type_class = classOfLetter(i, computed_type[i]);
      // An entry without a known class stays as it is; the others are turned into entries by
      // class. With "3-2" entry 0 gets class 2, entry 2 gets class 1 and entry 1 is left alone. An
      // entry given by value keeps the value written above, although its mode is now 0.
      if (type_class < 0 || type_class == kUnknownClass[i]) continue;
      out->measures[i].mode = 0;
      out->measures[i].typeClass = type_class;
    }
  });
}

// Runs the same computation as setTypology for the manikin's gender but changes nothing on the
// manikin. The ratio comes back through the reference, the verdict as the result. No type text is
// built, so classes are not checked against the letter tables here.
bool Manikin::checkSTL2KPH(const tLeadingMeasures& measures, const std::string& nation,
                           const std::string& age_group, int year, double& ratio) {
  return guarded([&] {
    const Leading leading = leadingOf(measures);
    auto typology = typologyFor(*manikin_.get(), nation, age_group, 0);
    Typology::TypologyInfo info;
    const MeasureMap computed = typology->getBodyMeasures(leading.measure[0], leading.measure[1],
                                                          leading.measure[2], year, info);
    return typology->checkSTL2KPH(computed, ratio, true);
  });
}

void Manikin::setTypologyInfo(const std::string& nation, const std::string& age_group, int year) {
  guarded([&] {
    KorvelManikin& manikin = *manikin_.get();
    // Starts from a copy of the present information, so the type and the measures stay and only
    // the nation, age group and year are replaced. The body is not adjusted; the relabelled copy
    // is attached as a new record, and the body-measure record is set to "-".
    Typology::TypologyInfo info(typologyInfoOf(manikin));
    info.setNation(nation);
    info.setAgeGroup(age_group);
    info.setAccelerationYear(year);
    attachTypologyInfo(manikin, info, true);
  });
}

std::string Manikin::getNation() const {
  return guarded([&] { return typologyInfoOf(*manikin_.get()).getNation(); });
}

int Manikin::getAccelerationYear() const {
  return guarded([&] { return typologyInfoOf(*manikin_.get()).getAccelerationYear(); });
}

std::string Manikin::getAgeGroup() const {
  return guarded([&] { return typologyInfoOf(*manikin_.get()).getAgeGroup(); });
}

int Manikin::getChildAgeInMonth() const {
  return guarded([&] {
    const KorvelManikin& manikin = *manikin_.get();
    // The counterpart of the test in typologyClass: only a child's type text can be read as an
    // age, while an adult's holds class letters.
    if (manikin.getGender() != "Child") {
      throw InterfaceException(InterfaceException::TYPOLOGY_NOT_VALID,
                               "Only children have a age in month");
    }
    return childAgeFromTypeText(typologyInfoOf(manikin).getType());
  });
}

Manikin::TypologyHeight Manikin::getTypologyHeight() const {
  // The cast relies on the enumerators counting in the order of the letters in kLetters, with the
  // unknown class last. The corpulence and proportion getters rely on the same for their own
  // tables.
  return guarded(
      [&] { return static_cast<TypologyHeight>(typologyClass(*manikin_.get(), 0, "height")); });
}

Manikin::TypologyCorpulence Manikin::getTypologyCorpulence() const {
  return guarded([&] {
    return static_cast<TypologyCorpulence>(typologyClass(*manikin_.get(), 1, "corpulence"));
  });
}

Manikin::TypologyProportion Manikin::getTypologyProportion() const {
  return guarded([&] {
    return static_cast<TypologyProportion>(typologyClass(*manikin_.get(), 2, "proportion"));
  });
}

// Offers two sources for a child's body: TABLES computes measures for the age, DATA_SETS restores
// stored dimensions. With any other mode the manikin stays unchanged.
void Manikin::setChildAge(int months, const std::string& nation, const std::string& age_group,
                          int year, ITypology::TypologyLoadMode mode) {
  guarded([&] {
    KorvelManikin& manikin = *manikin_.get();
    if (mode == ITypology::TABLES) {
      auto typology = typologyFor(manikin, nation, age_group, 0);
      Typology::TypologyInfo info;
      const MeasureMap measures = typology->getBodyMeasures(months, year, info);
      // Unlike setTypology this passes the measures alone, with no reference set. The information
      // again follows the adjustment so that it is not emptied by it.
      manikin.getBMAdmin().adjustManikin(measures);
      // With no_file false the body-measure record is not set to "-" here.
      attachTypologyInfo(manikin, info, false);
    } else if (mode == ITypology::DATA_SETS) {
      auto typology = typologyFor(manikin, nation, age_group, 1);
      NSModelFoundation::BodyDimensions dimensions;
      // The data set is chosen by the age written as decimal text, so 36 months asks for "36". The
      // dimensions are first read into a local object and only then applied to the manikin, so an
      // exception while reading leaves the body as it was.
      typology->restoreFromAnthroFile(std::to_string(months), dimensions);
      dimensions.reset(manikin);
    }
  });
}

void Manikin::setChildAge(int months, const std::string& nation, const std::string& age_group,
                          int year) {
  // Without a mode the stored data sets are used. No guard is needed here because the called
  // overload has its own.
  setChildAge(months, nation, age_group, year, ITypology::DATA_SETS);
}

std::vector<std::string> Manikin::getListOfGenders() {
  return guarded([] { return KorvelManikin::getListOfGenders(); });
}

std::vector<std::string> Manikin::getListOfNations(const std::string& gender) {
  return guarded([&] {
    // The set makes the result sorted and free of duplicates. A temporary typology of the given
    // gender is enough; no manikin is consulted.
    const std::set<std::string> nations = Typology(gender).getListOfNations();
    return std::vector<std::string>(nations.begin(), nations.end());
  });
}

std::vector<std::string> Manikin::getListOfAgeGroups(const std::string& gender,
                                                     const std::string& nation) {
  return guarded([&] {
    const std::set<std::string> groups = Typology(gender).getListOfAgeGroups(nation);
    return std::vector<std::string>(groups.begin(), groups.end());
  });
}

void Manikin::getSTL2KPHLimitsForNation(const std::string& gender, const std::string& nation,
                                        double& lower, double& upper) {
  guarded([&] { Typology(gender).getSTL2KPHLimitsForNation(nation, lower, upper); });
}

void Manikin::getAccelerationRangeForNation(const std::string& gender, const std::string& nation,
                                            int& start_year, int& end_year, int& ref_year) {
  guarded([&] { Typology(gender).getAccelerationRange(nation, start_year, end_year, ref_year); });
}

std::vector<std::string> Manikin::getListOfShoeModels(const std::string& gender) {
  return guarded([&] { return Shoe::getListOfShoeModels(gender); });
}

std::set<std::string> Manikin::getListOfShoeModels() {
  return guarded([] { return Shoe::getListOfShoeModels(); });
}

void Manikin::setPostureModel(const std::string& name) {
  guarded([&] {
    // The name is checked before the attribute is written, so an unknown name leaves the former
    // model in force.
    if (!PostureModel::find(name)) {
      throw InterfaceException(InterfaceException::UNKNOWN_POSTURE_MODEL, name);
    }
    KorvelManikin& manikin = *manikin_.get();
    setStringAttr(manikin, NSModelFoundation::kAttrPostureModel, name);
    // Sent after the write, so that a listener that reads the attribute finds the new name.
    manikin.notifyAttributeChanged(NSModelFoundation::kAttrPostureModel);
  });
}

void Manikin::setNeutralPosture() {
  guarded([&] { postureModelOf(*this).setNeutralPosture(*manikin_.get()); });
}

// Copies the optimal angles of the base model back into the user defined model, for each degree of
// freedom of the listed joints. The manikin's posture itself is not moved.
void Manikin::resetOptimalAngles() {
  guarded([&] {
    // Two casts must succeed: the current model must be user defined, and the model it names as
    // its base must exist and be probability based. Otherwise the code below throws
    // INVALID_POSTURE_MODEL. An empty or unknown name of the current model has already been
    // refused by postureModelOf.
    auto* user = dynamic_cast<UserDefinedPostureModel*>(&postureModelOf(*this));
    const auto* base = user ? dynamic_cast<const ProbabilityBasedPostureModel*>(
                                  PostureModel::find(user->getBaseModelName()))
                            : nullptr;
    if (!base) {
      throw InterfaceException(InterfaceException::INVALID_POSTURE_MODEL,
                               "no user defined posture model set");
    }
    // Every optimum is read before the first is written: a failing read
    // changes nothing.
    std::vector<std::pair<std::string, double>> optima;
    std::vector<IJoint> joints;
    getListOfJoints({}, joints);
    for (const IJoint& joint : joints) {
      for (int i = 0; i < joint.getNumDOFs(); ++i) {
        const std::string& dof = joint.getDOFName(i);
        optima.emplace_back(dof, base->getOptimalAngle(dof));
      }
    }
    // Writing is keyed by the name of the degree of freedom, which the list holds as its own copy,
    // so the joints are no longer needed.
    for (const auto& [dof, angle] : optima) user->setOptimalAngle(dof, angle);
  });
}

std::string Manikin::getRoleName() const {
  return guarded([&] { return stringAttribute(*manikin_.get(), kRoleNameAttribute); });
}

void Manikin::setRoleName(const std::string& name) {
  // Stores the name only; applyRole is what carries a role's settings over to the manikin.
  guarded([&] { setStringAttr(*manikin_.get(), kRoleNameAttribute, name); });
}

std::string Manikin::getPreadjustmentPoint() const {
  return guarded(
      [&] { return stringAttribute(*manikin_.get(), NSModelFoundation::kAttrPreadjustmentPoint); });
}

std::string Manikin::getPreadjustmentPosture() const {
  return guarded([&] {
    return stringAttribute(*manikin_.get(), NSModelFoundation::kAttrPreadjustmentPosture);
  });
}

void Manikin::setPreadjustmentPoint(const std::string& name) {
  guarded(
      [&] { setStringAttr(*manikin_.get(), NSModelFoundation::kAttrPreadjustmentPoint, name); });
}

void Manikin::setPreadjustmentPosture(const std::string& name) {
  guarded(
      [&] { setStringAttr(*manikin_.get(), NSModelFoundation::kAttrPreadjustmentPosture, name); });
}

// Carries the settings of a role over to the manikin as a unit: the old values are read first,
// each setting is changed in turn, and an InterfaceException on the way sets the earlier steps
// back. The result is false for an unknown role, for a failed read of the old values and after a
// roll-back.
bool Manikin::applyRole(const std::string& role_name) {
  // This lookup lies outside the try blocks below, so an exception from it reaches the caller
  // instead of becoming false.
  Role* role = guarded([&] { return RoleFactory::instance().findRole(role_name); });
  if (!role) return false;
  std::string old_role, old_model, old_flexibility, old_seat, old_posture, old_point;
  // A manikin without a named flexibility cannot get its ranges of motion
  // back by name: a copy of them serves the roll-back.
  std::unique_ptr<NSModelFoundation::PostureLimits> old_limits;
  try {
    old_role = getRoleName();
    old_model = getPostureModel();
    old_flexibility = getFlexibility();
    old_seat = getSeat();
    old_posture = getPreadjustmentPosture();
    // The copy must be taken now, before setFlexibility can replace the ranges. With a named
    // flexibility the pointer stays null, and the roll-back uses that to choose its way.
    if (old_flexibility.empty()) {
      old_limits = guarded([&] {
        return std::make_unique<NSModelFoundation::PostureLimits>(*manikin_.get(), false);
      });
    }
  } catch (const InterfaceException&) {
    return false;
  }
  old_point = getPreadjustmentPoint();

  // A flag is raised only after its setter has returned, so the roll-back leaves alone the
  // settings that were equal already or whose setter threw.
  bool set_role = false, set_model = false, set_seat = false, set_point = false,
       set_posture = false;
  try {
    if (old_role != role_name) {
      setRoleName(role_name);
      set_role = true;
    }
    // A role whose model is "user" keeps whatever posture model the manikin has at the moment.
    if (role->getPostureModel() != "user" && role->getPostureModel() != old_model) {
      setPostureModel(role->getPostureModel());
      set_model = true;
    }
    // An empty flexibility in the role leaves the ranges of motion alone. This step has no flag;
    // the roll-back restores the flexibility in every case.
    if (!role->getFlexibility().empty()) setFlexibility(role->getFlexibility());
    if (role->getHPoint() != old_seat) {
      setSeat(role->getHPoint());
      set_seat = true;
    }
    if (role->getPrepositioningPoint() != old_point) {
      setPreadjustmentPoint(role->getPrepositioningPoint());
      set_point = true;
    }
    if (role->getPrepositioningPosture() != old_posture) {
      setPreadjustmentPosture(role->getPrepositioningPosture());
      set_posture = true;
    }
  } catch (const InterfaceException&) {
    // Each undo step runs in its own try, so one that fails does not keep the later ones from
    // running.
    auto quietly = [](auto&& undo) {
      try {
        undo();
      } catch (const InterfaceException&) {
        // Setting back is best effort: the first failure is the one told.
      }
    };
    if (set_role) quietly([&] { setRoleName(old_role); });
    if (set_model) quietly([&] { setPostureModel(old_model); });
    if (old_limits) {
      quietly([&] {
        guarded([&] {
          // The ranges come back from the copy first. The name is then blanked, because
          // setFlexibility may have stored the role's flexibility, while the old state had none.
          old_limits->reset();
          setStringAttr(*manikin_.get(), NSModelFoundation::kAttrFlexibility, "");
        });
      });
    } else {
      quietly([&] { setFlexibility(old_flexibility); });
    }
    if (set_seat) quietly([&] { setSeat(old_seat); });
    if (set_point) quietly([&] { setPreadjustmentPoint(old_point); });
    if (set_posture) quietly([&] { setPreadjustmentPosture(old_posture); });
    return false;
  }
  return true;
}

void Manikin::setSeat(const std::string& seat) {
  guarded([&] {
    // The check comes first, so an unknown name leaves the present seat in place. In applyRole
    // this exception starts the roll-back.
    if (!SeatDefinition::find(seat)) {
      throw InterfaceException(InterfaceException::UNKNOWN_SEAT, seat);
    }
    manikin_.get()->setSeat(seat);
  });
}

void Manikin::attachShoes(const std::string& model, bool take_off_offsets,
                          const IShoeLibrary* library) {
  guarded([&] {
    // The library is optional; without one a null pointer is handed on.
    manikin_.get()->attachShoes(model, take_off_offsets, library ? library->getObject() : nullptr);
  });
}

IReachSurface Manikin::calcReachSurface(const IJoint& joint, const IBodyPoint& point,
                                        const std::set<std::string>& dofs,
                                        IReachSurface::ReachSurfaceType& type,
                                        const std::function<bool(int, int)>& progress) {
  return guarded([&] {
    // Both facades are tested before their objects are dereferenced below. An invalid joint is
    // reported with the same code and text as an invalid body point.
    if (!joint.isValid() || !point.isValid()) {
      throw InterfaceException(InterfaceException::INVALID_BODYPOINT, "invalid body point");
    }
    int kind = 0;
    auto* surface = new NSCommonCode::ReachSurface(*manikin_.get(), *joint.getObject(),
                                                   *point.getObject(), dofs, kind, progress);
    // The kernel reports the kind as an int. The caller's variable is written only after the
    // surface has been built, so it keeps its value if the constructor throws.
    type = static_cast<IReachSurface::ReachSurfaceType>(kind);
    return IReachSurface(surface, false);
  });
}

}  // namespace NSInterface
}  // namespace NSKorvel
