#include "ngkernel/flat_interface/kvs_anthro_ref.h"

#include <cstdlib>

#include "ngkernel/flat_interface/kvs_error.h"

using NSKorvel::NSInterface::InterfaceException;

namespace {

const char* const kModule = "kvsanthroref";

const char* nameOf(long value, std::initializer_list<const char*> names, long first = 1) {
  const long index = value - first;
  if (index < 0 || index >= static_cast<long>(names.size())) return "";
  return names.begin()[index];
}

const char* family(long v) { return nameOf(v, {"Passenger", "Crew", "Service"}); }
const char* region(long v) { return nameOf(v, {"NorthAmerica", "Europe", "Asia", "World"}); }
const char* year(long v) { return nameOf(v, {"1984", "2010", "2015", "2020"}); }
const char* type(long v) { return nameOf(v, {"Medium", "Absolute", "MaxCorp", "Length", "Child"}); }
const char* sex(long v) {
  return nameOf(v, {"Man", "Woman", "Child", "Unknown", "Unisex"}, GENDER_MAN);
}
const char* measure(long v) {
  return nameOf(v, {"MinBodyHeight", "MinSittingHeight", "MinLegLength", "MinWaistCircumference",
                    "MaxBodyHeight", "MaxSittingHeight", "MaxLegLength", "MaxWaistCircumference"});
}
const char* childAge(long v) { return nameOf(v, {"TwoYears", "SixYears"}); }

enum { kPassenger = 1, kCrew = 2, kService = 3 };
enum { kEurope = 2, kWorld = 4 };
enum { k1984 = 1 };
enum { kMedium = 1, kAbsolute = 2, kMaxCorp = 3, kLength = 4, kChild = 5 };

[[noreturn]] void refuse(int line) {
  kvsRaise(kModule, line, InterfaceException::ANTHRO_OPERATION_FAILED);
}

}  // namespace

void kvs_check_anthro_reference_selection(const tAnthroRefSource& source,
                                          const tAnthroRefSelection& selection) {
  const long kind = selection.typeSelection;
  switch (source.family) {
    case kPassenger:
      if (kind == kChild && !(source.region == kEurope && source.year == k1984)) refuse(__LINE__);
      break;
    case kCrew:
      if (kind == kChild || source.region == kWorld || kind == kMaxCorp) refuse(__LINE__);
      if (kind == kAbsolute && (selection.value1 == 4 || selection.value1 == 8)) refuse(__LINE__);
      break;
    case kService:
      if (kind == kChild || source.region == kWorld) refuse(__LINE__);
      if (kind == kMedium && selection.value1 != GENDER_MAN) refuse(__LINE__);
      break;
    default:
      break;
  }
  if (kind == kMedium && selection.value1 != GENDER_MAN && selection.value1 != GENDER_WOMAN) {
    refuse(__LINE__);
  }
  if (kind == kLength) {
    const bool height = selection.value1 == 1 || selection.value1 == 5;
    const bool sitting = selection.value2 == 2 || selection.value2 == 6;
    if (!height || !sitting) refuse(__LINE__);
  }
}

std::string kvs_anthro_reference_file_name(const tAnthroRefSource& source,
                                           const tAnthroRefSelection& selection) {
  kvs_check_anthro_reference_selection(source, selection);
  const char* root = std::getenv("KORVEL_RT");
  if (!root) KVS_RAISE(kModule, InterfaceException::ENVIRONMENT_NOT_FOUND);
  std::string file = std::string(type(selection.typeSelection)) + "-";
  switch (selection.typeSelection) {
    case kMedium:
      file += sex(selection.value1);
      break;
    case kAbsolute:
    case kMaxCorp:
      file += measure(selection.value1);
      break;
    case kLength:
      file += std::string(measure(selection.value1)) + "-" + measure(selection.value2);
      break;
    case kChild:
      file += childAge(selection.value1);
      break;
    default:
      break;
  }
  // The library's folders are joined with "/", which every Linux path
  // takes.
  return std::string(root) + "/ngmodel/definition/anthropometric_reference/" +
         family(source.family) + "/" + region(source.region) + "/" + year(source.year) + "/" +
         file + ".bdl";
}
