// Seats, shoe sizes and contour of a manikin.
#include <list>
#include <string>

#include "base/str.h"
#include "ngkernel/flat_interface/kvs_enum.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_func_seats.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/kvs_list.h"
#include "ngkernel/interface/anthropometry.h"
#include "ngkernel/interface/korvel_factory.h"
#include "ngkernel/interface/seats.h"

using NSKorvel::NSInterface::IBodyMeasureAdmin;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::ISeatDefinition;
using NSKorvel::NSInterface::IUserDefinedSeat;
using NSKorvel::NSInterface::KorvelFactory;
using NSKorvel::NSInterface::Manikin;

namespace {

const char* const kModule = "kvsseats";
#define RAISE(code) KVS_RAISE(kModule, InterfaceException::code)

KvsInterf& registry() { return KvsInterf::getInstance(); }

// The seat name of a type; empty for a value that names no seat.
std::string seatName(long type) {
  try {
    return KvsEnum::mapSeatType(type);
  } catch (const InterfaceException&) {
    return std::string();
  }
}

void readAxis(const ISeatDefinition& seat, const std::string& gender, int axis,
              tSeatCoordDefinition& out, std::string& measure) {
  out = tSeatCoordDefinition{};
  measure.clear();
  if (seat.isFixed(gender, axis)) {
    out.kind = RF_CONSTANT;
    out.value = seat.getFixedLocalCoord(gender, axis);
  } else {
    out.kind = RF_LINEAR;
    seat.getLocalCoordRegression(gender, axis, out.factor, out.value, measure);
  }
}

void writeAxis(IUserDefinedSeat& seat, const std::string& gender, int axis,
               const tSeatCoordDefinition& in, const std::string& measure) {
  if (in.kind == RF_CONSTANT) {
    seat.setFixedLocalCoord(gender, axis, in.value);
  } else {
    seat.setLocalCoordRegression(gender, axis, in.factor, in.value, measure);
  }
}

}  // namespace

extern "C" long KVS_GetSeat(long id, long* seatType) {
  return kvsFrame("KVS_GetSeat", [&] {
    kvsCheckPointers(seatType);
    registry().checkInitFlag(true);
    Manikin manikin = registry().getKvsManikin(id).getManikin();
    const std::string name = manikin.getSeat();
    if (!name.empty()) *seatType = KvsEnum::mapSeatType(name);
  });
}

extern "C" long KVS_SetSeat(long id, long seatType) {
  return kvsFrame("KVS_SetSeat", [&] {
    registry().checkInitFlag(true);
    if (seatType == ST_USERDEF) RAISE(SEAT_ERROR);
    Manikin manikin = registry().getKvsManikin(id).getManikin();
    registry().checkNotComputing(id);
    manikin.setSeat(seatName(seatType));
  });
}

extern "C" long KVS_GetSeatDefinition(long id, long* seatType, tSeatDefinition* definition) {
  return kvsFrame("KVS_GetSeatDefinition", [&] {
    kvsCheckPointers(seatType, definition);
    registry().checkInitFlag(true);
    Manikin manikin = registry().getKvsManikin(id).getManikin();
    const std::string gender = manikin.getGender();
    const std::string seat = manikin.getSeat();
    // A seat without definition (or no seat at all) has nothing to read.
    const ISeatDefinition found = ISeatDefinition::find(seat);
    if (!found.isValid()) RAISE(SEAT_ERROR);
    tSeatDefinition filled{};
    std::string tangent_measure;
    std::string normal_measure;
    readAxis(found, gender, 0, filled.tangent, tangent_measure);
    readAxis(found, gender, 1, filled.normal, normal_measure);
    filled.measure = StrNewF2(tangent_measure.c_str(), __FILE__, __LINE__);
    if (!filled.measure) RAISE(OUT_OF_MEM);
    *seatType = KvsEnum::mapSeatType(seat);
    *definition = filled;
  });
}

extern "C" long KVS_SetSeatDefinition(long id, const tSeatDefinition* definition) {
  return kvsFrame("KVS_SetSeatDefinition", [&] {
    kvsCheckPointers(definition);
    registry().checkInitFlag(true);
    Manikin manikin = registry().getKvsManikin(id).getManikin();
    registry().checkNotComputing(id);
    if (!definition->measure &&
        (definition->tangent.kind == RF_LINEAR || definition->normal.kind == RF_LINEAR)) {
      RAISE(NULL_POINTER);
    }
    const std::string measure = definition->measure ? definition->measure : "";
    const std::string seat = manikin.getSeat();
    const std::string gender = manikin.getGender();
    const std::string user_seat = seatName(ST_USERDEF);

    IUserDefinedSeat target(ISeatDefinition::find(seat));
    if (!target.isValid()) {
      target = IUserDefinedSeat(ISeatDefinition::find(user_seat));
      if (!target.isValid()) {
        bool seated = true;
        try {
          manikin.setSeat(user_seat);
        } catch (const InterfaceException& e) {
          if (e.getErrorcode() != InterfaceException::UNKNOWN_SEAT) throw;
          seated = false;
        }
        // A seat of that name that is no user-defined seat cannot take the
        // coordinates.
        if (seated) RAISE(NO_MAPPING);
        target = KorvelFactory::getInstance()->createUserDefinedSeat(user_seat);
        if (!target.isValid()) RAISE(NO_MAPPING);
      }
    }
    writeAxis(target, gender, 0, definition->tangent, measure);
    writeAxis(target, gender, 1, definition->normal, measure);
    target.setLocalCoordRegression(gender, 2, 0.0, 0.0, measure);
    manikin.setSeat(user_seat);
  });
}

extern "C" long KVS_DoCorpulenceAdjustmentForHPoint(long on) {
  return kvsFrame("KVS_DoCorpulenceAdjustmentForHPoint",
                  [&] { ISeatDefinition::doCorpulenceAdjustment(on != 0); });
}

extern "C" long KVS_GetCorpulenceAdjustmentForHPoint(long* on) {
  return kvsFrame("KVS_GetCorpulenceAdjustmentForHPoint", [&] {
    kvsCheckPointers(on);
    *on = ISeatDefinition::getCorpulenceAdjustment() ? 1 : 0;
  });
}

extern "C" long KVS_GetShoeSize(long id, const char* tableName, double addition, double* size) {
  return kvsFrame("KVS_GetShoeSize", [&] {
    kvsCheckPointers(tableName, size);
    Manikin manikin = registry().getKvsManikin(id).getManikin();
    const IBodyMeasureAdmin admin = manikin.getBMAdmin();
    if (!admin.isValid()) RAISE(NO_MAPPING);
    *size = admin.getShoeSize(tableName, addition);
  });
}

extern "C" long KVS_GetShoeSizeTableNames(tNameList* names) {
  return kvsFrame("KVS_GetShoeSizeTableNames", [&] {
    kvsCheckPointers(names);
    const std::list<std::string> tables = IBodyMeasureAdmin::getShoeSizeTableNames();
    tNameList filled{};
    KvsList::allocNameListContent(filled, static_cast<long>(tables.size()));
    int i = 0;
    for (const std::string& table : tables) {
      filled.names[i] = StrNewF2(table.c_str(), __FILE__, __LINE__);
      if (!filled.names[i]) {
        KvsList::freeNameListContent(filled);
        RAISE(OUT_OF_MEM);
      }
      ++i;
    }
    *names = filled;
  });
}

extern "C" long KVS_GetContour(long /*id*/, long* contour) {
  return kvsFrame("KVS_GetContour", [&] {
    kvsCheckPointers(contour);
    registry().checkInitFlag(true);
    *contour = CONT_STANDING;
  });
}

extern "C" long KVS_SetContour(long /*id*/, long /*contour*/) {
  return kvsFrame("KVS_SetContour", [&] { registry().checkInitFlag(true); });
}
