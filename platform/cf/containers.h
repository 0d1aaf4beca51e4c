// Arrays and dictionaries of property-list values, with their mutable forms.
//
// Containers hold their own references to what they contain (the standard retain and
// release callbacks). Dictionary keys are strings, as in every property list.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cf/object.h"
#include "platform/cf/values.h"

namespace cf {

class Array : public Object {
 public:
  static constexpr TypeID kTypeID = TypeID::Array;
  // An immutable array holding references to the given values (nulls are skipped).
  static Ref<Array> Create(std::initializer_list<const Object*> values);
  TypeID typeID() const override { return kTypeID; }
  bool equals(const Object& other) const override;
  std::string description() const override;

  CFIndex count() const { return static_cast<CFIndex>(items_.size()); }
  // The value at index; null when index is out of range. Borrowed.
  const Object* at(CFIndex index) const;
  template <class T>
  const T* at(CFIndex index) const {
    return Cast<T>(at(index));
  }
  // A new mutable array with the same values (a shallow copy).
  Ref<class MutableArray> mutableCopy() const;

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 protected:
  Array() = default;
  std::vector<Ref<const Object>> items_;
  friend Ref<Object> DeepCopy(const Object*, bool);
};

class MutableArray final : public Array {
 public:
  static Ref<MutableArray> Create();
  bool isMutable() const override { return true; }
  // Each mutator ignores a null value and an index out of range, and says whether it acted.
  bool append(const Object* value);
  bool insert(CFIndex index, const Object* value);
  bool set(CFIndex index, const Object* value);
  bool remove(CFIndex index);
  void removeAll() { items_.clear(); }

 private:
  MutableArray() = default;
};

class Dictionary : public Object {
 public:
  static constexpr TypeID kTypeID = TypeID::Dictionary;
  TypeID typeID() const override { return kTypeID; }
  bool equals(const Object& other) const override;
  std::string description() const override;

  CFIndex count() const { return static_cast<CFIndex>(items_.size()); }
  bool contains(std::string_view key) const { return items_.find(key) != items_.end(); }
  // The value for key, or null. Borrowed.
  const Object* get(std::string_view key) const;
  // The value for key when it is a T, else null. Borrowed.
  template <class T>
  const T* get(std::string_view key) const {
    return Cast<T>(get(key));
  }
  // A new mutable dictionary with the same entries (a shallow copy).
  Ref<class MutableDictionary> mutableCopy() const;

  using Map = std::map<std::string, Ref<const Object>, std::less<>>;
  // The entries in key order.
  const Map& entries() const { return items_; }

 protected:
  Dictionary() = default;
  Map items_;
  friend Ref<Object> DeepCopy(const Object*, bool);
};

class MutableDictionary final : public Dictionary {
 public:
  static Ref<MutableDictionary> Create();
  bool isMutable() const override { return true; }
  // Stores value under key, replacing what was there; a null value is refused (false).
  bool set(std::string_view key, const Object* value);
  // Removes key; false when it was not there.
  bool remove(std::string_view key);
  void removeAll() { items_.clear(); }

 private:
  MutableDictionary() = default;
};

// A copy of a property-list value in which every container (and, with mutable, every
// string and data leaf too) is new, so changes to either side never reach the other.
// Numbers, booleans, dates and UUIDs are shared, as they cannot change.
// Returns a new reference; null for null.
Ref<Object> DeepCopy(const Object* value, bool mutableContainersAndLeaves = false);

}  // namespace cf
