#include "ngkernel/flat_interface/kvs_interf.h"

#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/model_foundation/base_mechanisms/io/log.h"

using NSKorvel::NSInterface::InterfaceException;

KvsInterf& KvsInterf::getInstance() {
  // Never destroyed: a program may end with manikins still registered, and
  // destroying them at exit would reach kernel objects whose static
  // lifetime already ended.  KVS_End releases them in order.
  static KvsInterf* const instance = new KvsInterf();
  return *instance;
}

void KvsInterf::checkInitFlag(bool check) const {
  if (check && !init_flag_) KVS_RAISE("KvsInterf", InterfaceException::NOT_INITIALIZED);
}

long KvsInterf::getActiveManikinId() const {
  if (active_id_ == 0) KVS_RAISE("KvsInterf", InterfaceException::NO_ACTIVE_MANIKIN);
  return active_id_;
}

KvsMan& KvsInterf::getKvsManikin(long id) {
  const auto it = registry_.find(id);
  if (it == registry_.end()) KVS_RAISE("KvsInterf", InterfaceException::NO_ACTIVE_MANIKIN);
  return *it->second;
}

void KvsInterf::setActiveManikinId(long id) {
  if (id != 0 && id == active_id_) return;
  if (registry_.count(id) == 0) KVS_RAISE("KvsInterf", InterfaceException::INVALID_MANIKIN_ID);
  active_id_ = id;
}

long KvsInterf::registerManikin(std::unique_ptr<KvsMan> manikin) {
  const long id = ++last_id_;
  registry_.emplace(id, std::move(manikin));
  setActiveManikinId(id);
  return id;
}

long KvsInterf::createManikin(const std::string& name, const std::string& gender) {
  return registerManikin(std::make_unique<KvsMan>(name, gender));
}

long KvsInterf::createManikinFromMemory(const std::string& model_text) {
  return registerManikin(std::make_unique<KvsMan>(model_text));
}

void KvsInterf::deleteManikin(long id) {
  const auto it = registry_.find(id);
  if (it == registry_.end()) KVS_RAISE("KvsInterf", InterfaceException::NO_ACTIVE_MANIKIN);
  checkNotComputing(id);
  std::unique_ptr<KvsMan> manikin = std::move(it->second);
  registry_.erase(it);
  // The only manikin left becomes active when the deleted one was active or
  // none was; a deleted active manikin among several leaves none active.
  if (id == active_id_ || active_id_ == 0) {
    active_id_ = registry_.size() == 1 ? registry_.begin()->first : 0;
  }
  runCleanupHooks(id);
  manikin.reset();
}

std::vector<long> KvsInterf::getAllManikinIds() const {
  std::vector<long> ids;
  ids.reserve(registry_.size());
  for (const auto& entry : registry_) ids.push_back(entry.first);
  return ids;
}

int KvsInterf::addCleanupHook(CleanupHook hook) {
  const int handle = next_hook_++;
  cleanup_hooks_.emplace(handle, std::move(hook));
  return handle;
}

void KvsInterf::removeCleanupHook(int handle) { cleanup_hooks_.erase(handle); }

void KvsInterf::runCleanupHooks(long id) {
  for (auto& entry : cleanup_hooks_) entry.second(id);
}

namespace {

[[noreturn]] void refuseWhileComputing(long id) {
  if (NSModelFoundation::Log::tryInstance()) {
    NSModelFoundation::logMessage("Errors", "KvsInterf: manikin ", id,
                                  " is being computed; the call is refused");
  }
  KVS_RAISE("KvsInterf", InterfaceException::MANIKIN_BEING_COMPUTED);
}

}  // namespace

void KvsInterf::checkNotComputing() const {
  if (busy_id_ != 0) refuseWhileComputing(busy_id_);
}

void KvsInterf::checkNotComputing(long id) const {
  if (busy_id_ != 0 && id == busy_id_) refuseWhileComputing(id);
}
