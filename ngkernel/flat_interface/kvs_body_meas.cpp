#include "ngkernel/flat_interface/kvs_body_meas.h"

#include <set>
#include <utility>

#include "ngkernel/flat_interface/kvs_types.h"

namespace {

struct TableEntry {
  const char* name;
  long id;
};

// In identifier order.
constexpr TableEntry kTypology[] = {
    {"KPH", 101},    {"STL", 102},   {"LKOH", 103}, {"LKOB", 104},   {"LKOT", 105},
    {"LHALS", 106},  {"LSBD", 107},  {"LOAL", 108}, {"LUALHD", 109}, {"UUAU", 110},
    {"LBKB", 111},   {"LBKT", 112},  {"TU", 113},   {"LBEB", 114},   {"LHUEB", 115},
    {"LKNGSL", 116}, {"LKNHS", 117}, {"LFUH", 118}, {"LFUL", 119},   {"LFUB", 120},
};
constexpr TableEntry kFurtherSystem[] = {{"UOAU", 201}, {"UWADU", 202}, {"UOSU", 203}};

template <std::size_t N>
long findIn(const TableEntry (&table)[N], const std::string& name) {
  for (const auto& entry : table)
    if (name == entry.name) return entry.id;
  return -1;
}

constexpr long kFirstUserId = 301;

}  // namespace

KvsBodyMeas::KvsBodyMeas(const NSKorvel::NSInterface::IBodyMeasureAdmin& admin)
    : KvsBodyMeas(admin.getBodyMeasureNames()) {}

KvsBodyMeas::KvsBodyMeas(const std::vector<std::string>& admin_names) : lead_{"KPH", "TU", "STL"} {
  if (admin_names.empty()) return;
  std::map<long, std::string> typology;
  std::map<long, std::string> further;
  std::set<std::string> user;
  for (const auto& name : admin_names) {
    if (const long id = findIn(kTypology, name); id >= 0) {
      typology.emplace(id, name);
    } else if (const long sys = findIn(kFurtherSystem, name); sys >= 0) {
      further.emplace(sys, name);
    } else {
      user.insert(name);
    }
  }
  for (const auto& [id, name] : typology) {
    typology_.push_back(name);
    ids_.emplace(name, id);
  }
  system_ = typology_;
  for (const auto& [id, name] : further) {
    system_.push_back(name);
    ids_.emplace(name, id);
  }
  user_.assign(user.begin(), user.end());
  long next = kFirstUserId;
  for (const auto& name : user_) ids_.emplace(name, next++);
  all_ = system_;
  all_.insert(all_.end(), user_.begin(), user_.end());
  for (const auto& [name, id] : ids_) names_.emplace(id, name);
}

long KvsBodyMeas::getBodyMeasId(const std::string& name) const {
  const auto it = ids_.find(name);
  return it == ids_.end() ? -1 : it->second;
}

std::string KvsBodyMeas::getBodyMeasName(long id) const {
  const auto it = names_.find(id);
  return it == names_.end() ? std::string() : it->second;
}

std::vector<std::string> KvsBodyMeas::getListOfBodyMeas(long group) const {
  switch (group) {
    case BMD_ALL_MEASURES:
      return all_;
    case BMD_TYPOLOGY:
      return typology_;
    case BMD_SYSTEM:
      return system_;
    case BMD_USERDEF:
      return user_;
    default:
      return {};
  }
}
