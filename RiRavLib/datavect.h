// A growable array of bytes or plain elements that reports a failed
// allocation through a sticky status instead of an exception.
//
// af_ is 0 while the object is healthy. A failed allocation stores a
// non-zero status there (and returns it); from then on the object keeps its
// storage until it is destroyed, and any further use of it is a programming
// error that stops the thread through the assertion handler. Callers test
// the status after each operation that allocates.
//
// An optional wipe function sees every piece of storage just before it is
// given back or dropped, so that secrets never linger in freed memory.
#pragma once

#include "RiRavLib/Assert.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

template <class T>
class datavect {
    static_assert(std::is_trivially_copyable<T>::value, "datavect moves its elements as bytes");

public:
    typedef void (*WipeFunction)(void* data, std::size_t bytes);

    // The status of a failed allocation (the Windows code for "not enough memory").
    static constexpr int kAllocationFailed = 8;

    datavect() = default;
    explicit datavect(WipeFunction wipe) : wipe_(wipe) {}
    datavect(const datavect& other) : wipe_(other.wipe_) { CopyFrom(other); }
    datavect& operator=(const datavect& other)
    {
        if (this != &other) {
            RIRAV_ASSERT(!af_, "RiRavLib/datavect");
            if (resize(0) == 0)
                CopyFrom(other);
        }
        return *this;
    }
    // Takes the storage and the status along: a failed object can still be
    // handed back to a caller that will test it.
    datavect(datavect&& other) noexcept
        : p_(other.p_), s_(other.s_), c_(other.c_), af_(other.af_), wipe_(other.wipe_)
    {
        other.p_ = nullptr;
        other.s_ = 0;
        other.c_ = 0;
    }
    datavect& operator=(datavect&&) = delete;
    ~datavect() { Release(); }

    // Grows or shrinks to n elements; new elements are zero. Returns 0, or
    // the failure status, which also stays in af_.
    int resize(std::size_t n)
    {
        RIRAV_ASSERT(!af_, "RiRavLib/datavect");
        if (n > c_) {
            if (n > SIZE_MAX / sizeof(T)) {
                af_ = kAllocationFailed;
                return af_;
            }
            // Exactly n: the containers grow by what they need and no more.
            T* p = static_cast<T*>(std::malloc(n * sizeof(T)));
            if (!p) {
                af_ = kAllocationFailed;
                return af_;
            }
            if (s_)
                std::memcpy(p, p_, s_ * sizeof(T));
            std::memset(p + s_, 0, (n - s_) * sizeof(T));
            Release();
            p_ = p;
            c_ = n;
        } else if (n < s_) {
            if (wipe_)
                wipe_(p_ + n, (s_ - n) * sizeof(T));
        } else if (n > s_) {
            std::memset(p_ + s_, 0, (n - s_) * sizeof(T));
        }
        s_ = n;
        return 0;
    }

    T& operator[](std::size_t i)
    {
        RIRAV_ASSERT(!af_ && i<s_, "RiRavLib/datavect");
        return p_[i];
    }
    const T& operator[](std::size_t i) const
    {
        RIRAV_ASSERT(!af_ && i<s_, "RiRavLib/datavect");
        return p_[i];
    }

    std::size_t size() const
    {
        RIRAV_ASSERT(!af_, "RiRavLib/datavect");
        return s_;
    }

    T* data()
    {
        RIRAV_ASSERT(!af_, "RiRavLib/datavect");
        return p_;
    }
    const T* data() const
    {
        RIRAV_ASSERT(!af_, "RiRavLib/datavect");
        return p_;
    }

    // Gives the storage back (wiped first).
    void clear()
    {
        RIRAV_ASSERT(!af_, "RiRavLib/datavect");
        Release();
    }

    // The allocation-failure status: 0 while healthy.
    int af() const { return af_; }

protected:
    T* p_ = nullptr;
    std::size_t s_ = 0;
    std::size_t c_ = 0;
    int af_ = 0;
    WipeFunction wipe_ = nullptr;

private:
    void CopyFrom(const datavect& other)
    {
        RIRAV_ASSERT(!other.af_, "RiRavLib/datavect");
        if (other.s_ == 0 || resize(other.s_) != 0)
            return;
        std::memcpy(p_, other.p_, other.s_ * sizeof(T));
    }

    void Release()
    {
        if (p_) {
            if (wipe_)
                wipe_(p_, c_ * sizeof(T));
            std::free(p_);
        }
        p_ = nullptr;
        s_ = 0;
        c_ = 0;
    }
};
