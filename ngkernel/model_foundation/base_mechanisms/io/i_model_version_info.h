// The version numbers of a model file's "VersionInfoNode".
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_I_MODEL_VERSION_INFO_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_I_MODEL_VERSION_INFO_H

namespace NSModelFoundation {

class IModelVersionInfo {
 public:
  IModelVersionInfo(int version, int revision, int patch_level)
      : patch_level(patch_level), revision(revision), version(version) {}

  int patch_level;
  int revision;
  int version;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_I_MODEL_VERSION_INFO_H
