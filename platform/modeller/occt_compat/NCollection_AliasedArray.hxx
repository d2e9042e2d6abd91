// Declarations only, for Debian's Open CASCADE 7.6 development files, which
// leave this header out although the triangulation headers include it.
//
// The facetter reads triangulations solely through the library's exported
// copies (Poly_Triangulation::MapNodeArray and the like), never through the
// inline accessors that would need the real layout: nothing here is
// defined, so any use of it fails to link.  The build puts this directory
// after the system headers, so a complete installation takes precedence.
#ifndef KORVEL_OCCT_COMPAT_NCOLLECTION_ALIASEDARRAY_HXX
#define KORVEL_OCCT_COMPAT_NCOLLECTION_ALIASEDARRAY_HXX

#include <Standard_TypeDef.hxx>

template <int MyAlignSize = 16>
class NCollection_AliasedArray {
 public:
  explicit NCollection_AliasedArray(Standard_Integer theStride);
  NCollection_AliasedArray(Standard_Integer theStride, Standard_Integer theLength);
  template <class Type_t>
  NCollection_AliasedArray(const Type_t& theBegin, Standard_Integer theLength);
  NCollection_AliasedArray(NCollection_AliasedArray&& theOther);
  ~NCollection_AliasedArray();

  Standard_Integer Length() const;
  Standard_Integer Size() const;
  Standard_Boolean IsEmpty() const;
  Standard_Integer Stride() const;
  NCollection_AliasedArray& Move(NCollection_AliasedArray& theOther);
  template <class Type_t>
  const Type_t& Value(Standard_Integer theIndex) const;
  template <class Type_t>
  Type_t& ChangeValue(Standard_Integer theIndex);

 protected:
  Standard_Byte* myData;
  Standard_Integer myStride;
  Standard_Integer mySize;
  Standard_Boolean myDeleteFlag;
};

#endif  // KORVEL_OCCT_COMPAT_NCOLLECTION_ALIASEDARRAY_HXX
