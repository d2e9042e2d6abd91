// The modeller's core: entities and attributes with type identity by level,
// entity lists, outcomes and error numbers, copy and deletion, memory
// counters and the start and stop calls.
//
// Ownership: an entity is freed by `lose` (at once; nothing rolls back).
// Shared geometry (points, curves, surfaces, parameter-space curves) counts
// its users: `add` and `remove`; `remove` at a count of 0 and `lose` on an
// entity with at most one user free it.
//
// The functions (core): `ENTITY`, `ATTRIB` with type identity by level;
// attribute chains and owner actions (split, merge, transform, copy); `lose`,
// `backup`; use counts of shared geometry (`add`, `remove`);
// `api_copy_entity`, `api_del_entity`, `api_del_entity_list`; `ENTITY_LIST`
// with `LIST_ENTRY_DELETED`; `outcome` with error numbers, `find_err_ident`,
// `find_err_mess`, `find_err_module`, `sys_error`, `check_outcome`;
// `debug_ent`, `debug_entity`; `SPAresabs` 1e-6, `SPAresnor` 1e-10; memory
// counters (`mmgr_debug_stats`: bytes and calls of entity allocations, bytes
// and entities alive; the audit, preallocation, global new/delete and range
// fields stay empty); the start and stop calls.
//
// The layer's contract:
//
// - Ownership. `lose` frees at once; nothing rolls back (`backup` records
//   nothing, bulletin boards bracket nothing).  Shared geometry (points,
//   curves, surfaces, parameter-space curves) counts its users: the topology
//   that refers to it takes a use and drops it when lost; `lose` on geometry
//   with more than one user only drops one.  `api_del_entity` deletes an
//   entity with its lower topology; entities that share lower topology are
//   deleted together with `api_del_entity_list` (what several roots share goes
//   once).  Parts owned exclusively (the triangles of a mesh) go with their
//   owner.
// - Copies (`api_copy_entity`) take along the lower topology, the geometry
//   (B-splines copied) and the attributes whose copy action is not "lose";
//   references to what was not copied (owners, partners) are empty in the
//   copy.  A copy is independent of its source.
// - Determinism. Entity lists keep insertion order; look-ups by entity are
//   hashed, nothing is ordered by address.  Saving the same entities twice
//   gives the same bytes apart from the date of the header.
// - Errors. API calls return an `outcome`; inside, errors are raised with
//   `sys_error` (C++ exception `modeller_error`) and become the outcome.
#ifndef KORVEL_PLATFORM_MODELLER_ENTITY_H
#define KORVEL_PLATFORM_MODELLER_ENTITY_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/modeller/spa_math.h"

class ENTITY;
class ATTRIB;
class ENTITY_LIST;

// ---------------------------------------------------------------- errors

typedef int err_mess_type;

// The layer's error numbers (0 is success).
enum : err_mess_type {
  SPA_NO_ERROR = 0,
  API_FAILED = 1,
  NULL_ENTITY = 2,
  NOT_STARTED = 3,
  WRONG_TYPE = 4,
  NOT_IN_GROUP = 5,
  INDEX_OUT_OF_RANGE = 6,
  NEGATIVE_COUNT = 7,
  BAD_GEOMETRY = 8,
  BAD_VERSION = 10,
  SAT_READ_ERROR = 11,
  SAT_BAD_POINTER = 12,
  SAT_WRONG_KIND = 13,
  SAT_OPEN_CHAIN = 14,
  SAT_BAD_COUNT = 15,
  SAT_BAD_SUBTYPE = 16,
  SAT_WRITE_ERROR = 17,
  SAT_NO_END = 18,
  SAT_SHARED_PART = 19,
  // The header's count of top-level entities exceeds the records, or takes
  // in a record that is part of another (an attribute).
  SAT_TOP_COUNT = 20,
  SAT_TOP_LEVEL_PART = 21,
  // Orientation of the loops of a face in its surface's parameter space
  // (api_check_face_loops): reversing the face's sense mends each of them.
  FACE_LOOP_CLOCKWISE = 22,        // the only loop runs clockwise
  FACE_OUTER_LOOP_CLOCKWISE = 23,  // the outer loop runs clockwise, the holes the other way
  FACE_NO_OUTER_LOOP = 28,         // several loops, all clockwise
  FACE_NO_INNER_LOOP = 29,         // several loops, all counter-clockwise
  // A loop whose coedges do not close up or carry no parameter-space curve.
  FACE_LOOP_OPEN = 30,
};

// The identifier, the message and the module of an error number; "UNKNOWN"
// texts for numbers the layer does not know.
const char* find_err_ident(err_mess_type err);
const char* find_err_mess(err_mess_type err);
const char* find_err_module(err_mess_type err);

// The error the layer raises inside an API call; the call turns it into its
// outcome.
struct modeller_error {
  err_mess_type number;
};
[[noreturn]] void sys_error(err_mess_type err);

class outcome {
 public:
  outcome(err_mess_type err = 0) : err_(err) {}
  bool ok() const { return err_ == 0; }
  err_mess_type error_number() const { return err_; }

 private:
  err_mess_type err_;
};
// Raises the outcome's error when it has one.
void check_outcome(const outcome& result);

// The modeller's resolutions.
extern const double SPAresabs;  // 1e-6, of point and vector comparisons
extern const double SPAresnor;  // 1e-10, of directions and parameters

// ---------------------------------------------------------------- classes

// What the layer knows of an entity class: its identifier, level below the
// root, parent, factory for restores and the type number issued at
// registration.  The record name of a class is its identifier chain
// ("string_attrib-name_attrib-gen-attrib"); the root contributes nothing.
struct entity_class {
  const char* id;
  int level;
  const entity_class* parent;
  ENTITY* (*make)();  // null for classes that are never restored
  int type;           // issued by register_entity_class
  std::string chain;
};
// Registers a class (its parent first) and issues its type number; a class
// registered twice keeps its first number.
int register_entity_class(entity_class& cls);
// The class restored under a record name, null when none is registered.
const entity_class* find_entity_class(const std::string& chain);
// The type number of the class at `level` of `cls` (Part of the
// identity-by-level rule: 0 own number, negative asks the parents, above the
// class's level -1).
int entity_class_identity(const entity_class& cls, int level);

// Declares the boilerplate of a class of the layer.
#define SPA_ENTITY_CLASS_DECL(C)                                      \
 public:                                                              \
  static entity_class& class_info();                                  \
  const entity_class& klass() const override { return class_info(); } \
  static int type_number() { return class_info().type; }

// Defines the class record and registers it when the library loads.
#define SPA_ENTITY_CLASS_DEF(C, ID, LEVEL, PARENT_INFO, MAKE)                  \
  entity_class& C::class_info() {                                              \
    static entity_class info{ID, LEVEL, &PARENT_INFO, MAKE, 0, std::string()}; \
    if (info.type == 0) register_entity_class(info);                           \
    return info;                                                               \
  }                                                                            \
  namespace {                                                                  \
  [[maybe_unused]] const int C##_registered = C::class_info().type;            \
  }

// Why a copy or save scan runs.
enum SCAN_TYPE { SCAN_COPY, SCAN_DELETE, SCAN_SAVE };

// Owner actions of attributes.
enum split_action { SplitLose = 0, SplitKeep = 1, SplitCopy = 2 };
enum merge_action { MergeLose = 0, MergeKeepKept = 1, MergeKeepLost = 2, MergeKeepOne = 3 };
enum trans_action { TransLose = 0, TransIgnore = 1, TransApply = 2 };
enum copy_action { CopyLose = 0, CopyKeep = 1, CopyCopy = 2 };

template <class Def>
class bs_holder;
struct bs3_curve_def;
struct bs3_surface_def;
struct bs2_curve_def;

// How a reference takes part in scans: UP is not followed (owners, partners,
// group members); DOWN is copied and deleted along; USE is shared geometry,
// copied along and counted.
// OWN is an exclusive part that its owner frees itself: not followed by the
// scans, and a restore refuses a part owned twice.
enum ref_role { REF_UP, REF_DOWN, REF_USE, REF_OWN };

// One pass over the data of a kind.
class field_visitor {
 public:
  virtual ~field_visitor() = default;
  virtual void ptr(ENTITY*& slot, ref_role role, bool (*accept)(const ENTITY*)) = 0;
  virtual void integer(long& v) = 0;
  virtual void real(double& v) = 0;
  virtual void logical(bool& v, const char* false_word, const char* true_word) = 0;
  virtual void choice(int& v, const char* const* words, int count) = 0;
  virtual void text(std::string& s) = 0;
  virtual void position(SPAposition& p) = 0;
  virtual void vector(SPAvector& v) = 0;
  // One end of a parameter range: "I" (infinite) or "F" value.
  virtual void bound(double& v) = 0;
  virtual void transf(SPAtransf& t) = 0;
  virtual void curve3(bs_holder<bs3_curve_def>& c) = 0;
  virtual void surface3(bs_holder<bs3_surface_def>& s) = 0;
  virtual void curve2(bs_holder<bs2_curve_def>& c, bs_holder<bs3_surface_def>& s) = 0;
  virtual void members(std::vector<ENTITY*>& list) = 0;

  template <class T>
  void p(T*& slot, ref_role role) {
    ptr(reinterpret_cast<ENTITY*&>(slot), role,
        [](const ENTITY* e) { return dynamic_cast<const T*>(e) != nullptr; });
  }
};

// A visitor that looks only at references.
class ref_visitor : public field_visitor {
 public:
  void integer(long&) override {}
  void real(double&) override {}
  void logical(bool&, const char*, const char*) override {}
  void choice(int&, const char* const*, int) override {}
  void text(std::string&) override {}
  void position(SPAposition&) override {}
  void vector(SPAvector&) override {}
  void bound(double&) override {}
  void transf(SPAtransf&) override {}
  void curve3(bs_holder<bs3_curve_def>&) override {}
  void surface3(bs_holder<bs3_surface_def>&) override {}
  void curve2(bs_holder<bs2_curve_def>&, bs_holder<bs3_surface_def>&) override {}
  void members(std::vector<ENTITY*>&) override {}
};

// Named methods of classes: the arguments name their type.
class METHOD_ARGS {
 public:
  virtual ~METHOD_ARGS() = default;
  virtual const char* id() const = 0;
};
struct METHOD_ID {
  std::string name;
  std::string arg_type;
};
typedef int (*METHOD_FUNCTION)(ENTITY* self, const METHOD_ARGS& args);

// The position of the entity in the debug list of a class type (the list is
// named on creation); -1 when there is no list or the entity is not on it
// and `create` is false.
int entity_debug_lookup(const ENTITY* e, int type, const char* list_name, bool create);

// ---------------------------------------------------------------- ENTITY

class ENTITY {
 public:
  ENTITY() = default;
  ENTITY& operator=(const ENTITY&) = delete;

  static entity_class& class_info();
  static int type_number() { return class_info().type; }
  virtual const entity_class& klass() const { return class_info(); }

  // Type identity by level: 0 the class's own number, a level of the class
  // or a parent that parent's number, -1 above the class's level.
  virtual int identity(int level = 0) const { return entity_class_identity(klass(), level); }
  virtual const char* type_name() const { return klass().id; }
  virtual int size() const { return static_cast<int>(sizeof(ENTITY)); }
  virtual void debug_ent(FILE* fp) const;

  // Attribute chain.
  ATTRIB* attrib() const { return attrib_; }
  void set_attrib(ATTRIB* first) { attrib_ = first; }
  void add_attrib(ATTRIB* a);     // appends to the chain
  void remove_attrib(ATTRIB* a);  // unhooks, does not lose

  // Frees the entity at once with its attributes; releases the shared
  // geometry it uses.  Shared geometry used elsewhere only drops a user.
  virtual void lose();
  // Nothing rolls back: records nothing.
  void backup() {}

  // Users of shared geometry.
  int use_count() const { return use_count_; }
  void add() { ++use_count_; }
  void remove(bool lose_if_zero = true);

  // The entity that owns this one in the topology (null for top level).
  virtual ENTITY* owner() const { return nullptr; }

  // Copy protocol: the scan collects what a copy takes along; copy_data
  // makes the new entity with its references as positions in the scan list;
  // fix_pointers turns positions into the copies.
  // The entity's data in record order; the scans, copy, fix-up and the
  // release of shared geometry walk it.
  virtual void all_fields(field_visitor&) {}
  virtual void copy_scan(ENTITY_LIST& list, SCAN_TYPE reason) const;
  virtual ENTITY* copy_data(ENTITY_LIST& list, SCAN_TYPE reason) const;
  virtual void fix_pointers(ENTITY* array[], SCAN_TYPE reason);
  virtual bool is_deepcopyable() const { return true; }
  // The entities that go with this one when it is deleted (lower topology).
  virtual void delete_scan(ENTITY_LIST& list) const;

  // Save and restore of the record: `save` wraps save_common in
  // save_begin/save_end; restore_common reads what save_common wrote.
  virtual void save(ENTITY_LIST& list) const;
  virtual void save_common(ENTITY_LIST& list) const;
  virtual void restore_common();

  // Transform of the entity's own data; the base transforms nothing.
  virtual bool apply_transform(const SPAtransf& t, ENTITY_LIST& done, bool negate = false,
                               bool reset_pattern = true);

  // Named methods; the root knows none and answers 0.
  virtual int call_method(const METHOD_ID& id, const METHOD_ARGS& args);
  virtual int lookup(bool create) const;

  // Class-specific allocation, counted by the memory statistics.
  static void* operator new(std::size_t n);
  static void operator delete(void* p, std::size_t n);

 protected:
  virtual ~ENTITY();
  // A copy starts without attributes and users.
  ENTITY(const ENTITY&) {}
  // Drops the uses of shared geometry this entity holds (before it is freed).
  virtual void release_uses();
  // Copies the base part (attributes are copied by the scan).
  void copy_common(ENTITY_LIST& list, const ENTITY* from);
  void fix_common(ENTITY* array[], SCAN_TYPE reason);

 private:
  friend class ENTITY_LIST;
  friend void sat_delete_unlinked(ENTITY* e);
  ATTRIB* attrib_ = nullptr;
  int use_count_ = 0;
};

// Encoding of references during copy and restore: positions in the scan
// list (or record numbers), -1 for none.
// References are handled as untyped addresses until they are fixed, so that
// no conversion between entity classes touches them.
ENTITY* ref_of_index(long index);
long index_of_ref(const void* ref);
// The copy or restored entity a reference names; raises SAT_WRONG_KIND when
// it is not a T.
template <class T>
T* fix_ref(const void* ref, ENTITY* array[]) {
  const long i = index_of_ref(ref);
  if (i < 0) return nullptr;
  ENTITY* e = array[i];
  if (e == nullptr) return nullptr;
  T* t = dynamic_cast<T*>(e);
  if (t == nullptr) sys_error(SAT_WRONG_KIND);
  return t;
}
// The position of `e` in the scan list as a reference (none when absent).
ENTITY* copy_ref(const ENTITY_LIST& list, const ENTITY* e);

// Deletes an entity that a failed restore left half linked: no walk.
void sat_delete_unlinked(ENTITY* e);

// ---------------------------------------------------------------- ATTRIB

class ATTRIB : public ENTITY {
  SPA_ENTITY_CLASS_DECL(ATTRIB)
 public:
  explicit ATTRIB(ENTITY* owner = nullptr);

  ENTITY* entity() const { return owner_; }
  ENTITY* owner() const override { return owner_; }
  void set_entity(ENTITY* owner) { owner_ = owner; }
  ATTRIB* next() const { return next_; }
  ATTRIB* previous() const { return prev_; }
  void set_next(ATTRIB* n) { next_ = n; }
  void set_previous(ATTRIB* p) { prev_ = p; }
  // Takes the attribute off its owner's chain (the owner stays set).
  void unhook();

  split_action get_split_owner_action() const { return split_; }
  merge_action get_merge_owner_action() const { return merge_; }
  trans_action get_trans_owner_action() const { return trans_; }
  copy_action get_copy_owner_action() const { return copy_; }
  void set_split_owner_action(split_action a) { split_ = a; }
  void set_merge_owner_action(merge_action a) { merge_ = a; }
  void set_trans_owner_action(trans_action a) { trans_ = a; }
  void set_copy_owner_action(copy_action a) { copy_ = a; }

  // Owner actions, driven by the action settings.
  virtual void split_owner(ENTITY* new_piece);
  virtual void merge_owner(ENTITY* other, bool delete_owner);
  virtual void trans_owner(const SPAtransf& t);
  virtual void copy_owner(ENTITY* copy_entity);
  virtual void replace_owner(ENTITY* other, bool replace_owner_geometry);
  // A copy of the attribute onto another owner, null when it cannot be made.
  virtual ATTRIB* duplicate_to(ENTITY* new_owner) const;

  int size() const override { return static_cast<int>(sizeof(ATTRIB)); }
  void debug_ent(FILE* fp) const override;
  void lose() override;
  ENTITY* copy_data(ENTITY_LIST& list, SCAN_TYPE reason) const override;
  void fix_pointers(ENTITY* array[], SCAN_TYPE reason) override;
  void all_fields(field_visitor& v) override;
  void save_common(ENTITY_LIST& list) const override;
  void restore_common() override;

 protected:
  ~ATTRIB() override = default;
  void copy_common(ENTITY_LIST& list, const ATTRIB* from);
  void fix_common(ENTITY* array[], SCAN_TYPE reason);

 private:
  ENTITY* owner_ = nullptr;
  ATTRIB* next_ = nullptr;
  ATTRIB* prev_ = nullptr;
  split_action split_ = SplitKeep;
  merge_action merge_ = MergeKeepKept;
  trans_action trans_ = TransIgnore;
  copy_action copy_ = CopyCopy;
};

// Owner actions over every attribute of an entity.
void split_attrib(ENTITY* owner, ENTITY* new_piece);
void merge_attrib(ENTITY* kept, ENTITY* lost);
void trans_attrib(ENTITY* owner, const SPAtransf& t);
void copy_attrib(ENTITY* original, ENTITY* copy_entity);

// ---------------------------------------------------------------- lists

// The mark of a deleted list slot.
inline ENTITY* const LIST_ENTRY_DELETED = reinterpret_cast<ENTITY*>(~std::uintptr_t{0});

// An ordered list of distinct entities: insertion order, deleted slots kept
// as LIST_ENTRY_DELETED; lookups by entity are hashed (never ordered by
// address).
class ENTITY_LIST {
 public:
  ENTITY_LIST() = default;
  ENTITY_LIST(const ENTITY_LIST& other);
  ENTITY_LIST& operator=(const ENTITY_LIST& other);

  // The position of the entity (a new one at the end when absent); -1 for null.
  int add(ENTITY* e);
  void add(const ENTITY_LIST& other);
  // The position, -1 when absent.
  int lookup(const ENTITY* e) const;
  // Marks the entity's slot deleted; its position.
  int remove(const ENTITY* e);
  void clear();
  // Slots, deleted ones included.
  int count() const { return static_cast<int>(entries_.size()); }
  // Live entries.
  int iteration_count() const { return live_; }
  ENTITY* operator[](int i) const;
  // Iteration over live entries.
  void init() const { cursor_ = 0; }
  ENTITY* next() const;
  ENTITY* first() const {
    init();
    return next();
  }

 private:
  std::vector<ENTITY*> entries_;
  std::unordered_map<const ENTITY*, int> index_;
  int live_ = 0;
  mutable std::size_t cursor_ = 0;
};

// ---------------------------------------------------------------- API

// Copies the entity with what it takes along (lower topology, geometry,
// copied attributes): independent of the source.
outcome api_copy_entity(ENTITY* source, ENTITY*& copy);
// Deletes the entity with its lower topology (and the parts it owns); shared
// geometry goes when its last user goes.  Entities that share lower
// topology are deleted together with api_del_entity_list.
outcome api_del_entity(ENTITY* e);
outcome api_del_entity_list(ENTITY_LIST& list);

// Everything the listed entities refer to, directly or not (attributes,
// owners, parts, geometry, group members): the listed ones first, then
// breadth first in the order of their fields.
std::vector<ENTITY*> reached_entities(const ENTITY_LIST& roots);

// Prints an entity and its attributes.
void debug_entity(const ENTITY* e, FILE* fp);
// Helpers of debug_ent: one labelled line each.
void debug_title(const char* title, FILE* fp);
void debug_string(const char* label, const char* value, FILE* fp);
void debug_int(const char* label, int value, FILE* fp);
void debug_long(const char* label, long value, FILE* fp);
void debug_real(const char* label, double value, FILE* fp);

// ---------------------------------------------------------------- memory

struct mmgr_statistics {
  std::size_t high_water_mark = 0;
  std::size_t total_bytes_allocated = 0;
  std::size_t allocation_calls = 0;
  std::size_t total_bytes_freed = 0;
  std::size_t free_calls = 0;
  std::size_t non_audit_deletes = 0;
  std::size_t mismatched_callers = 0;
  std::size_t mismatched_sizes = 0;
  // Bytes and entities alive now.
  std::size_t bytes_in_use = 0;
  std::size_t allocations_in_use = 0;
  // The layer allocates entities only through their own operators: no audit
  // file, no preallocation, no counted global new or delete, no watched
  // address range.  These stay empty.
  const char* audit_file = "";
  std::size_t pre_alloc_calls = 0;
  std::size_t global_new_calls = 0;
  std::size_t global_delete_calls = 0;
  std::size_t range_begin = 0;
  std::size_t range_end = 0;
};
// The counters of entity allocations since the library loaded.
void mmgr_debug_stats(mmgr_statistics& stats);
// Entities alive now.
std::size_t mmgr_live_entities();
// A number unique to the entity's allocation while it lives (never reused),
// 0 for an address that holds no live entity.  Code that keeps addresses
// across calls that may free entities tells with it whether each is still
// the same entity.
std::uint64_t entity_serial(const ENTITY* e);

// ---------------------------------------------------------------- start and stop

struct base_configuration {
  bool enable_freelists = true;
  bool enable_audit_leaks = false;
  bool enable_audit_logs = false;
};
outcome initialize_base(const base_configuration* config = nullptr);
outcome terminate_base();
outcome initialize_mmgr_system();
outcome terminate_mmgr_system();
outcome api_start_modeller(int memory_size);
outcome api_stop_modeller();
outcome api_logging(bool on);
outcome api_initialize_kernel();
outcome api_initialize_constructors();
outcome api_initialize_intersectors();
outcome api_initialize_spline();
outcome api_initialize_faceter();
outcome api_initialize_warp();
outcome api_terminate_warp();
outcome api_terminate_faceter();
outcome api_terminate_spline();
outcome api_terminate_intersectors();
outcome api_terminate_constructors();
outcome api_terminate_kernel();
// Bulletin boards bracket nothing: no roll-back.
outcome open_bulletin_board(int level);
outcome close_bulletin_board();
bool modeller_started();

#endif  // KORVEL_PLATFORM_MODELLER_ENTITY_H
