// The iteration protocol of the body model.  Every container of body-model
// elements (body parts, attached objects, the manikin) hands out its elements
// through value handles that own a polymorphic implementation object:
//
//   VirtualIterator<T, B>       iterates T& through an IteratorImp
//   VirtualConstIterator<T, B>  iterates const T& through a ConstIteratorImp
//
// T is the element type and B the family: two families with the same T are
// distinct types and never compare with each other.  The filtered handles
// (third parameter true, family BodyPoint) run over the body points of a
// container and stop only at those whose dynamic type is T, a subclass of
// BodyPoint.
//
// Copying a handle clones its implementation; destroying it deletes the
// implementation.  Handles compare through their implementations, so only
// handles obtained from a begin or end of the same container are compared.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_VIRTUAL_ITERATOR_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_VIRTUAL_ITERATOR_H

#include <memory>
#include <utility>

#include "ngkernel/model_foundation/inner_model/inner_model_exception.h"

namespace NSModelFoundation {

class BodyPoint;

template <class T, class B, bool Filtered = false>
class VirtualIterator;
template <class T, class B, bool Filtered = false>
class VirtualConstIterator;

template <class T, class B>
class VirtualIterator<T, B, false> {
 public:
  class IteratorImp {
   public:
    virtual ~IteratorImp() = default;
    virtual T& operator*() const = 0;
    virtual void operator++() = 0;
    // A new, independent implementation at the same position.
    virtual IteratorImp* clone() const = 0;
    virtual bool operator==(const IteratorImp& other) const = 0;
  };

  // No implementation: may only be assigned to or destroyed.
  VirtualIterator() = default;
  // Takes ownership of `imp`.
  explicit VirtualIterator(IteratorImp* imp) : imp_(imp) {}
  VirtualIterator(const VirtualIterator& other)
      : imp_(other.imp_ ? other.imp_->clone() : nullptr) {}
  VirtualIterator(VirtualIterator&& other) noexcept = default;
  VirtualIterator& operator=(const VirtualIterator& other) {
    if (this != &other) imp_.reset(other.imp_ ? other.imp_->clone() : nullptr);
    return *this;
  }
  VirtualIterator& operator=(VirtualIterator&& other) noexcept = default;

  T& operator*() const { return **imp_; }
  T* operator->() const { return &**imp_; }
  VirtualIterator& operator++() {
    ++*imp_;
    return *this;
  }
  bool operator==(const VirtualIterator& other) const { return *imp_ == *other.imp_; }
  bool operator!=(const VirtualIterator& other) const { return !(*this == other); }

  const IteratorImp* getImp() const { return imp_.get(); }

 private:
  std::unique_ptr<IteratorImp> imp_;
};

template <class T, class B>
class VirtualConstIterator<T, B, false> {
 public:
  class ConstIteratorImp {
   public:
    virtual ~ConstIteratorImp() = default;
    virtual const T& operator*() const = 0;
    virtual void operator++() = 0;
    virtual ConstIteratorImp* clone() const = 0;
    virtual bool operator==(const ConstIteratorImp& other) const = 0;
  };

  VirtualConstIterator() = default;
  explicit VirtualConstIterator(ConstIteratorImp* imp) : imp_(imp) {}
  VirtualConstIterator(const VirtualConstIterator& other)
      : imp_(other.imp_ ? other.imp_->clone() : nullptr) {}
  VirtualConstIterator(VirtualConstIterator&& other) noexcept = default;
  VirtualConstIterator& operator=(const VirtualConstIterator& other) {
    if (this != &other) imp_.reset(other.imp_ ? other.imp_->clone() : nullptr);
    return *this;
  }
  VirtualConstIterator& operator=(VirtualConstIterator&& other) noexcept = default;

  const T& operator*() const { return **imp_; }
  const T* operator->() const { return &**imp_; }
  VirtualConstIterator& operator++() {
    ++*imp_;
    return *this;
  }
  bool operator==(const VirtualConstIterator& other) const { return *imp_ == *other.imp_; }
  bool operator!=(const VirtualConstIterator& other) const { return !(*this == other); }

  const ConstIteratorImp* getImp() const { return imp_.get(); }

 private:
  std::unique_ptr<ConstIteratorImp> imp_;
};

// Shared logic of the filtered handles: a current and an end implementation
// of the body-point family; the current one is moved on to the next element
// whose dynamic type is T.
template <class T, class Imp, class Ref>
class FilteredIteratorBase {
 public:
  FilteredIteratorBase() = default;
  // Takes ownership of both; moves `cur` to the first T at or after it.
  FilteredIteratorBase(Imp* cur, Imp* end) : cur_(cur), end_(end) { skip(); }
  FilteredIteratorBase(const FilteredIteratorBase& other)
      : cur_(other.cur_ ? other.cur_->clone() : nullptr),
        end_(other.end_ ? other.end_->clone() : nullptr) {}
  FilteredIteratorBase(FilteredIteratorBase&&) noexcept = default;
  FilteredIteratorBase& operator=(const FilteredIteratorBase& other) {
    if (this != &other) {
      cur_.reset(other.cur_ ? other.cur_->clone() : nullptr);
      end_.reset(other.end_ ? other.end_->clone() : nullptr);
    }
    return *this;
  }
  FilteredIteratorBase& operator=(FilteredIteratorBase&&) noexcept = default;

  Ref operator*() const { return dynamic_cast<Ref>(**cur_); }
  auto operator->() const { return &**this; }
  void advance() {
    ++*cur_;
    skip();
  }
  bool equals(const FilteredIteratorBase& other) const { return *cur_ == *other.cur_; }

 private:
  void skip() {
    while (!(*cur_ == *end_) && !dynamic_cast<const T*>(&**cur_)) ++*cur_;
  }

  std::unique_ptr<Imp> cur_;
  std::unique_ptr<Imp> end_;
};

template <class T>
class VirtualIterator<T, BodyPoint, true>
    : public FilteredIteratorBase<T, typename VirtualIterator<BodyPoint, BodyPoint>::IteratorImp,
                                  T&> {
  using Base =
      FilteredIteratorBase<T, typename VirtualIterator<BodyPoint, BodyPoint>::IteratorImp, T&>;

 public:
  using Base::Base;
  VirtualIterator& operator++() {
    this->advance();
    return *this;
  }
  bool operator==(const VirtualIterator& other) const { return this->equals(other); }
  bool operator!=(const VirtualIterator& other) const { return !this->equals(other); }
};

template <class T>
class VirtualConstIterator<T, BodyPoint, true>
    : public FilteredIteratorBase<
          T, typename VirtualConstIterator<BodyPoint, BodyPoint>::ConstIteratorImp, const T&> {
  using Base =
      FilteredIteratorBase<T, typename VirtualConstIterator<BodyPoint, BodyPoint>::ConstIteratorImp,
                           const T&>;

 public:
  using Base::Base;
  VirtualConstIterator& operator++() {
    this->advance();
    return *this;
  }
  bool operator==(const VirtualConstIterator& other) const { return this->equals(other); }
  bool operator!=(const VirtualConstIterator& other) const { return !this->equals(other); }
};

// The empty sequence: equal to every implementation, dereferencing throws
// InnerModelException 4.
template <class T, class Imp>
class NullIterator : public Imp {
 public:
  T& operator*() const override {
    throw InnerModelException("VirtualIterator", __LINE__, InnerModelException::INVALID_OPERATION,
                              "");
  }
  void operator++() override {}
  Imp* clone() const override { return new NullIterator; }
  bool operator==(const Imp&) const override { return true; }
};

template <class T, class Imp>
class NullConstIterator : public Imp {
 public:
  const T& operator*() const override {
    throw InnerModelException("VirtualIterator", __LINE__, InnerModelException::INVALID_OPERATION,
                              "");
  }
  void operator++() override {}
  Imp* clone() const override { return new NullConstIterator; }
  bool operator==(const Imp&) const override { return true; }
};

// Adapter over a position in a vector of pointers to a subclass of T (for
// example the points of a container seen as BodyPoint).  C names the
// container class, so that adapters of different containers are different
// types.
template <class C, class V, class T, class B = BodyPoint>
class ProxyItImp : public VirtualIterator<T, B>::IteratorImp {
  using Imp = typename VirtualIterator<T, B>::IteratorImp;

 public:
  explicit ProxyItImp(typename V::iterator pos) : pos_(pos) {}
  T& operator*() const override { return **pos_; }
  void operator++() override { ++pos_; }
  Imp* clone() const override { return new ProxyItImp(pos_); }
  bool operator==(const Imp& other) const override {
    const ProxyItImp* o = dynamic_cast<const ProxyItImp*>(&other);
    return o && o->pos_ == pos_;
  }

 private:
  typename V::iterator pos_;
};

template <class C, class V, class T, class B = BodyPoint>
class ProxyItConstImp : public VirtualConstIterator<T, B>::ConstIteratorImp {
  using Imp = typename VirtualConstIterator<T, B>::ConstIteratorImp;

 public:
  explicit ProxyItConstImp(typename V::const_iterator pos) : pos_(pos) {}
  const T& operator*() const override { return **pos_; }
  void operator++() override { ++pos_; }
  Imp* clone() const override { return new ProxyItConstImp(pos_); }
  bool operator==(const Imp& other) const override {
    const ProxyItConstImp* o = dynamic_cast<const ProxyItConstImp*>(&other);
    return o && o->pos_ == pos_;
  }

 private:
  typename V::const_iterator pos_;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_VIRTUAL_ITERATOR_H
