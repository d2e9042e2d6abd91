// Motion-recorder documents: writing and reading the key frames of a store.
#include "misc/motion/motion_recorder.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/host.h"
#include "base/str.h"
#include "misc/i_model_node.h"
#include "misc/model_file.h"
#include "misc/storable.h"
#include "ngkernel/flat_interface/kvs.h"

namespace NSKorvelMisc {
namespace {

using NS_XMLInputOutput::IModelNode;
using KernelIn = NSModelFoundation::IModelNode;
using KernelOut = NSModelFoundation::OModelNode;

// Turns a store's key frames into an XML document tree and back. One storable object serves both
// directions: the model file calls its save or restore, and the two functions at the end wrap that
// call and turn exceptions into result codes. Restoring gathers frames and time values in the
// object itself, and the load function moves them into the store's import list only after the
// whole document was accepted. Joints are filed by generic name and not by number, so identifiers
// are looked up again for the manikin that loads the file.
constexpr long kOtherFailure = 2;

// Thrown from anywhere inside save or restore to end it with a particular code, which the
// functions at the end of the file return.
struct TwioError {
  long code;
};

std::string UserName() {
  // Zeroed and tested for an empty text, so a call that leaves the buffer untouched shows up as
  // unknown without its result being checked.
  char buffer[101] = {};
  BaseGetUserName(buffer, sizeof buffer);
  return buffer[0] ? std::string(buffer) : std::string("[unknown]");
}

std::string SystemName() {
  const char* system = std::getenv("SYSTEM");
  if (!system) return "[unknown]";
  // An overlong value is cut to 100 characters; a variable that is set but empty gives an empty
  // text, not the unknown mark.
  return std::string(system).substr(0, 100);
}

std::string DateText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[64];
  // tm_mon counts from 0 and tm_year from 1900, hence the additions: a tm_mon of 2 is written as
  // 3. Minutes are padded to two digits, hours are not.
  std::snprintf(buffer, sizeof buffer, "%d/%d/%d, %d:%02d", local.tm_mon + 1, local.tm_mday,
                local.tm_year + 1900, local.tm_hour, local.tm_min);
  return buffer;
}

std::string GenericJointName(long manikin, long jointId, bool* ok) {
  char* name = nullptr;
  *ok = KVS_MapId2Name(manikin, MPM_JOINT, jointId, OF_GENERIC, &name) == KVSERR_OK && name;
  // Copied before the name is released. On failure the text is empty and ok is false, so callers
  // have to look at ok.
  std::string text = *ok ? std::string(name) : std::string();
  StrFreeF2(&name, __FILE__, __LINE__);
  return text;
}

// The manikin's sex and model base.
std::pair<long, long> ModelState(long manikin) {
  // Both directions start with this, so a manikin without a state ends the save or the load before
  // any frame is handled.
  tManState state{};
  if (KVS_GetManState(manikin, &state) != KVSERR_OK) throw TwioError{TWIO_NoManikinState};
  kvsFreeString(&state.shoeModel);
  return {state.gender, state.model};
}

// Attribute names in the order of a joint's three degrees of freedom; saving and restoring share
// them, so changing one makes existing files unreadable.
const char* const kAxes[3] = {"x", "y", "z"};
// The three forces come first and the three torques after them, so component c of a torque is
// found at c + 3.
const char* const kDynamics[6] = {"Fu", "Fv", "Fw", "Tu", "Tv", "Tw"};

class MotionRecIO : public NS_XMLInputOutput::Storable {
 public:
  // The mask matters only to restore; saving passes 0.
  MotionRecIO(TwStore* store, long mask) : Storable("", ""), store_(store), mask_(mask) {}

  // The element is always named "MotionRecorder", whatever the save type.
  void save(KernelOut& node, KernelOut::SaveType, bool) const override {
    const long manikin = store_->manikin;
    const auto [sex, base] = ModelState(manikin);
    KernelOut top = node.createChild("MotionRecorder", KernelOut::Plain);
    KernelOut info = top.createChild("FileInfo", KernelOut::Plain);
    info.createChild("Author", KernelOut::Plain).setAttribute("Name", UserName());
    info.createChild("Date", KernelOut::Plain).setAttribute("Date", DateText());
    info.createChild("System", KernelOut::Plain).setAttribute("System", SystemName());
    KernelOut version = info.createChild("VersionInfo", KernelOut::Plain);
    version.setAttribute("Version", 1);
    version.setAttribute("Revision", 0);
    KernelOut program = info.createChild("Korvel", KernelOut::Plain);
    program.setAttribute("Version", 3);
    program.setAttribute("Revision", 9);
    program.setAttribute("Patchlevel", 17);
    KernelOut model = top.createChild("ModelState", KernelOut::Plain);
    model.setAttribute("Hand", 20582);
    model.setAttribute("Foot", 20601);
    model.setAttribute("Sex", static_cast<int>(sex));
    model.setAttribute("Base", static_cast<int>(base));
    // Time values are written only when they were set; a document without the element restores to
    // the defaults with infoSet false.
    if (store_->timeInfoSet) {
      KernelOut time = top.createChild("TimeInfo", KernelOut::Plain);
      time.setAttribute("StartTime", store_->startTime);
      time.setAttribute("FrameRate", store_->frameRate);
      time.setAttribute("FrameRateContext", static_cast<int>(store_->frameRateContext));
    }
    KernelOut frames = top.createChild("KeyFrames", KernelOut::Plain);
    for (const TwKeyFrame& k : store_->keyFrames) {
      KernelOut frame = frames.createChild("KeyFrame", KernelOut::Plain);
      frame.setAttribute("IntermediateFrames", static_cast<int>(k.numOfFrames));
      frame.setAttribute("LengthOfVision", k.lengthLOV);
      if (k.name) frame.setAttribute("Name", *k.name);
      KernelOut position = frame.createChild("Position", KernelOut::Plain);
      position.setAttribute("x", k.location.x);
      position.setAttribute("y", k.location.y);
      position.setAttribute("z", k.location.z);
      for (size_t i = 0; i < k.jointIds.size(); ++i) {
        // A joint whose name or limits cannot be found gets no element in this frame.
        bool ok = false;
        const std::string name = GenericJointName(manikin, k.jointIds[i], &ok);
        t3DDof dof{};
        if (!ok || KVS_GetJointAngleLimits(manikin, k.jointIds[i], &dof) != KVSERR_OK) continue;
        KernelOut joint = frame.createChild("JointInfo", KernelOut::Plain);
        joint.setAttribute("Name", name);
        // Only axes the joint can turn about are written. Restore asks for the same axes, so both
        // sides depend on the same limits, and an axis left out comes back as 0.
        for (int d = 0; d < 3; ++d)
          if (dof.dofExists[d]) joint.setAttribute(kAxes[d], k.angles[i][static_cast<size_t>(d)]);
        const auto& ids = k.dynamics.jointIds;
        const auto at = std::find(ids.begin(), ids.end(), k.jointIds[i]);
        // A joint without an entry gets none of the six attributes rather than zeros, which is how
        // restore tells missing dynamics from zero forces.
        if (at == ids.end()) continue;
        const size_t e = static_cast<size_t>(at - ids.begin());
        for (size_t c = 0; c < 3; ++c) {
          joint.setAttribute(kDynamics[c], k.dynamics.forces[e][c]);
          joint.setAttribute(kDynamics[c + 3], k.dynamics.torques[e][c]);
        }
      }
    }
  }

  void restore(const KernelIn& kernelNode) override {
    const long manikin = store_->manikin;
    const auto [sex, base] = ModelState(manikin);
    const IModelNode node(kernelNode);
    const IModelNode version = node.getNode("FileInfo").getNode("VersionInfo");
    // Only the exact version save writes, 1 with revision 0, is accepted; a change to the layout
    // needs new numbers in both places.
    if (version.getIntAttribute("Version") != 1 || version.getIntAttribute("Revision") != 0)
      throw TwioError{TWIO_WrongVersion};
    const IModelNode model = node.getNode("ModelState");
    long check = 0;
    if (model.getIntAttribute("Sex") != sex) check |= 4;
    if (model.getIntAttribute("Base") != base) check |= 8;
    // Only 4 and 8 can be set in check, so the lower two bits of the mask change nothing here.
    // With mask 12 either difference refuses the document, with mask 0 neither does.
    if (check & mask_) throw TwioError{TWIO_ModelDiffers};

    TwStore::PendingTime time;
    time.read = true;
    for (const IModelNode& t : node.getNodes("TimeInfo")) {
      // All three values are needed together; if one is missing the defaults stay and infoSet
      // remains false.
      if (t.attributeExists("StartTime") && t.attributeExists("FrameRate") &&
          t.attributeExists("FrameRateContext")) {
        time.startTime = t.getDoubleAttribute("StartTime");
        time.frameRate = t.getDoubleAttribute("FrameRate");
        time.frameRateContext = t.getIntAttribute("FrameRateContext");
        time.infoSet = true;
      }
      // Only the first time element is looked at, even if it was incomplete.
      break;
    }

    std::vector<TwKeyFrame> frames;
    for (const IModelNode& f : node.getNode("KeyFrames").getNodes("KeyFrame")) {
      TwKeyFrame k;
      k.lengthLOV = f.getDoubleAttribute("LengthOfVision");
      k.numOfFrames = f.getIntAttribute("IntermediateFrames");
      // Gives the general failure code, after which TW_LoadKeyFramesModelCheck still tries the
      // file as text.
      if (k.numOfFrames < 0) throw TwioError{kOtherFailure};
      if (f.attributeExists("Name")) k.name = f.getStringAttribute("Name");
      const IModelNode p = f.getNode("Position");
      k.location = {p.getDoubleAttribute("x"), p.getDoubleAttribute("y"),
                    p.getDoubleAttribute("z")};
      // Sorted by joint identifier, so the entries do not depend on the order of the joints in the
      // document: joints 7 and 3 are stored as 3, 7. Frames with the same joints therefore have
      // matching positions, which the pairing with the next key frame needs.
      std::map<long, std::pair<TwVector, TwVector>> dynamics;
      bool allDynamic = true;
      for (const IModelNode& j : f.getNodes("JointInfo")) {
        long id = -1;
        if (KVS_MapName2Id(manikin, MPM_JOINT, j.getStringAttribute("Name").c_str(), &id) !=
            KVSERR_OK)
          throw TwioError{TWIO_UnknownJoint};
        t3DDof dof{};
        if (KVS_GetJointAngleLimits(manikin, id, &dof) != KVSERR_OK)
          throw TwioError{TWIO_NoJointLimits};
        TwVector angles{0, 0, 0};
        for (int d = 0; d < 3; ++d)
          if (dof.dofExists[d]) angles[static_cast<size_t>(d)] = j.getDoubleAttribute(kAxes[d]);
        k.jointIds.push_back(id);
        k.angles.push_back(angles);
        bool complete = true;
        for (const char* a : kDynamics) complete = complete && j.attributeExists(a);
        if (!complete) {
          // One joint without all six values is enough to drop the forces and torques of the whole
          // frame, while its angles are still kept.
          allDynamic = false;
          continue;
        }
        std::pair<TwVector, TwVector> entry;
        for (size_t c = 0; c < 3; ++c) {
          entry.first[c] = j.getDoubleAttribute(kDynamics[c]);
          entry.second[c] = j.getDoubleAttribute(kDynamics[c + 3]);
        }
        // For a joint listed twice the first forces and torques stay, since emplace does not
        // overwrite.
        dynamics.emplace(id, entry);
      }
      if (allDynamic && !dynamics.empty())
        for (const auto& [id, entry] : dynamics) {
          k.dynamics.jointIds.push_back(id);
          k.dynamics.forces.push_back(entry.first);
          k.dynamics.torques.push_back(entry.second);
        }
      frames.push_back(std::move(k));
    }
    // Set last, so an exception anywhere above leaves both results empty.
    frames_ = std::move(frames);
    time_ = time;
  }

  std::string getClassNameForObject() const override { return "MotionRecorder"; }

  std::vector<TwKeyFrame> frames_;
  TwStore::PendingTime time_;

 private:
  TwStore* store_;
  long mask_;
};

}  // namespace

long TW_SaveKeyFramesXML(const char* path, const TwStore* store, long coded, long compress) {
  if (!path || !store) return kOtherFailure;
  using Method = NS_XMLInputOutput::ModelFile::StoreMethod;
  // The two flags choose independently among four forms; TW_SaveKeyFrames asks either for both or
  // for neither.
  const Method method = coded ? (compress ? Method::CodedZipped : Method::Coded)
                              : (compress ? Method::Zipped : Method::Plain);
  try {
    // The object takes a store it could change, because the same class also restores. Saving only
    // reads through the pointer, which is what makes removing const acceptable here.
    MotionRecIO io(const_cast<TwStore*>(store), 0);
    NS_XMLInputOutput::ModelFile file(path);
    file.save(io, method);
  } catch (const TwioError& e) {
    return e.code;
  } catch (...) {
    // Everything else thrown, such as lack of memory, ends here, so no exception passes on to the
    // C interface that calls this.
    return kOtherFailure;
  }
  return 0;
}

long TW_LoadKeyFramesXML(const char* path, TwStore* store, long modelCheckMask) {
  if (!path || !store) return kOtherFailure;
  try {
    MotionRecIO io(store, modelCheckMask);
    NS_XMLInputOutput::ModelFile file(path);
    file.restore(io, NS_XMLInputOutput::ModelFile::Automatic);
    // The store is touched only now, after restore has returned normally. The previous import list
    // moves into io and is destroyed with it, so a caller that may need it back has to copy it
    // beforehand.
    store->importList.swap(io.frames_);
    store->importTime = io.time_;
  } catch (const TwioError& e) {
    return e.code;
  } catch (...) {
    // The same code covers a file that is no such document at all, which lets the caller go on to
    // the text versions.
    return kOtherFailure;
  }
  return 0;
}

}  // namespace NSKorvelMisc
