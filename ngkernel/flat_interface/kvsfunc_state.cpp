// A manikin's state in memory records, its state record, and the manikin
// moved or turned as a whole.
#include <cstdint>
#include <string>
#include <vector>

#include "base/str.h"
#include "ngkernel/flat_interface/kvs_body_meas.h"
#include "ngkernel/flat_interface/kvs_datarec.h"
#include "ngkernel/flat_interface/kvs_enum.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_func_state.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/kvs_shared.h"
#include "ngkernel/interface/if_util.h"

using namespace NSKorvel::NSInterface;

namespace {

const char* const kModule = "kvsfunc";
constexpr double kPi = 3.141592653589793;

[[noreturn]] void raise(InterfaceException::Errorcode code) { KVS_RAISE(kModule, code); }

KvsInterf& registry() { return KvsInterf::getInstance(); }

// The body point of the identifier among the manikin's own; 90028 when it
// is another manikin's, 90011 when it names none.
IBodyPoint ownBodyPoint(KvsMan& manikin, long id) {
  IBodyPoint point = KvsId::getBodyPoint(manikin, id);
  if (point.isValid()) return point;
  for (long other_id : registry().getAllManikinIds()) {
    KvsMan& other = registry().getKvsManikin(other_id);
    if (&other != &manikin && KvsId::getBodyPoint(other, id).isValid()) {
      raise(InterfaceException::NOT_THAT_MANIKIN);
    }
  }
  raise(InterfaceException::INVALID_BODYPOINT);
}

}  // namespace

extern "C" long KVS_CreateManikinFromMemory(long mode, const tDataRecord* record, long* id) {
  return kvsFrame("KVS_CreateManikinFromMemory", [&] {
    kvsCheckPointers(record, id);
    registry().checkInitFlag(true);
    const KvsDataRec& records = KvsDataRec::getInstance();
    records.check(*record);
    if (records.getContentType(*record) != TAC_ALL) raise(InterfaceException::INVALID_PARAMETER);
    const long made = registry().createManikinFromMemory(records.getText(*record));
    if (mode != TDM_DEFINE_ADDITIONAL) {
      registry().getKvsManikin(made).getManikin().deleteAllRestrictions();
    }
    *id = made;
  });
}

extern "C" long KVS_SaveState2Memory(long manikinId, long withData, long contentType,
                                     tDataRecord* record) {
  return kvsFrame("KVS_SaveState2Memory", [&] {
    kvsCheckPointers(record);
    const bool empty = !record->ints && !record->floats && !record->doubles && !record->words;
    if (!empty || (withData != 0 && withData != 1)) raise(InterfaceException::INVALID_PARAMETER);
    registry().checkInitFlag(true);
    KvsMan& kvs_manikin = registry().getKvsManikin(manikinId);
    const Manikin manikin = kvs_manikin.getManikin();
    const KvsDataRec& records = KvsDataRec::getInstance();
    records.clear(*record);
    std::string text;
    switch (contentType) {
      case TAC_ALL:
        manikin.saveMemoryComplete(text);
        break;
      case TAC_POSTURE:
        manikin.saveMemoryPosture(text);
        break;
      case TAC_RESTRICTIONS:
        manikin.saveMemoryTask(text);
        break;
      case TAC_SKINPOINTS:
        manikin.saveMemoryNamesAndBPActivity(text);
        break;
      case TAC_BODYMEASURES:
        manikin.saveMemoryBodyMeasure(text);
        break;
      case TAC_REFPOINTS:
        manikin.saveMemoryRefPoint(text);
        break;
      default:
        raise(InterfaceException::INVALID_TEMPARCHIVE_CONTENT);
    }
    // The record states the length in a 32-bit integer.
    if (text.size() > static_cast<std::size_t>(INT32_MAX)) raise(InterfaceException::OUT_OF_MEM);
    const long items[2] = {contentType, static_cast<long>(text.size())};
    records.fill(*record, withData == 1, 2, items, text);
  });
}

extern "C" long KVS_LoadStateFromMemory(long manikinId, const tDataRecord* record) {
  return kvsFrame("KVS_LoadStateFromMemory", [&] {
    kvsCheckPointers(record);
    registry().checkInitFlag(true);
    KvsMan& kvs_manikin = registry().getKvsManikin(manikinId);
    Manikin manikin = kvs_manikin.getManikin();
    const KvsDataRec& records = KvsDataRec::getInstance();
    records.check(*record);
    const std::string text = records.getText(*record);
    switch (records.getContentType(*record)) {
      case TAC_POSTURE:
        manikin.loadMemoryPosture(text);
        break;
      case TAC_RESTRICTIONS:
        manikin.loadMemoryTask(text);
        break;
      case TAC_BODYMEASURES:
        manikin.loadMemoryBodyMeasure(text);
        break;
      case TAC_REFPOINTS:
        manikin.loadMemoryRefPoint(text);
        break;
      case TAC_SKINPOINTS:
        kvs_deactivate_skin_points(kvs_manikin);
        kvs_remove_userdef_skin_point_names(kvs_manikin);
        manikin.loadMemoryNamesAndBPActivity(text);
        break;
      default:  // a complete state only becomes a new manikin
        raise(InterfaceException::INVALID_TEMPARCHIVE_CONTENT);
    }
  });
}

extern "C" long KVS_GetManState(long manikinId, tManState* state) {
  return kvsFrame("KVS_GetManState", [&] {
    kvsCheckPointers(state);
    registry().checkInitFlag(true);
    Manikin manikin = registry().getKvsManikin(manikinId).getManikin();
    const KvsEnum& kvs_enum = KvsEnum::getInstance();
    tManState out{};
    out.model = MODEL_M0597;
    const tSex gender = KvsEnum::mapGender(manikin.getGender());
    out.gender = gender;
    if (gender == GENDER_MAN || gender == GENDER_WOMAN) {
      out.typologyHeight = kvs_enum.mapTypologyHeight(manikin.getTypologyHeight());
      out.typologyCorpulence = kvs_enum.mapTypologyCorpulence(manikin.getTypologyCorpulence());
      out.typologyProportion = kvs_enum.mapTypologyProportion(manikin.getTypologyProportion());
      out.childAgeMonths = -1;
    } else if (gender == GENDER_CHILD) {
      out.typologyHeight = TH_UNKNOWN_BODY_HEIGHT;
      out.typologyCorpulence = TC_UNKNOWN_WAIST;
      out.typologyProportion = TP_UNKNOWN_TORSO;
      out.childAgeMonths = manikin.getChildAgeInMonth();
    } else {
      raise(InterfaceException::NO_MAPPING);
    }
    const tNation nation = IfUtil::mapNation(manikin.getNation());
    out.nation = nation;
    out.ageGroup = IfUtil::mapAgeGroup(manikin.getAgeGroup(), nation, gender);
    out.accelerationYear = manikin.getAccelerationYear();
    const IBodyMeasureAdmin admin = manikin.getBMAdmin();
    const std::vector<double> lead =
        admin.getBodyMeasureValues(KvsBodyMeas(admin).getListOfLeadBodyMeas());
    for (std::size_t i = 0; i < 3 && i < lead.size(); ++i) out.leadMeasures[i] = lead[i];
    out.shoeModel = StrNewF2(manikin.getShoeModel().c_str(), __FILE__, __LINE__);
    if (!out.shoeModel) raise(InterfaceException::OUT_OF_MEM);
    *state = out;
  });
}

extern "C" long KVS_RotateManikin(long manikinId, double angle, long axis) {
  return kvsFrame("KVS_RotateManikin", [&] {
    registry().checkInitFlag(true);
    Manikin manikin = registry().getKvsManikin(manikinId).getManikin();
    const IInnerModel::AxisType kernel_axis = KvsEnum::getInstance().mapRotationAxis(axis);
    manikin.getInnerModel().rotate(kernel_axis, angle * kPi / 180.0);
  });
}

extern "C" long KVS_TranslateManikin(long manikinId, long mode, const t3DPoint* vector,
                                     long bodyPointId) {
  return kvsFrame("KVS_TranslateManikin", [&] {
    kvsCheckPointers(vector);
    registry().checkInitFlag(true);
    KvsMan& kvs_manikin = registry().getKvsManikin(manikinId);
    Manikin manikin = kvs_manikin.getManikin();
    const Vector3d offset(vector->x, vector->y, vector->z);
    if (mode == AM_INCREMENTAL) {
      manikin.getInnerModel().translate(offset);
    } else if (mode == AM_ABSOLUTE) {
      IBodyPoint point = ownBodyPoint(kvs_manikin, bodyPointId);
      const Point3d target(vector->x, vector->y, vector->z);
      manikin.getInnerModel().translate(target - point.getWorldCoordinates());
    } else {
      raise(InterfaceException::INVALID_APPL_MODE);
    }
  });
}
