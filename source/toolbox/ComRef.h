#pragma once
// Holds one reference on a reference-counted Direct3D object and gives it back when it goes out of scope, so
// that a fatal error thrown half-way through loading leaks nothing.
#include <utility>

template <class T> class ComRef {
  public:
    ComRef() = default;
    explicit ComRef(T* object) : mObject(object) {}
    ~ComRef() { Reset(); }
    ComRef(ComRef&& other) noexcept : mObject(std::exchange(other.mObject, nullptr)) {}
    ComRef& operator=(ComRef&& other) noexcept
    {
        if (this != &other) {
            Reset();
            mObject = std::exchange(other.mObject, nullptr);
        }
        return *this;
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;

    T* get() const { return mObject; }
    T* operator->() const { return mObject; }
    explicit operator bool() const { return mObject != nullptr; }
    // For calls that return a new reference through an out pointer; releases what was held.
    T** out()
    {
        Reset();
        return &mObject;
    }
    // Gives up the reference without releasing it.
    T* take() { return std::exchange(mObject, nullptr); }
    void Reset()
    {
        if (mObject) mObject->Release();
        mObject = nullptr;
    }

  private:
    T* mObject = nullptr;
};
