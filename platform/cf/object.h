// Reference-counted property-list values: the base object, owning handles, casts.
//
// Objects follow the Create/Copy/Get rule: a function named Create or Copy hands out a
// new reference (a Ref that owns it); Get hands out a borrowed pointer valid while its
// owner holds it. Counts are plain integers: everything runs on the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace cf {

enum class TypeID : int {
  String = 1,
  Number,
  Boolean,
  Data,
  Date,
  Array,
  Dictionary,
  UUID,
  Bundle,
  CharacterSet
};

class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  virtual TypeID typeID() const = 0;
  // True for the mutable forms (mutable strings, data, arrays and dictionaries).
  virtual bool isMutable() const { return false; }
  // Value equality of the same kind of object (numbers compare by value).
  virtual bool equals(const Object& other) const { return this == &other; }
  // A short text for %@ in string formats and for diagnostics.
  virtual std::string description() const = 0;

  std::int32_t retainCount() const { return refs_; }

 protected:
  Object() = default;
  virtual ~Object() = default;

 private:
  friend const Object* Retain(const Object*);
  friend void Release(const Object*);
  friend class Boolean;
  mutable std::int32_t refs_ = 1;
  bool immortal_ = false;
};

// Adds a reference; null is passed through. Returns its argument.
const Object* Retain(const Object* object);
// Drops a reference and frees the object at zero; null is ignored.
void Release(const Object* object);
// Value equality; two nulls are equal, a null and an object are not.
bool Equal(const Object* a, const Object* b);

// An owning handle. Ref<T>::Adopt takes over the reference of a Create/Copy result,
// Ref<T>::Retained adds one to a borrowed pointer.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(const Ref& other) : p_(other.p_) { Retain(p_); }
  Ref(Ref&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  template <class U>
  Ref(Ref<U>&& other) noexcept : p_(other.leak()) {}
  template <class U>
  Ref(const Ref<U>& other) : p_(other.get()) {
    Retain(p_);
  }
  ~Ref() { Release(p_); }
  Ref& operator=(Ref other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }

  static Ref Adopt(T* p) {
    Ref r;
    r.p_ = p;
    return r;
  }
  static Ref Retained(T* p) {
    Retain(p);
    return Adopt(p);
  }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // Gives up ownership without releasing; the caller now owns the reference.
  T* leak() { return std::exchange(p_, nullptr); }
  void reset() { Release(std::exchange(p_, nullptr)); }

  friend bool operator==(const Ref& a, std::nullptr_t) { return a.p_ == nullptr; }
  friend bool operator==(const Ref& a, const Ref& b) { return a.p_ == b.p_; }

 private:
  T* p_ = nullptr;
};

// The object as T when it is one (by type identifier), else null. Borrowed.
template <class T>
const T* Cast(const Object* object) {
  return object && object->typeID() == T::kTypeID ? static_cast<const T*>(object) : nullptr;
}
// The object as a mutable T when it is one, else null. Borrowed.
template <class T>
T* CastMutable(const Object* object) {
  return object && object->typeID() == T::kTypeID && object->isMutable()
             ? static_cast<T*>(const_cast<Object*>(object))
             : nullptr;
}

}  // namespace cf
