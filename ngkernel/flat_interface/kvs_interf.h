// The manikin registry of the flat interface: the open/closed flag, the
// manikins created through it (numbered 1, 2, 3 ... and never renumbered
// within the process), the active manikin, the caller's abort function and
// the clean-up hooks of per-manikin tables kept elsewhere.
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_INTERF_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_INTERF_H

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ngkernel/flat_interface/kvs_man.h"

class KvsInterf {
 public:
  using AbortFunction = int (*)(void);
  // Called with a manikin's identifier when it is deleted, and with 0 by
  // KVS_End after the last manikin went.
  using CleanupHook = std::function<void(long id)>;

  static KvsInterf& getInstance();
  KvsInterf(const KvsInterf&) = delete;
  KvsInterf& operator=(const KvsInterf&) = delete;

  // With true: 90027 when the interface is not open.
  void checkInitFlag(bool check) const;
  void setInitFlag(bool open) { init_flag_ = open; }
  bool isInitialized() const { return init_flag_; }

  // 90025 when no manikin is active.
  long getActiveManikinId() const;
  // 90025 for an identifier that is not registered.
  KvsMan& getKvsManikin(long id);
  // 90072 for an identifier that is not registered.
  void setActiveManikinId(long id);
  // Registers a new manikin and makes it active; nothing is registered and
  // no identifier used when the manikin cannot be made.
  long createManikin(const std::string& name, const std::string& gender);
  long createManikinFromMemory(const std::string& model_text);
  // Unregisters and destroys; when the active one goes and exactly one
  // manikin remains, that one becomes active, otherwise none.
  void deleteManikin(long id);

  std::vector<long> getAllManikinIds() const;
  long getNumOfManikins() const { return static_cast<long>(registry_.size()); }
  bool noManikinsExist() const { return registry_.empty(); }
  long getFirstManikinId() const { return registry_.begin()->first; }
  bool isActiveManikin(long id) const { return id != 0 && id == active_id_; }
  bool noActiveManikinExisting() const { return active_id_ == 0; }
  void setNoActiveManikinExisting() { active_id_ = 0; }

  void setAbortFunction(AbortFunction function) { abort_function_ = function; }
  bool hasAbortFunction() const { return abort_function_ != nullptr; }
  // False without a stored function, else whether it answers nonzero.
  bool shouldAbort() const { return abort_function_ != nullptr && abort_function_() != 0; }

  // Hooks run in the order of adding; each returns its handle for removal.
  int addCleanupHook(CleanupHook hook);
  void removeCleanupHook(int handle);
  void runCleanupHooks(long id);

  // The manikin whose posture is being computed (0: none).  While one is,
  // whatever would delete or replace what the computation holds is
  // refused: deleteManikin raises 90131 for it, and the checks below
  // raise 90131 ("manikin is being computed", written to the log).
  void setBusyManikin(long id) { busy_id_ = id; }
  long getBusyManikin() const { return busy_id_; }
  // Refuses while any computation runs (process-wide objects: target
  // objects, the interface itself).
  void checkNotComputing() const;
  // Refuses while the manikin `id` is being computed.
  void checkNotComputing(long id) const;

 private:
  KvsInterf() = default;
  long registerManikin(std::unique_ptr<KvsMan> manikin);

  bool init_flag_ = false;
  std::map<long, std::unique_ptr<KvsMan>> registry_;
  long last_id_ = 0;
  long active_id_ = 0;
  long busy_id_ = 0;
  AbortFunction abort_function_ = nullptr;
  std::map<int, CleanupHook> cleanup_hooks_;
  int next_hook_ = 1;
};

#endif  // KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_INTERF_H
