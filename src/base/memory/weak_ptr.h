#pragma once

#include <memory>

namespace base {
namespace internal {

class WeakReference {
 public:
  WeakReference() = default;
  explicit WeakReference(std::weak_ptr<const void> flag) : flag_(std::move(flag)) {}

  bool is_valid() const { return !flag_.expired(); }

 private:
  std::weak_ptr<const void> flag_;
};

class WeakReferenceOwner {
 public:
  WeakReferenceOwner() = default;
  WeakReferenceOwner(const WeakReferenceOwner&) = delete;
  WeakReferenceOwner& operator=(const WeakReferenceOwner&) = delete;

  WeakReference GetRef() {
    if (!flag_) flag_ = std::make_shared<char>();
    return WeakReference(flag_);
  }

  // References taken so far turn invalid; later ones are valid again.
  void Invalidate() { flag_.reset(); }

 private:
  std::shared_ptr<const void> flag_;
};

}  // namespace internal

// Points at an object that is not owned by a shared_ptr, and turns null when the object goes. It
// may travel between threads, but is dereferenced only on the object's own.
template <typename T>
class WeakPtr {
 public:
  WeakPtr() = default;
  WeakPtr(internal::WeakReference reference, T* object)
      : reference_(std::move(reference)), object_(object) {}

  T* get() const { return reference_.is_valid() ? object_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }

 private:
  internal::WeakReference reference_;
  T* object_ = nullptr;
};

// Hands out weak pointers to the object of which it is the last member. One thread only.
template <typename T>
class WeakPtrFactory {
 public:
  explicit WeakPtrFactory(T* object) : object_(object) {}

  WeakPtr<T> GetWeakPtr() { return WeakPtr<T>(owner_.GetRef(), object_); }
  void InvalidateWeakPtrs() { owner_.Invalidate(); }

 private:
  internal::WeakReferenceOwner owner_;
  T* const object_;
};

}  // namespace base
