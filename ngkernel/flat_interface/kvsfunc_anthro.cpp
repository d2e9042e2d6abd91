// Body measures and anthropometry of a manikin.
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/str.h"
#include "ngkernel/flat_interface/kvs_anthro_ref.h"
#include "ngkernel/flat_interface/kvs_body_meas.h"
#include "ngkernel/flat_interface/kvs_enum.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_func_anthro.h"
#include "ngkernel/flat_interface/kvs_func_dataset.h"
#include "ngkernel/flat_interface/kvs_func_shoes.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/kvs_list.h"
#include "ngkernel/flat_interface/kvs_shared.h"
#include "ngkernel/interface/anthropometry.h"
#include "ngkernel/interface/if_util.h"
#include "ngkernel/kvs_c_emulation/kvs38_data_set.h"
#include "ngkernel/kvs_c_emulation/kvs_vordax.h"

using NSKorvel::NSInterface::IBodyMeasureAdmin;
using NSKorvel::NSInterface::IfUtil;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::Manikin;

namespace {

const char* const kModule = "kvsanthro";
#define RAISE(code) KVS_RAISE(kModule, InterfaceException::code)

KvsInterf& registry() { return KvsInterf::getInstance(); }

// The manikin's body-measure administration; 90070 without kernel object.
IBodyMeasureAdmin adminOf(const Manikin& manikin) {
  IBodyMeasureAdmin admin = const_cast<Manikin&>(manikin).getBMAdmin();
  if (!admin.isValid()) RAISE(NO_MAPPING);
  return admin;
}

// The typology and values that a body-dimension data set describes: the
// file of the current format, or, when that fails and the name carries an
// extension of the old format, the summary file of that data set.  The
// classes stay unknown (-1) for an old data set.
struct BodyDimState {
  std::string gender;
  std::string shoeModel;
  std::string nation;
  std::string ageGroup;
  int height = Manikin::NO_TYPE_BODY_HEIGHT;
  int corpulence = Manikin::NO_TYPE_WAIST;
  int proportion = Manikin::NO_TYPE_TORSO;
  int childAgeInMonth = -1;
  int accelerationYear = 0;
  double bodyHeight = 0;
  double waistCircumference = 0;
  double sittingHeight = 0;
};

BodyDimState readBodyDimState(const std::string& path) {
  BodyDimState state;
  try {
    Manikin::TypologyHeight height = Manikin::NO_TYPE_BODY_HEIGHT;
    Manikin::TypologyCorpulence corpulence = Manikin::NO_TYPE_WAIST;
    Manikin::TypologyProportion proportion = Manikin::NO_TYPE_TORSO;
    IfUtil::getInfoFromBodyDimFile(path, state.gender, state.nation, state.ageGroup, height,
                                   corpulence, proportion, state.childAgeInMonth,
                                   state.accelerationYear, state.bodyHeight,
                                   state.waistCircumference, state.sittingHeight);
    state.height = height;
    state.corpulence = corpulence;
    state.proportion = proportion;
  } catch (const InterfaceException& e) {
    if (!Kvs38DataSet::is38ErrorCode(e.getErrorcode()) ||
        !Kvs38DataSet::hasDataSetExtension(path, DST_BODYMEAS)) {
      KVS_RAISE(kModule, e.getErrorcode());
    }
    std::string directory;
    std::string stem;
    Kvs38DataSet::splitFileName(path, directory, stem);
    Kvs38ManState old;
    Kvs38DataSet::readManState(directory, stem, old);
    state = BodyDimState{};
    state.gender = old.gender;
    state.shoeModel = old.shoeModel;
    state.nation = old.nation;
    state.ageGroup = old.ageGroup;
    state.childAgeInMonth = old.childAgeInMonth;
    state.accelerationYear = old.accelerationYear;
    state.bodyHeight = old.bodyHeight;
    state.waistCircumference = old.waistCircumference;
    state.sittingHeight = old.sittingHeight;
  }
  return state;
}

// The lead measures of a state: the class where the choice says
// TCT_TYPOLOGY, the value otherwise.
Manikin::tLeadingMeasures leadingMeasures(const tManState& state, const tTypologyChoice& choice) {
  const KvsEnum& e = KvsEnum::getInstance();
  const long choices[3] = {choice.height, choice.corpulence, choice.proportion};
  Manikin::tLeadingMeasures lead{};
  for (int i = 0; i < 3; ++i) {
    if (choices[i] == TCT_TYPOLOGY) {
      lead.measures[i].mode = 0;
      lead.measures[i].typeClass =
          i == 0   ? static_cast<int>(e.mapTypologyHeight(state.typologyHeight))
          : i == 1 ? static_cast<int>(e.mapTypologyCorpulence(state.typologyCorpulence))
                   : static_cast<int>(e.mapTypologyProportion(state.typologyProportion));
    } else {
      lead.measures[i].mode = 1;
      lead.measures[i].value = state.leadMeasures[i];
    }
  }
  return lead;
}

// Steps shared by setting and checking lead measures: the measures, the
// year check, and the names of nation and age group.
struct LeadRequest {
  Manikin::tLeadingMeasures lead;
  std::string nation;
  std::string ageGroup;
  int year;
};

LeadRequest leadRequest(const tManState& state, const tTypologyChoice& choice) {
  LeadRequest request{leadingMeasures(state, choice), {}, {}, 0};
  request.year = static_cast<int>(state.accelerationYear);
  if (!kvs_check_acceleration_year(state.nation, request.year)) RAISE(INVALID_ACCELERATION_YEAR);
  if (!KvsEnum::getInstance().isConstantOf(state.ageGroup, "AGE_")) RAISE(KA_INVALID_AGEGROUP);
  if (!KvsEnum::getInstance().isConstantOf(state.gender, "GENDER_")) RAISE(INVALID_GENDER);
  request.ageGroup =
      IfUtil::mapAgeGroup(static_cast<tTypologyAgeGroup>(state.ageGroup),
                          static_cast<tNation>(state.nation), static_cast<tSex>(state.gender));
  request.nation = IfUtil::mapNation(static_cast<tNation>(state.nation));
  return request;
}

}  // namespace

extern "C" long KVS_CalcBodyMeasures(long id, long group, tAnthroIDList* measures) {
  return kvsFrame("KVS_CalcBodyMeasures", [&] {
    kvsCheckPointers(measures);
    registry().checkInitFlag(true);
    KvsList::allocContent(*measures, 0);
    const Manikin manikin = registry().getKvsManikin(id).getManikin();
    const IBodyMeasureAdmin admin = adminOf(manikin);
    const KvsBodyMeas table(admin);
    const std::vector<std::string> names = table.getListOfBodyMeas(group);
    if (names.empty()) return;
    const std::vector<double> values = admin.getBodyMeasureValues(names);
    tAnthroIDList filled{};
    KvsList::allocContent(filled, static_cast<long>(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i) {
      filled.ids[i] = table.getBodyMeasId(names[i]);
      filled.values[i] = i < values.size() ? values[i] : -1.0;
    }
    *measures = filled;
  });
}

extern "C" long KVS_GetLeadMeasIds(long id, tIDList* ids) {
  return kvsFrame("KVS_GetLeadMeasIds", [&] {
    kvsCheckPointers(ids);
    KvsList::allocContent(*ids, 0);
    registry().checkInitFlag(true);
    const Manikin manikin = registry().getKvsManikin(id).getManikin();
    const KvsBodyMeas table(adminOf(manikin));
    tIDList filled{};
    KvsList::allocContent(filled, 3);
    const char* const lead[3] = {"KPH", "TU", "STL"};
    for (int i = 0; i < 3; ++i) filled.ids[i] = table.getBodyMeasId(lead[i]);
    *ids = filled;
  });
}

extern "C" long KVS_SetMeasures(long id, const tAnthroIDList* measures) {
  return kvsFrame("KVS_SetMeasures", [&] {
    kvsCheckPointers(measures);
    registry().checkInitFlag(true);
    const Manikin manikin = registry().getKvsManikin(id).getManikin();
    registry().checkNotComputing(id);
    IBodyMeasureAdmin admin = adminOf(manikin);
    if (measures->count < 0 || (measures->count > 0 && (!measures->ids || !measures->values))) {
      RAISE(NULL_POINTER);
    }
    const KvsBodyMeas table(admin);
    std::map<std::string, double> fixed;
    for (int i = 0; i < measures->count; ++i) {
      fixed[table.getBodyMeasName(measures->ids[i])] = measures->values[i];
    }
    const std::vector<double> lead = admin.getBodyMeasureValues({"KPH", "TU", "STL"});
    admin.adjustManikin(manikin, lead[0], lead[1], lead[2], fixed);
  });
}

extern "C" long KVS_SetLeadMeas(long id, const tManState* state, const tTypologyChoice* choice) {
  return kvsFrame("KVS_SetLeadMeas", [&] {
    kvsCheckPointers(state, choice);
    registry().checkInitFlag(true);
    Manikin manikin = registry().getKvsManikin(id).getManikin();
    registry().checkNotComputing(id);
    const LeadRequest request = leadRequest(*state, *choice);
    manikin.setTypology(request.lead, request.nation, request.ageGroup, request.year, nullptr);
  });
}

extern "C" long KVS_CheckSTL2KPHProportion(long id, const tManState* state,
                                           const tTypologyChoice* choice, double* ratio) {
  return kvsFrame("KVS_CheckSTL2KPHProportion", [&]() -> long {
    kvsCheckPointers(state, ratio, choice);
    registry().checkInitFlag(true);
    Manikin manikin = registry().getKvsManikin(id).getManikin();
    const LeadRequest request = leadRequest(*state, *choice);
    double value = 0.0;
    bool within = false;
    try {
      within =
          manikin.checkSTL2KPH(request.lead, request.nation, request.ageGroup, request.year, value);
    } catch (const InterfaceException& e) {
      // The typology refuses a ratio outside the limits with its error 19,
      // after the ratio is computed.
      if (e.getErrorcode() != InterfaceException::KA_ERROR_19) throw;
    }
    *ratio = value;
    return within ? KVSERR_OK : 2205;
  });
}

extern "C" long KVS_GetManStateFromBodyDimDataSet(const char* path, tManState* state) {
  return kvsFrame("KVS_GetManStateFromBodyDimDataSet", [&] {
    kvsCheckPointers(path, state);
    registry().checkInitFlag(true);
    const BodyDimState read = readBodyDimState(path);
    const KvsEnum& e = KvsEnum::getInstance();
    const tSex gender = KvsEnum::mapGender(read.gender);
    const tNation nation = IfUtil::mapNation(read.nation);
    tManState filled = *state;
    filled.model = MODEL_M0597;
    filled.gender = gender;
    filled.shoeModel = StrNewF2(read.shoeModel.c_str(), __FILE__, __LINE__);
    if (!filled.shoeModel) RAISE(OUT_OF_MEM);
    filled.nation = nation;
    filled.ageGroup = IfUtil::mapAgeGroup(read.ageGroup, nation, gender);
    filled.accelerationYear = read.accelerationYear;
    filled.leadMeasures[0] = read.bodyHeight;
    filled.leadMeasures[1] = read.waistCircumference;
    filled.leadMeasures[2] = read.sittingHeight;
    if (gender == GENDER_MAN || gender == GENDER_WOMAN) {
      filled.typologyHeight =
          e.mapTypologyHeight(static_cast<Manikin::TypologyHeight>(read.height));
      filled.typologyCorpulence =
          e.mapTypologyCorpulence(static_cast<Manikin::TypologyCorpulence>(read.corpulence));
      filled.typologyProportion =
          e.mapTypologyProportion(static_cast<Manikin::TypologyProportion>(read.proportion));
      filled.childAgeMonths = -1;
    } else if (gender == GENDER_CHILD) {
      filled.typologyHeight = TH_UNKNOWN_BODY_HEIGHT;
      filled.typologyCorpulence = TC_UNKNOWN_WAIST;
      filled.typologyProportion = TP_UNKNOWN_TORSO;
      filled.childAgeMonths = read.childAgeInMonth;
    } else {
      // The text stays with the caller's record.
      state->shoeModel = filled.shoeModel;
      RAISE(NO_MAPPING);
    }
    *state = filled;
  });
}

extern "C" long KVS_GetManStateFromVordaxAnthroData(long number, const char* directory,
                                                    tVordaxAnthroInfo* info) {
  return kvsFrame("KVS_GetManStateFromVordaxAnthroData", [&] {
    kvsCheckPointers(info, directory);
    tVordaxAnthroInfo read{};
    read.model = MODEL_UNKNOWN;
    read.gender = GENDER_UNKNOWN;
    read.ageGroup = AGE_UNKNOWN;
    *info = read;
    KvsVordax().getManState(directory, number, read);
    *info = read;
  });
}

extern "C" long KVS_CreateManikinFromAnthroReference(const char* name,
                                                     const tAnthroRefSource* reference,
                                                     const tAnthroRefSelection* selection,
                                                     const char* shoeModel, long* id) {
  return kvsFrame("KVS_CreateManikinFromAnthroReference", [&]() -> long {
    kvsCheckPointers(name, reference, selection, id);
    registry().checkInitFlag(true);
    const bool child_selection = selection->typeSelection == 5;
    std::string path;
    long gender = GENDER_CHILD;
    // A child reads no file, but the library's rules hold for it too.
    kvs_check_anthro_reference_selection(*reference, *selection);
    if (!child_selection) {
      path = kvs_anthro_reference_file_name(*reference, *selection);
      // A selection the installation does not ship.
      if (!std::ifstream(path).is_open()) RAISE(OPEN_FILE_FAILED);
      gender = KvsEnum::mapGender(readBodyDimState(path).gender);
      if (gender != GENDER_MAN && gender != GENDER_WOMAN && gender != GENDER_CHILD) {
        RAISE(NO_MAPPING);
      }
    }
    const long created = registry().createManikin(name, KvsEnum::mapGender(gender));
    *id = created;
    auto discard = [&] {
      try {
        registry().deleteManikin(created);
      } catch (...) {
      }
      *id = -1;
    };
    try {
      if (gender == GENDER_CHILD) {
        const long months = !child_selection         ? 0
                            : selection->value1 == 1 ? 24
                            : selection->value1 == 2 ? 72
                                                     : 0;
        const std::string nation = IfUtil::mapNation(NATION_GERMANY);
        const std::string group = IfUtil::mapAgeGroup(AGE_CHILD, NATION_GERMANY, GENDER_CHILD);
        registry().getKvsManikin(created).getManikin().setChildAge(static_cast<int>(months), nation,
                                                                   group, 1984);
      } else {
        const long loaded = KVS_LoadDataSet(created, path.c_str(), DST_BODYMEAS);
        if (loaded != KVSERR_OK) {
          discard();
          return loaded;
        }
      }
      if (shoeModel && *shoeModel) {
        const long shod = KVS_AttachShoes(created, shoeModel);
        if (shod != KVSERR_OK) {
          discard();
          return shod;
        }
      }
    } catch (...) {
      discard();
      throw;
    }
    return KVSERR_OK;
  });
}
