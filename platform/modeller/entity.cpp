/*
 * Keeps entities alive, linked, copied and deleted, and holds the error table, class registry,
 * allocation counts and start state behind them. The work on a graph of entities rests on visitors
 * that receive each pointer with its role, and on ENTITY_LIST, whose positions double as entity
 * numbers. A copy runs in two passes: pointers are first stored as list positions, then
 * fix_pointers swaps them for the new entities. Deletion gathers the topology below the roots,
 * then lets use counts decide when shared entities go. The registry, counters and start flags are
 * function-level statics, created at first use and shared by the whole process.
 */
#include "platform/modeller/entity.h"

#include <cstdint>
#include <unordered_map>

#include <cinttypes>
#include <map>
#include <new>

#include "platform/modeller/savres.h"

const double SPAresabs = 1e-6;
const double SPAresnor = 1e-10;

// ---------------------------------------------------------------- errors

namespace {

struct ErrorText {
  err_mess_type number;
  const char* ident;
  const char* message;
  const char* module;
};

const ErrorText kErrors[] = {
    {SPA_NO_ERROR, "NO_ERROR", "no error", "kernel"},
    {API_FAILED, "API_FAILED", "the call failed", "kernel"},
    {NULL_ENTITY, "NULL_ENTITY", "the entity is null", "kernel"},
    {NOT_STARTED, "NOT_STARTED", "the modeller is not started", "kernel"},
    {WRONG_TYPE, "WRONG_TYPE", "the entity is of the wrong type", "kernel"},
    {NOT_IN_GROUP, "NOT_IN_GROUP", "the entity is not a member of the group", "kernel"},
    {INDEX_OUT_OF_RANGE, "INDEX_OUT_OF_RANGE", "the index is out of range", "kernel"},
    {NEGATIVE_COUNT, "NEGATIVE_COUNT", "the count is negative", "kernel"},
    {BAD_GEOMETRY, "BAD_GEOMETRY", "the geometry data are not valid", "kernel"},
    {BAD_VERSION, "BAD_VERSION", "the SAT version is not supported", "savres"},
    {SAT_READ_ERROR, "SAT_READ_ERROR", "the SAT text cannot be read", "savres"},
    {SAT_BAD_POINTER, "SAT_BAD_POINTER", "a pointer names no record", "savres"},
    {SAT_WRONG_KIND, "SAT_WRONG_KIND", "a pointer names a record of the wrong kind", "savres"},
    {SAT_OPEN_CHAIN, "SAT_OPEN_CHAIN", "a chain neither ends nor returns to its start", "savres"},
    {SAT_BAD_COUNT, "SAT_BAD_COUNT", "a count exceeds what the record holds", "savres"},
    {SAT_BAD_SUBTYPE, "SAT_BAD_SUBTYPE", "a subtype reference names no subtype", "savres"},
    {SAT_WRITE_ERROR, "SAT_WRITE_ERROR", "the SAT file cannot be written", "savres"},
    {SAT_NO_END, "SAT_NO_END", "the SAT text ends before its end marker", "savres"},
    {SAT_SHARED_PART, "SAT_SHARED_PART", "a part is owned by two entities", "savres"},
    {SAT_TOP_COUNT, "SAT_TOP_COUNT",
     "the header counts more top-level entities than the file holds records", "savres"},
    {SAT_TOP_LEVEL_PART, "SAT_TOP_LEVEL_PART",
     "the header's top-level count takes in a part of another entity", "savres"},
    {FACE_LOOP_CLOCKWISE, "FACE_LOOP_CLOCKWISE", "the loop of the face runs clockwise", "geometry"},
    {FACE_OUTER_LOOP_CLOCKWISE, "FACE_OUTER_LOOP_CLOCKWISE",
     "the outer loop of the face runs clockwise", "geometry"},
    {FACE_NO_OUTER_LOOP, "FACE_NO_OUTER_LOOP", "every loop of the face runs clockwise", "geometry"},
    {FACE_NO_INNER_LOOP, "FACE_NO_INNER_LOOP", "every loop of the face runs counter-clockwise",
     "geometry"},
    {FACE_LOOP_OPEN, "FACE_LOOP_OPEN", "a loop of the face is open or has no parameter curve",
     "geometry"},
};

// Returns null for a number missing from the table; the three find_err functions then fall back to
// a fixed text, so their callers get a string for any number.
const ErrorText* FindError(err_mess_type err) {
  for (const ErrorText& e : kErrors)
    if (e.number == err) return &e;
  return nullptr;
}

}  // namespace

const char* find_err_ident(err_mess_type err) {
  const ErrorText* e = FindError(err);
  return e ? e->ident : "UNKNOWN";
}
const char* find_err_mess(err_mess_type err) {
  const ErrorText* e = FindError(err);
  return e ? e->message : "unknown error";
}
const char* find_err_module(err_mess_type err) {
  const ErrorText* e = FindError(err);
  return e ? e->module : "unknown";
}

void sys_error(err_mess_type err) { throw modeller_error{err}; }

// Turns a returned error into a thrown modeller_error. api_copy_entity does the reverse at its
// boundary, where it catches the exception and returns its number.
void check_outcome(const outcome& result) {
  if (!result.ok()) sys_error(result.error_number());
}

// ---------------------------------------------------------------- classes

namespace {

std::map<std::string, entity_class*>& Registry() {
  static std::map<std::string, entity_class*> registry;
  return registry;
}
int& NextType() {
  static int next = 1;
  return next;
}

}  // namespace

// Safe to call repeatedly: a nonzero type means the class is already registered and keeps its
// number. The registry stores the address of cls, so the object must live as long as lookups are
// made.
int register_entity_class(entity_class& cls) {
  if (cls.type != 0) return cls.type;
  // Parents are numbered first, so a class registered here has a higher number than its ancestors.
  if (cls.parent != nullptr && cls.parent->type == 0)
    register_entity_class(const_cast<entity_class&>(*cls.parent));
  cls.type = NextType()++;
  // The chain runs from the class up to level 1, with the root at level 0 left out. A level 2
  // class with id "x" under ATTRIB gives "x-attrib", and ATTRIB itself gives "attrib".
  std::string chain;
  for (const entity_class* c = &cls; c != nullptr && c->level > 0; c = c->parent) {
    if (!chain.empty()) chain += '-';
    chain += c->id;
  }
  cls.chain = chain;
  // emplace keeps an existing entry, so if two classes have the same chain, lookups find the one
  // registered first.
  Registry().emplace(chain, &cls);
  return cls.type;
}

const entity_class* find_entity_class(const std::string& chain) {
  auto it = Registry().find(chain);
  return it == Registry().end() ? nullptr : it->second;
}

// Level 0 means the class itself, a negative level counts steps up, and a positive one names an
// absolute level. For a class at level 3, -1 gives its parent's type, 1 gives the type of its
// level 1 ancestor, and 4 gives -1 because it lies below the class.
int entity_class_identity(const entity_class& cls, int level) {
  if (level == 0) return cls.type;
  if (level < 0) {
    const entity_class* c = &cls;
    for (int i = level; i < 0 && c != nullptr; ++i) c = c->parent;
    return c ? c->type : -1;
  }
  if (level > cls.level) return -1;
  const entity_class* c = &cls;
  while (c != nullptr && c->level > level) c = c->parent;
  return c && c->level == level ? c->type : -1;
}

entity_class& ENTITY::class_info() {
  static entity_class info{"entity", 0, nullptr, nullptr, 0, std::string()};
  // The static starts with type 0, which marks it as unregistered, so registration happens on the
  // first call only.
  if (info.type == 0) register_entity_class(info);
  return info;
}

// ---------------------------------------------------------------- memory

namespace {

mmgr_statistics& Stats() {
  static mmgr_statistics stats;
  return stats;
}
std::size_t& LiveBytes() {
  static std::size_t live = 0;
  return live;
}
std::size_t& LiveEntities() {
  static std::size_t live = 0;
  return live;
}

}  // namespace

namespace {
// Live entities with the serial of their allocation (never freed, so that
// entities lost during static destruction still find it).
std::unordered_map<const void*, std::uint64_t>& LiveSerials() {
  static auto* live = new std::unordered_map<const void*, std::uint64_t>();
  return *live;
}
std::uint64_t g_next_serial = 0;
}  // namespace

// Returns 0 for null or an entity that is no longer live; real serials start at 1. An address
// reused by a later allocation gets a new serial, so serials tell apart two entities that had the
// same address at different times.
std::uint64_t entity_serial(const ENTITY* e) {
  const auto it = LiveSerials().find(e);
  return it != LiveSerials().end() ? it->second : 0;
}

void* ENTITY::operator new(std::size_t n) {
  void* p = ::operator new(n);
  LiveSerials()[p] = ++g_next_serial;
  mmgr_statistics& s = Stats();
  s.total_bytes_allocated += n;
  ++s.allocation_calls;
  LiveBytes() += n;
  ++LiveEntities();
  // The high water mark is a peak of live bytes, so it is tested only here, where the live total
  // grows.
  if (LiveBytes() > s.high_water_mark) s.high_water_mark = LiveBytes();
  return p;
}

// The byte totals balance only if n equals the size given to operator new. When deleting through a
// base pointer, that takes a virtual destructor.
void ENTITY::operator delete(void* p, std::size_t n) {
  if (p == nullptr) return;
  mmgr_statistics& s = Stats();
  s.total_bytes_freed += n;
  ++s.free_calls;
  LiveBytes() -= n;
  --LiveEntities();
  LiveSerials().erase(p);
  ::operator delete(p);
}

void mmgr_debug_stats(mmgr_statistics& stats) {
  stats = Stats();
  // Stats() holds only the running totals and the peak; the two live figures are kept separately
  // and filled in here.
  stats.bytes_in_use = LiveBytes();
  stats.allocations_in_use = LiveEntities();
}
std::size_t mmgr_live_entities() { return LiveEntities(); }

// ---------------------------------------------------------------- references

ENTITY* ref_of_index(long index) {
  // Stores a list position in a pointer field while a copy is being built. The shift by one keeps
  // position 0 distinct from null: 0 becomes address 1 and 4 becomes address 5, which index_of_ref
  // turns back into 4. Such a value must not be dereferenced.
  return index < 0 ? nullptr : reinterpret_cast<ENTITY*>(static_cast<std::uintptr_t>(index) + 1);
}

long index_of_ref(const void* ref) {
  return ref == nullptr ? -1 : static_cast<long>(reinterpret_cast<std::uintptr_t>(ref) - 1);
}

ENTITY* copy_ref(const ENTITY_LIST& list, const ENTITY* e) {
  // An entity outside the list has lookup -1, which ref_of_index turns into null. A copy therefore
  // gets no pointer to anything that the scan did not take in.
  return e == nullptr ? nullptr : ref_of_index(list.lookup(e));
}

// ---------------------------------------------------------------- ENTITY

ENTITY::~ENTITY() = default;

// Appends at the tail, so the chain keeps the order in which attributes were added. The attribute
// must not be on another chain, since its old neighbours are not relinked here.
void ENTITY::add_attrib(ATTRIB* a) {
  if (a == nullptr) return;
  a->set_entity(this);
  a->set_next(nullptr);
  if (attrib_ == nullptr) {
    attrib_ = a;
    a->set_previous(nullptr);
    return;
  }
  ATTRIB* last = attrib_;
  while (last->next() != nullptr) last = last->next();
  last->set_next(a);
  a->set_previous(last);
}

// Unlinks the attribute but leaves its owner pointer set. A second call is harmless: both links
// are then null and the head is no longer this attribute.
void ENTITY::remove_attrib(ATTRIB* a) {
  if (a == nullptr || a->entity() != this) return;
  if (a->previous() != nullptr) a->previous()->set_next(a->next());
  if (a->next() != nullptr) a->next()->set_previous(a->previous());
  if (attrib_ == a) attrib_ = a->next();
  a->set_next(nullptr);
  a->set_previous(nullptr);
}

// Ends one use. With a count above 1 the entity lives on with the count lowered; at 0 or 1 it
// releases what it uses, loses its attributes and is deleted, so the caller must not touch it
// afterwards.
void ENTITY::lose() {
  if (use_count_ > 1) {
    --use_count_;
    return;
  }
  release_uses();
  // The head is read afresh each time round because remove_attrib moves it on. Unlinking before
  // a->lose() means the loop advances whatever the attribute does.
  while (attrib_ != nullptr) {
    ATTRIB* a = attrib_;
    remove_attrib(a);
    a->lose();
  }
  delete this;
}

// Drops one use. From 2 the count falls to 1 and the entity stays; from 1 it falls to 0 and, with
// lose_if_zero, lose() deletes it. Without the flag an entity at zero stays alive.
void ENTITY::remove(bool lose_if_zero) {
  if (use_count_ > 0) --use_count_;
  if (use_count_ == 0 && lose_if_zero) lose();
}

namespace {
// Adds the references of the given roles to a list.
class ScanVisitor : public ref_visitor {
 public:
  ScanVisitor(ENTITY_LIST& list, bool uses) : list_(list), uses_(uses) {}
  void ptr(ENTITY*& slot, ref_role role, bool (*)(const ENTITY*)) override {
    // Pointers marked REF_UP are passed over, so a scan does not climb from a part to its owner.
    if (slot != nullptr && (role == REF_DOWN || (uses_ && role == REF_USE))) list_.add(slot);
  }

 private:
  ENTITY_LIST& list_;
  bool uses_;
};

class ReleaseVisitor : public ref_visitor {
 public:
  void ptr(ENTITY*& slot, ref_role role, bool (*)(const ENTITY*)) override {
    if (slot != nullptr && role == REF_USE) {
      ENTITY* used = slot;
      // The slot is cleared before the use is dropped, because remove() may delete the entity, and
      // a cleared slot cannot release the same use twice.
      slot = nullptr;
      used->remove();
    }
  }
};
}  // namespace

// Lists what has to go along with this entity: attributes, lower topology and used geometry. For a
// copy, attributes whose owner action is CopyLose are not listed; for other reasons they are.
void ENTITY::copy_scan(ENTITY_LIST& list, SCAN_TYPE reason) const {
  for (ATTRIB* a = attrib_; a != nullptr; a = a->next()) {
    if (reason != SCAN_COPY || a->get_copy_owner_action() != CopyLose) list.add(a);
  }
  ScanVisitor v(list, true);
  const_cast<ENTITY*>(this)->all_fields(v);
}

// Takes lower topology only. Attributes are lost with their owner in lose(), and used geometry is
// released through its use count, so neither belongs in this list.
void ENTITY::delete_scan(ENTITY_LIST& list) const {
  ScanVisitor v(list, false);
  const_cast<ENTITY*>(this)->all_fields(v);
}

void ENTITY::release_uses() {
  ReleaseVisitor v;
  all_fields(v);
}

// The base class makes no copy. A class that can be copied overrides this; otherwise its place in
// the array of copies stays null.
ENTITY* ENTITY::copy_data(ENTITY_LIST&, SCAN_TYPE) const { return nullptr; }

void ENTITY::copy_common(ENTITY_LIST& list, const ENTITY* from) {
  // Until fix_common runs, attrib_ holds an encoded list position and not an address, hence the
  // cast.
  attrib_ = reinterpret_cast<ATTRIB*>(copy_ref(list, from->attrib_));
}

void ENTITY::fix_common(ENTITY* array[], SCAN_TYPE) {
  // The copied chain is rebuilt from the attributes' own links.
  ENTITY* first = reinterpret_cast<ENTITY*>(attrib_);
  // The field is cleared before the lookup, so if fix_ref throws it holds null and not an encoded
  // position.
  attrib_ = nullptr;
  ATTRIB* a = fix_ref<ATTRIB>(first, array);
  attrib_ = a;
}

void ENTITY::fix_pointers(ENTITY* array[], SCAN_TYPE reason) { fix_common(array, reason); }

void ENTITY::save(ENTITY_LIST& list) const {
  save_begin();
  save_common(list);
  save_end();
}

// restore_common reads these two values in the same order and drops the second, so a change to one
// must be made in both.
void ENTITY::save_common(ENTITY_LIST& list) const {
  write_ptr(attrib_, list);
  write_int(-1);
}

void ENTITY::restore_common() {
  attrib_ = reinterpret_cast<ATTRIB*>(read_ptr());
  read_int();  // history identifier, not used
}

bool ENTITY::apply_transform(const SPAtransf&, ENTITY_LIST& done, bool, bool) {
  done.add(this);
  return true;
}

void ENTITY::debug_ent(FILE* fp) const {
  debug_title(type_name(), fp);
  int n = 0;
  for (ATTRIB* a = attrib_; a != nullptr; a = a->next()) ++n;
  debug_int("attributes", n, fp);
  if (use_count_ > 0) debug_int("use count", use_count_, fp);
}

// Deletes the object alone, without releasing uses or following attributes. It is meant for
// entities whose pointer fields may still hold encoded positions, on which lose() would act as if
// they were addresses. Null is accepted.
void sat_delete_unlinked(ENTITY* e) { delete e; }

int ENTITY::call_method(const METHOD_ID&, const METHOD_ARGS&) { return 0; }

int ENTITY::lookup(bool create) const {
  return entity_debug_lookup(this, identity(0), type_name(), create);
}

namespace {
struct DebugList {
  std::string name;
  std::vector<const ENTITY*> entries;
};
std::map<int, DebugList>& DebugMap() {
  static std::map<int, DebugList> map;
  return map;
}
}  // namespace

// Gives the entity's number in the list for its type, counted from 0 in order of first lookup.
// Without create, an unknown type or entity gives -1 and nothing is added. The name is stored only
// when the list is first made.
int entity_debug_lookup(const ENTITY* e, int type, const char* list_name, bool create) {
  auto it = DebugMap().find(type);
  if (it == DebugMap().end()) {
    if (!create) return -1;
    it = DebugMap().emplace(type, DebugList{list_name ? list_name : "", {}}).first;
  }
  std::vector<const ENTITY*>& entries = it->second.entries;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i] == e) return static_cast<int>(i);
  if (!create) return -1;
  entries.push_back(e);
  return static_cast<int>(entries.size() - 1);
}

// ---------------------------------------------------------------- ATTRIB

SPA_ENTITY_CLASS_DEF(ATTRIB, "attrib", 1, ENTITY::class_info(), nullptr)

ATTRIB::ATTRIB(ENTITY* owner) {
  if (owner != nullptr) owner->add_attrib(this);
}

void ATTRIB::unhook() {
  if (owner_ != nullptr) owner_->remove_attrib(this);
}

void ATTRIB::lose() {
  unhook();
  // remove_attrib leaves the owner pointer in place, so it is cleared here before the common part
  // of the loss.
  owner_ = nullptr;
  ENTITY::lose();
}

// SplitLose may delete this attribute, so nothing may follow the call to lose(). With SplitCopy
// the original stays where it is and the new piece gets a duplicate; a null new piece gets none.
void ATTRIB::split_owner(ENTITY* new_piece) {
  if (split_ == SplitLose) {
    lose();
  } else if (split_ == SplitCopy && new_piece != nullptr) {
    duplicate_to(new_piece);
  }
}

// MergeLose applies on both sides of a merge, while MergeKeepKept loses the attribute only when
// its own owner is the entity that goes away.
void ATTRIB::merge_owner(ENTITY*, bool delete_owner) {
  if (merge_ == MergeLose || (delete_owner && merge_ == MergeKeepKept)) lose();
}

void ATTRIB::trans_owner(const SPAtransf&) {
  if (trans_ == TransLose) lose();
}

void ATTRIB::copy_owner(ENTITY* copy_entity) {
  if (copy_ == CopyCopy && copy_entity != nullptr) duplicate_to(copy_entity);
}

void ATTRIB::replace_owner(ENTITY*, bool) {}

// Copies this one attribute with the same two passes as api_copy_entity, using a list of one
// entry. Position 0 is the attribute itself, and copy_ref turns its other entities into null.
// Returns null when the class has no copy_data; new_owner must not be null.
ATTRIB* ATTRIB::duplicate_to(ENTITY* new_owner) const {
  ENTITY_LIST list;
  list.add(const_cast<ATTRIB*>(this));
  ENTITY* c = copy_data(list, SCAN_COPY);
  ATTRIB* a = dynamic_cast<ATTRIB*>(c);
  if (a == nullptr) {
    if (c != nullptr) c->lose();
    return nullptr;
  }
  ENTITY* array[1] = {a};
  a->fix_pointers(array, SCAN_COPY);
  // The links are reset by hand so that the duplicate is on no chain when add_attrib appends it to
  // the new owner.
  a->owner_ = nullptr;
  a->next_ = a->prev_ = nullptr;
  a->set_attrib(nullptr);
  new_owner->add_attrib(a);
  return a;
}

void ATTRIB::debug_ent(FILE* fp) const {
  ENTITY::debug_ent(fp);
  debug_string("owner", owner_ ? owner_->type_name() : "none", fp);
}

// The links are marked REF_UP, so scans do not walk to the owner or along the chain and
// release_uses leaves them alone.
void ATTRIB::all_fields(field_visitor& v) {
  v.p(next_, REF_UP);
  v.p(prev_, REF_UP);
  v.p(owner_, REF_UP);
}

ENTITY* ATTRIB::copy_data(ENTITY_LIST&, SCAN_TYPE) const { return nullptr; }

void ATTRIB::copy_common(ENTITY_LIST& list, const ATTRIB* from) {
  ENTITY::copy_common(list, from);
  owner_ = copy_ref(list, from->owner_);
  next_ = reinterpret_cast<ATTRIB*>(copy_ref(list, from->next_));
  prev_ = reinterpret_cast<ATTRIB*>(copy_ref(list, from->prev_));
  split_ = from->split_;
  merge_ = from->merge_;
  trans_ = from->trans_;
  copy_ = from->copy_;
}

void ATTRIB::fix_common(ENTITY* array[], SCAN_TYPE reason) {
  ENTITY::fix_common(array, reason);
  owner_ = fix_ref<ENTITY>(owner_, array);
  next_ = fix_ref<ATTRIB>(next_, array);
  prev_ = fix_ref<ATTRIB>(prev_, array);
}

void ATTRIB::fix_pointers(ENTITY* array[], SCAN_TYPE reason) { fix_common(array, reason); }

// The pointers go out as next, previous, owner after the common entity data, and restore_common
// must read them in that order.
void ATTRIB::save_common(ENTITY_LIST& list) const {
  write_id_level("attrib", 1);
  ENTITY::save_common(list);
  write_ptr(next_, list);
  write_ptr(prev_, list);
  write_ptr(owner_, list);
}

void ATTRIB::restore_common() {
  ENTITY::restore_common();
  next_ = reinterpret_cast<ATTRIB*>(read_ptr());
  prev_ = reinterpret_cast<ATTRIB*>(read_ptr());
  owner_ = read_ptr();
}

namespace {
// The attributes of an entity, taken before actions change the chain.
std::vector<ATTRIB*> AttributesOf(ENTITY* e) {
  std::vector<ATTRIB*> out;
  for (ATTRIB* a = e ? e->attrib() : nullptr; a != nullptr; a = a->next()) out.push_back(a);
  return out;
}
}  // namespace

void split_attrib(ENTITY* owner, ENTITY* new_piece) {
  for (ATTRIB* a : AttributesOf(owner)) a->split_owner(new_piece);
}

void merge_attrib(ENTITY* kept, ENTITY* lost) {
  for (ATTRIB* a : AttributesOf(kept)) a->merge_owner(lost, false);
  // The second snapshot is taken only after the kept entity's attributes have acted, so it
  // reflects any change they made to the lost entity's chain.
  for (ATTRIB* a : AttributesOf(lost)) a->merge_owner(kept, true);
}

void trans_attrib(ENTITY* owner, const SPAtransf& t) {
  for (ATTRIB* a : AttributesOf(owner)) a->trans_owner(t);
}

void copy_attrib(ENTITY* original, ENTITY* copy_entity) {
  for (ATTRIB* a : AttributesOf(original)) a->copy_owner(copy_entity);
}

// ---------------------------------------------------------------- lists

ENTITY_LIST::ENTITY_LIST(const ENTITY_LIST& other)
    : entries_(other.entries_), index_(other.index_), live_(other.live_) {}

ENTITY_LIST& ENTITY_LIST::operator=(const ENTITY_LIST& other) {
  entries_ = other.entries_;
  index_ = other.index_;
  live_ = other.live_;
  cursor_ = 0;
  return *this;
}

// Returns the position of the entity, old or new, so adding A, B, A gives 0, 1, 0. Null and the
// deleted marker are refused with -1. Copying relies on each entity having one position.
int ENTITY_LIST::add(ENTITY* e) {
  if (e == nullptr || e == LIST_ENTRY_DELETED) return -1;
  auto it = index_.find(e);
  if (it != index_.end()) return it->second;
  const int i = static_cast<int>(entries_.size());
  entries_.push_back(e);
  index_.emplace(e, i);
  ++live_;
  return i;
}

void ENTITY_LIST::add(const ENTITY_LIST& other) {
  for (ENTITY* e : other.entries_)
    if (e != LIST_ENTRY_DELETED) add(e);
}

int ENTITY_LIST::lookup(const ENTITY* e) const {
  auto it = index_.find(e);
  return it == index_.end() ? -1 : it->second;
}

// Leaves a marker in the slot instead of closing the gap, so the other positions stay valid. After
// A at 0 is removed, B is still at 1, and adding A again puts it at a new position at the end.
int ENTITY_LIST::remove(const ENTITY* e) {
  auto it = index_.find(e);
  if (it == index_.end()) return -1;
  const int i = it->second;
  entries_[i] = LIST_ENTRY_DELETED;
  index_.erase(it);
  --live_;
  return i;
}

void ENTITY_LIST::clear() {
  entries_.clear();
  index_.clear();
  live_ = 0;
  cursor_ = 0;
}

// A position out of range gives null, but the slot of a removed entity gives LIST_ENTRY_DELETED,
// which callers must not dereference.
ENTITY* ENTITY_LIST::operator[](int i) const {
  if (i < 0 || i >= count()) return nullptr;
  return entries_[i];
}

// Skips removed slots and returns null at the end. The cursor belongs to the list, so two walks
// over the same list at once disturb each other; entities appended during a walk are still
// reached.
ENTITY* ENTITY_LIST::next() const {
  while (cursor_ < entries_.size()) {
    ENTITY* e = entries_[cursor_++];
    if (e != LIST_ENTRY_DELETED) return e;
  }
  return nullptr;
}

// ---------------------------------------------------------------- API

outcome api_copy_entity(ENTITY* source, ENTITY*& copy) {
  copy = nullptr;
  if (source == nullptr) return outcome(NULL_ENTITY);
  ENTITY_LIST scan;
  scan.add(source);
  // The list grows while it is walked, until nothing new is reached. Since add ignores entities
  // already present, shared ones are copied once and cycles end.
  for (int i = 0; i < scan.count(); ++i) scan[i]->copy_scan(scan, SCAN_COPY);
  std::vector<ENTITY*> copies(scan.count(), nullptr);
  // Copying starts only when the list is complete, because copy_ref needs final positions.
  // copies[i] matches scan[i]: a pointer to the entity at position 2 is stored as address 3 and
  // stands for copies[2].
  for (int i = 0; i < scan.count(); ++i) copies[i] = scan[i]->copy_data(scan, SCAN_COPY);
  try {
    for (ENTITY* c : copies)
      if (c != nullptr) c->fix_pointers(copies.data(), SCAN_COPY);
  } catch (const modeller_error& e) {
    // Some copies may still hold encoded positions at this point, so they are deleted without
    // following their pointers.
    for (ENTITY* c : copies) sat_delete_unlinked(c);
    return outcome(e.number);
  }
  // The source was added first and so has position 0. The result is null, with a successful
  // outcome, when its class makes no copy.
  copy = copies[0];
  return outcome();
}

namespace {

class OwnedParts : public ref_visitor {
 public:
  explicit OwnedParts(std::unordered_map<const ENTITY*, int>& owned) : owned_(owned) {}
  void ptr(ENTITY*& slot, ref_role role, bool (*)(const ENTITY*)) override {
    if (slot != nullptr && role == REF_OWN) owned_.emplace(slot, 0);
  }

 private:
  std::unordered_map<const ENTITY*, int>& owned_;
};

// Deletes the roots with their lower topology as one set: what several
// roots share goes once, parts go with their owners, and shared geometry is
// freed when its last user in or outside the set is gone.
void DeleteTogether(const std::vector<ENTITY*>& roots) {
  ENTITY_LIST doomed;
  for (ENTITY* r : roots) doomed.add(r);
  for (int i = 0; i < doomed.count(); ++i) doomed[i]->delete_scan(doomed);
  std::unordered_map<const ENTITY*, int> owned;
  OwnedParts parts(owned);
  for (int i = 0; i < doomed.count(); ++i) doomed[i]->all_fields(parts);
  std::vector<ENTITY*> order, pinned;
  for (int i = 0; i < doomed.count(); ++i) {
    ENTITY* e = doomed[i];
    // Owned parts are skipped because their owner disposes of them; losing them here as well would
    // delete them twice.
    if (owned.count(e)) continue;
    if (ATTRIB* a = dynamic_cast<ATTRIB*>(e)) {
      // An attribute goes with its owner; alone, it goes first.
      if (a->entity() != nullptr && doomed.lookup(a->entity()) >= 0) continue;
      a->lose();
      continue;
    }
    // Entities in use get an extra use, so that losing their users below cannot delete them while
    // this list still points to them. A curve with one user in the set goes 1, 2, 1 and then 0,
    // and is deleted. With a second user outside the set it goes 2, 3, 2 and then 1, and stays.
    if (e->use_count() > 0) {
      e->add();
      pinned.push_back(e);
    } else {
      order.push_back(e);
    }
  }
  for (ENTITY* e : order) e->lose();
  // Giving up the extra use comes last, once the users in the set have dropped theirs.
  for (ENTITY* e : pinned) e->remove(true);
}

}  // namespace

namespace {
class RefCollector : public ref_visitor {
 public:
  explicit RefCollector(std::vector<ENTITY*>& out) : out_(out) {}
  void ptr(ENTITY*& slot, ref_role, bool (*)(const ENTITY*)) override {
    if (slot) out_.push_back(slot);
  }
  void members(std::vector<ENTITY*>& list) override {
    for (ENTITY* e : list)
      if (e) out_.push_back(e);
  }

 private:
  std::vector<ENTITY*>& out_;
};
}  // namespace

// Follows every reported pointer whatever its role, upward ones included, so the result can extend
// well beyond what lies below the roots. Roots come first, then the others in the order they were
// reached, each once.
std::vector<ENTITY*> reached_entities(const ENTITY_LIST& roots) {
  ENTITY_LIST all;
  for (int i = 0; i < roots.count(); ++i) all.add(roots[i]);
  std::vector<ENTITY*> refs;
  for (int i = 0; i < all.count(); ++i) {
    refs.clear();
    // Only the first attribute is added by hand; the rest of the chain follows from the next
    // pointers that attributes report in all_fields.
    if (all[i]->attrib()) refs.push_back(all[i]->attrib());
    RefCollector c(refs);
    all[i]->all_fields(c);
    for (ENTITY* r : refs) all.add(r);
  }
  std::vector<ENTITY*> out;
  for (int i = 0; i < all.count(); ++i) out.push_back(all[i]);
  return out;
}

outcome api_del_entity(ENTITY* e) {
  if (e == nullptr) return outcome(NULL_ENTITY);
  DeleteTogether({e});
  return outcome();
}

outcome api_del_entity_list(ENTITY_LIST& list) {
  std::vector<ENTITY*> all;
  for (ENTITY* e = list.first(); e != nullptr; e = list.next()) all.push_back(e);
  DeleteTogether(all);
  // The entries point to entities that may now be gone, so the list is emptied before it goes back
  // to the caller.
  list.clear();
  return outcome();
}

void debug_title(const char* title, FILE* fp) { std::fprintf(fp, "%s\n", title); }
void debug_string(const char* label, const char* value, FILE* fp) {
  std::fprintf(fp, "  %-24s %s\n", label, value);
}
void debug_int(const char* label, int value, FILE* fp) {
  std::fprintf(fp, "  %-24s %d\n", label, value);
}
void debug_long(const char* label, long value, FILE* fp) {
  std::fprintf(fp, "  %-24s %ld\n", label, value);
}
void debug_real(const char* label, double value, FILE* fp) {
  // Seventeen significant digits are enough to read a double back with exactly the same value.
  std::fprintf(fp, "  %-24s %.17g\n", label, value);
}

void debug_entity(const ENTITY* e, FILE* fp) {
  if (e == nullptr) {
    std::fprintf(fp, "null entity\n");
    return;
  }
  e->debug_ent(fp);
  for (ATTRIB* a = e->attrib(); a != nullptr; a = a->next()) a->debug_ent(fp);
}

// ---------------------------------------------------------------- start and stop

namespace {
struct ModellerState {
  bool base = false;
  bool mmgr = false;
  bool started = false;
  int components = 0;
};
ModellerState& State() {
  static ModellerState state;
  return state;
}
}  // namespace

outcome initialize_base(const base_configuration*) {
  State().base = true;
  return outcome();
}
outcome terminate_base() {
  State().base = false;
  return outcome();
}
outcome initialize_mmgr_system() {
  State().mmgr = true;
  return outcome();
}
outcome terminate_mmgr_system() {
  State().mmgr = false;
  return outcome();
}
// Starting sets a flag and counts nothing, so two starts are undone by one stop. The component
// calls below fail with NOT_STARTED until this has run.
outcome api_start_modeller(int) {
  State().started = true;
  return outcome();
}
// The component count is left as it is. Components have to be terminated before this call, since
// StopComponent refuses once the flag is down.
outcome api_stop_modeller() {
  if (!State().started) return outcome(NOT_STARTED);
  State().started = false;
  return outcome();
}
outcome api_logging(bool) { return outcome(); }

namespace {
// All components share one counter, so it records how many starts are outstanding but not which
// components they belong to.
outcome StartComponent() {
  if (!State().started) return outcome(NOT_STARTED);
  ++State().components;
  return outcome();
}
outcome StopComponent() {
  if (!State().started) return outcome(NOT_STARTED);
  // The count stops at 0, so a surplus terminate call still succeeds while the modeller is
  // started.
  if (State().components > 0) --State().components;
  return outcome();
}
}  // namespace

outcome api_initialize_kernel() { return StartComponent(); }
outcome api_initialize_constructors() { return StartComponent(); }
outcome api_initialize_intersectors() { return StartComponent(); }
outcome api_initialize_spline() { return StartComponent(); }
outcome api_initialize_faceter() { return StartComponent(); }
outcome api_initialize_warp() { return StartComponent(); }
outcome api_terminate_warp() { return StopComponent(); }
outcome api_terminate_faceter() { return StopComponent(); }
outcome api_terminate_spline() { return StopComponent(); }
outcome api_terminate_intersectors() { return StopComponent(); }
outcome api_terminate_constructors() { return StopComponent(); }
outcome api_terminate_kernel() { return StopComponent(); }
outcome open_bulletin_board(int) { return outcome(); }
outcome close_bulletin_board() { return outcome(); }
bool modeller_started() { return State().started; }
