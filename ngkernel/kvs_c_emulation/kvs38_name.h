// Names of the version-3.8 legacy model: its body parts (which, but for the
// generic finger chain FG, are the kernel manikin's body parts of the same
// name) and its compound body parts (the keywords of the legacy length
// file).
#ifndef KORVEL_NGKERNEL_KVS_C_EMULATION_KVS38_NAME_H
#define KORVEL_NGKERNEL_KVS_C_EMULATION_KVS38_NAME_H

#include <string>

#define KVS38_BODY_PARTS(X)                                                                    \
  X(BEC)                                                                                       \
  X(ULW) X(OLW) X(UBW) X(OBW) X(UHW) X(OHW) X(BRK) X(SBR) X(OAR) X(UAR) X(HAR) X(DG1R) X(DG2R) \
      X(DG3R) X(ZG1R) X(ZG2R) X(ZG3R) X(MG1R) X(MG2R) X(MG3R) X(RG1R) X(RG2R) X(RG3R) X(KG1R)  \
          X(KG2R) X(KG3R) X(FG1R) X(FG2R) X(FG3R) X(SBL) X(OAL) X(UAL) X(HAL) X(DG1L) X(DG2L)  \
              X(DG3L) X(ZG1L) X(ZG2L) X(ZG3L) X(MG1L) X(MG2L) X(MG3L) X(RG1L) X(RG2L) X(RG3L)  \
                  X(KG1L) X(KG2L) X(KG3L) X(FG1L) X(FG2L) X(FG3L) X(KO) X(SEH) X(OSR) X(USR)   \
                      X(FUR) X(FBR) X(OSL) X(USL) X(FUL) X(FBL)

#define KVS38_COMPOUNDS(X)                                                           \
  X(Pelvis, "BECKEN")                                                                \
  X(Spine, "WIRBELSAEULE") X(Thorax, "BRUSTKORB") X(RightArm, "RECHTER ARM")         \
      X(RightHand, "RECHTE HAND") X(LeftArm, "LINKER ARM") X(LeftHand, "LINKE HAND") \
          X(Head, "KOPF") X(RightLeg, "RECHTES BEIN") X(RightFoot, "RECHTER FUSS")   \
              X(LeftLeg, "LINKES BEIN") X(LeftFoot, "LINKER FUSS")

class Kvs38Name {
 public:
  // nameBodyPartBEC() gives "BEC", and so on for the 62 legacy body parts.
#define KVS38_NAME_DECLARE(n) \
  static std::string nameBodyPart##n() { return #n; }
  KVS38_BODY_PARTS(KVS38_NAME_DECLARE)
#undef KVS38_NAME_DECLARE

  // nameCompoundBodyPartPelvis() gives "BECKEN", and so on for the 12
  // compounds.
#define KVS38_COMPOUND_DECLARE(word, text) \
  static std::string nameCompoundBodyPart##word() { return text; }
  KVS38_COMPOUNDS(KVS38_COMPOUND_DECLARE)
#undef KVS38_COMPOUND_DECLARE
};

#endif  // KORVEL_NGKERNEL_KVS_C_EMULATION_KVS38_NAME_H
