#include "geom/layers.h"

#include "geom/kgs.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "base/memory.h"
#include "geom/geom_manager.h"
#include "platform/modeller/savres.h"

namespace {

tm_method_table& Methods() {
  static tm_method_table table;
  return table;
}

// The class-wide table of given names.
std::map<int, std::string>& Table() {
  static std::map<int, std::string> table;
  return table;
}

const char kPrefix[] = "Layer ";

std::string Trim(const std::string& s) {
  const char* blanks = " \t";
  const std::size_t a = s.find_first_not_of(blanks);
  if (a == std::string::npos) return std::string();
  const std::size_t b = s.find_last_not_of(blanks);
  return s.substr(a, b - a + 1);
}

}  // namespace

void FreeLayerNameConflicts(tLayerNameConflicts& c) {
  MemFreeF2(&c.loadedLayers, __FILE__, __LINE__);
  MemFreeF2(&c.existingLayers, __FILE__, __LINE__);
  c.loadedLayers = nullptr;
  c.existingLayers = nullptr;
  c.count = 0;
}

SPA_ENTITY_CLASS_DEF(NAMEDLAYERS, "namedlayers", 2, ENTITY_TM::class_info(),
                     []() -> ENTITY* { return new NAMEDLAYERS(); })

NAMEDLAYERS::NAMEDLAYERS(const NAMEDLAYERS& other)
    : ENTITY_TM(other),
      conflicts_(other.conflicts_),
      layerOffset_(other.layerOffset_),
      allLayersExist_(other.allLayersExist_),
      existing_(other.existing_) {}

NAMEDLAYERS& NAMEDLAYERS::operator=(const NAMEDLAYERS& other) {
  if (this == &other) return *this;
  conflicts_ = other.conflicts_;
  layerOffset_ = other.layerOffset_;
  allLayersExist_ = other.allLayersExist_;
  existing_ = other.existing_;
  return *this;
}

NAMEDLAYERS::~NAMEDLAYERS() { GEOMETRY_MANAGER::ForgetLayerNameEntity(this); }

const std::map<int, std::string>& NAMEDLAYERS::Names() { return Table(); }

const char* NAMEDLAYERS::GetDefaultLayerNamePrefix() { return kPrefix; }

std::string NAMEDLAYERS::GetDefaultLayerName(int layer) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d", layer);
  return std::string(kPrefix) + buf;
}

int NAMEDLAYERS::IsDefaultLayerName(const std::string& name) {
  const std::size_t n = std::strlen(kPrefix);
  if (name.size() <= n || name.compare(0, n, kPrefix) != 0) return -1;
  const std::string rest = name.substr(n);
  if (rest.size() > 1 && rest[0] == '0') return -1;
  long long value = 0;
  for (char c : rest) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
    if (value > INT_MAX) return -1;
  }
  return static_cast<int>(value);
}

int NAMEDLAYERS::SetLayerName(int layer, const std::string& name) {
  const std::string t = Trim(name);
  if (t.empty() || t == GetDefaultLayerName(layer))
    Table().erase(layer);
  else
    Table()[layer] = t;
  return 1;
}

std::string NAMEDLAYERS::GetLayerName(int layer, bool with_default) {
  const auto it = Table().find(layer);
  if (it != Table().end()) return it->second;
  if (!with_default) return std::string();
  std::string name = GetDefaultLayerName(layer);
  if (LayerNameExists(name) >= 0) {
    // Another layer carries this default name as its own.
    GenerateNewLayerName(name);
    Table()[layer] = name;
    if (!allLayersExist_) existing_.insert(layer);
  }
  return name;
}

int NAMEDLAYERS::GetLayerNumber(const std::string& name) const {
  const std::string t = Trim(name);
  if (t.empty()) return -1;
  for (const auto& entry : Table())
    if (entry.second == t && Exists(entry.first)) return entry.first;
  const int d = IsDefaultLayerName(t);
  if (d >= 0 && Table().count(d) == 0 && Exists(d)) return d;
  return -1;
}

int NAMEDLAYERS::LayerNameExists(const std::string& name) const {
  for (const auto& entry : Table())
    if (entry.second == name) return entry.first;
  return -1;
}

void NAMEDLAYERS::GenerateNewLayerName(std::string& name) const {
  std::string base = name;
  long counter = 1;
  const std::size_t us = name.rfind('_');
  if (us != std::string::npos) {
    const std::string suffix = name.substr(us + 1);
    bool numeric = true;
    long value = 0;
    for (char c : suffix) {
      if (c < '1' || c > '9') {
        numeric = false;
        break;
      }
      value = value < 100000 ? value * 10 + (c - '0') : value;
    }
    if (numeric) {
      base = name.substr(0, us);
      counter = value;
    }
  }
  bool first = true;
  while (true) {
    const std::string candidate = base + "_" + std::to_string(counter);
    if (LayerNameExists(candidate) < 0 || counter >= 9998) {
      name = candidate;
      return;
    }
    if (first)
      first = false;
    else
      ++counter;
  }
}

int NAMEDLAYERS::GetFirstNamedLayer() const {
  return Table().empty() ? -1 : Table().begin()->first;
}

int NAMEDLAYERS::GetLastNamedLayer() const {
  return Table().empty() ? -1 : Table().rbegin()->first;
}

void NAMEDLAYERS::AllLayerExist(bool flag) {
  if (existing_.empty()) allLayersExist_ = flag;
}

void NAMEDLAYERS::LayerExist(int layer, bool exists) {
  if (allLayersExist_) return;
  if (exists)
    existing_.insert(layer);
  else
    existing_.erase(layer);
}

void NAMEDLAYERS::DeleteExistingLayers() {
  if (!allLayersExist_) existing_.clear();
}

void NAMEDLAYERS::CopyExistingLayers(const NAMEDLAYERS& other) {
  allLayersExist_ = other.allLayersExist_;
  existing_ = other.existing_;
}

tLayerNameConflicts NAMEDLAYERS::GetLayerNameConflicts() const {
  tLayerNameConflicts c{0, nullptr, nullptr};
  if (conflicts_.empty()) return c;
  c.count = static_cast<int>(conflicts_.size());
  c.loadedLayers =
      static_cast<int*>(MemAlloc0F2(sizeof(int) * conflicts_.size(), __FILE__, __LINE__));
  c.existingLayers =
      static_cast<int*>(MemAlloc0F2(sizeof(int) * conflicts_.size(), __FILE__, __LINE__));
  if (c.loadedLayers == nullptr || c.existingLayers == nullptr) {
    FreeLayerNameConflicts(c);
    return c;
  }
  int i = 0;
  for (const auto& pair : conflicts_) {
    c.existingLayers[i] = pair.first;
    c.loadedLayers[i] = pair.second;
    ++i;
  }
  return c;
}

void NAMEDLAYERS::Clear() { Table().clear(); }

// ---------------------------------------------------------------- family operations

int NAMEDLAYERS::identity(int level) const {
  return tm_identity(level, 2, type_number(), [this](int l) { return ENTITY_TM::identity(l); });
}

void NAMEDLAYERS::debug_ent(FILE* fp) const {
  ENTITY_TM::debug_ent(fp);
  debug_long("Nr of layer names", static_cast<long>(Table().size()), fp);
}

void NAMEDLAYERS::save_common(ENTITY_LIST& list) const {
  write_id_level("namedlayers", 2);
  ENTITY_TM::save_common(list);
  write_int(static_cast<int>(Table().size()));
  for (const auto& entry : Table()) {
    write_int(entry.first);
    write_string(entry.second);
  }
}

void NAMEDLAYERS::restore_common() {
  ENTITY_TM::restore_common();
  // The file's layers go above everything in use.
  if (GEOMETRY_MANAGER::isInitialized())
    layerOffset_ = GEOMETRY_MANAGER::MainStore()->GetFirstNewLayer();
  else
    layerOffset_ = Table().empty() ? 0 : Table().rbegin()->first + 1;
  const int count = read_int();
  check_count(count, 2);
  for (int i = 0; i < count; ++i) {
    const long long layer = static_cast<long long>(read_int()) + layerOffset_;
    std::string name = Trim(read_string());
    if (layer < INT_MIN || layer > INT_MAX) continue;
    const int target = static_cast<int>(layer);
    const int x = name.empty() ? -1 : LayerNameExists(name);
    if (x >= 0 && x < layerOffset_ && x != target) {
      // The name belongs to a layer that was there before this load.
      conflicts_[x] = target;
      GenerateNewLayerName(name);
    } else if (x >= 0 && x != target) {
      // Another layer of this same load: that one is renamed.
      std::string other = Table()[x];
      GenerateNewLayerName(other);
      Table()[x] = other;
    }
    SetLayerName(target, name);
  }
  if (GEOMETRY_MANAGER::isInitialized()) GEOMETRY_MANAGER::MainStore()->SetLayerNameEntity(this);
}

ENTITY* NAMEDLAYERS::copy_data(ENTITY_LIST& list, SCAN_TYPE) const {
  auto* c = new NAMEDLAYERS();
  c->ENTITY_TM::copy_common(list, this);
  return c;
}

void NAMEDLAYERS::fix_pointers(ENTITY* array[], SCAN_TYPE reason) { fix_common(array, reason); }

int NAMEDLAYERS::call_method(const METHOD_ID& id, const METHOD_ARGS& args) {
  bool found = false;
  const int r = tm_call_method(this, Methods(), id, args, found);
  return found ? r : ENTITY_TM::call_method(id, args);
}

void NAMEDLAYERS::add_method(const METHOD_ID& id, METHOD_FUNCTION fn) { Methods()[id.name] = fn; }

int NAMEDLAYERS::lookup(bool create) const {
  return entity_debug_lookup(this, type_number(), "namedlayers", create);
}

NAMEDLAYERS* NAMEDLAYERS::make_copy() const {
  auto* c = new NAMEDLAYERS();
  *c = *this;
  return c;
}

bool is_NAMEDLAYERS(const ENTITY* e) {
  return e != nullptr && e->identity(2) == NAMEDLAYERS::type_number();
}

std::ostream& operator<<(std::ostream& out, const NAMEDLAYERS&) {
  const auto& table = Table();
  if (table.empty())
    return out << "keine Eintraege vorhanden:"
               << "\n";
  out << "Anzahl Eintraege:\n" << table.size() << "\n";
  for (const auto& entry : table)
    out << "key: " << entry.first << "   value: " << entry.second << "\n";
  return out;
}

std::ostream& operator<<(std::ostream& out, const NAMEDLAYERS* n) {
  if (n == nullptr) return out;
  return out << *n;
}

// ---------------------------------------------------------------- plain functions

namespace {

// Runs `fn` on the store between taking and giving it back.
template <class F>
auto WithStore(F fn) -> decltype(fn(static_cast<GEOMETRY_MANAGER*>(nullptr))) {
  GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
  struct Giver {
    GEOMETRY_MANAGER* gm;
    ~Giver() { gm->Lose(); }
  } give{gm};
  return fn(gm);
}

// The number of objects of all kinds on the layer, counted in the running
// store; false when there is none.
bool CountObjectsOnLayer(int layer, long& count) {
  if (!GEOMETRY_MANAGER::isInitialized()) return false;
  return KGS_GetNumObjectsOfTypeAndLayer(GT_ALL, layer, &count) == 0;
}

}  // namespace

int GetLayerNumber(const char* name) {
  const std::string n = name != nullptr ? name : "";
  return WithStore([&n](GEOMETRY_MANAGER* gm) { return gm->GetLayerNumber(n); });
}

const char* GetLayerName(int layer) {
  static char buffer[256];
  const std::string name =
      WithStore([layer](GEOMETRY_MANAGER* gm) { return gm->GetLayerName(layer); });
  std::strncpy(buffer, name.c_str(), sizeof buffer - 1);
  buffer[sizeof buffer - 1] = '\0';
  return buffer;
}

tLayerNameConflicts GetLayerNamesConflicts() {
  return WithStore([](GEOMETRY_MANAGER* gm) { return gm->GetLayerNameConflicts(); });
}

void SetLayerName(int layer, const char* name) {
  const std::string n = name != nullptr ? name : "";
  WithStore([layer, &n](GEOMETRY_MANAGER* gm) { return gm->SetLayerName(layer, n); });
}

void ClearLayerNames() {
  WithStore([](GEOMETRY_MANAGER* gm) { return gm->ClearLayerNames(); });
}

int GetFirstLayer() {
  return WithStore([](GEOMETRY_MANAGER* gm) { return gm->GetFirstLayer(); });
}

int GetLastLayer() {
  return WithStore([](GEOMETRY_MANAGER* gm) { return gm->GetLastLayer(); });
}

int GetFirstNamedLayer() {
  return WithStore([](GEOMETRY_MANAGER* gm) { return gm->GetFirstNamedLayer(); });
}

int GetLastNamedLayer() {
  return WithStore([](GEOMETRY_MANAGER* gm) { return gm->GetLastNamedLayer(); });
}

void PrintLayerNames() {
  WithStore([](GEOMETRY_MANAGER* gm) {
    gm->PrintLayerNames();
    return 0;
  });
}

int getFirstEmptyLayer(int start) {
  long count = 0;
  if (!CountObjectsOnLayer(start, count)) return 0;
  if (count == 0) return start;
  for (int layer = start; layer < INT_MAX;) {
    ++layer;
    if (!CountObjectsOnLayer(layer, count) || count == 0) return layer;
  }
  return INT_MAX;
}

int getFirstEmptyLayerExtended(int first, int run, int last) {
  if (first > last) return -1;
  if (run <= 0) return first;
  for (long long i = first; i <= last; ++i) {
    bool empty = true;
    for (long long k = i; k < i + run && empty; ++k) {
      long count = 0;
      empty = k <= INT_MAX && CountObjectsOnLayer(static_cast<int>(k), count) && count == 0;
    }
    if (empty) return static_cast<int>(i);
  }
  return -1;
}
