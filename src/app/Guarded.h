// A value that can only be reached with its lock held: Lock() returns an accessor that owns
// the lock for as long as it lives, and the value has no other door. Shared state between the
// program's threads lives in one of these, so that an unlocked access does not compile.
#pragma once
#include <mutex>
#include <utility>

template <typename T>
class Guarded {
public:
    class Access {
    public:
        Access(std::mutex& lock, T& value) : hold_(lock), value_(value) {}
        T* operator->() const { return &value_; }
        T& operator*() const { return value_; }

    private:
        std::unique_lock<std::mutex> hold_;
        T& value_;
    };

    template <typename... Args>
    explicit Guarded(Args&&... args) : value_(std::forward<Args>(args)...) {}
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;

    Access Lock() { return Access(lock_, value_); }

private:
    std::mutex lock_;
    T value_;
};
