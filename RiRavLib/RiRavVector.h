// A vector of owned elements: a datavect of pointers, each element a copy
// made by push_back and deleted by pop_back or the destructor. Allocation
// failures (of the slot or of the copy) set the sticky status af() instead
// of throwing; see datavect.
#pragma once

#include "RiRavLib/datavect.h"

#include <cstddef>
#include <new>

namespace rirav_detail {

// An element type with a failure status of its own (RiRavString) can come
// out of its copy constructor broken; others cannot.
template <class U>
auto CopyStatus(const U& copy, int) -> decltype(static_cast<int>(copy.af()))
{
    return static_cast<int>(copy.af());
}

template <class U>
int CopyStatus(const U&, long)
{
    return 0;
}

} // namespace rirav_detail

template <class T>
class RiRavVector : protected datavect<T*> {
    using Base = datavect<T*>;
    using Base::af_;
    using Base::p_;
    using Base::s_;

public:
    RiRavVector() = default;
    RiRavVector(const RiRavVector&) = delete;
    RiRavVector& operator=(const RiRavVector&) = delete;
    ~RiRavVector()
    {
        for (std::size_t i = 0; i < s_; ++i)
            delete p_[i];
    }

    // Appends a copy of element; returns 0 or the failure status.
    int push_back(const T& element)
    {
        RIRAV_ASSERT(!af_, "RiRavLib/RiRavVector");
        T* copy = new (std::nothrow) T(element);
        if (!copy) {
            af_ = Base::kAllocationFailed;
            return af_;
        }
        if (int status = rirav_detail::CopyStatus(*copy, 0)) {
            delete copy;
            af_ = status;
            return af_;
        }
        if (Base::resize(s_ + 1) != 0) {
            delete copy;
            return af_;
        }
        p_[s_ - 1] = copy;
        return 0;
    }

    T& operator[](std::size_t i)
    {
        RIRAV_ASSERT(!af_ && i<s_, "RiRavLib/RiRavVector");
        return *p_[i];
    }
    const T& operator[](std::size_t i) const
    {
        RIRAV_ASSERT(!af_ && i<s_, "RiRavLib/RiRavVector");
        return *p_[i];
    }

    T& back()
    {
        RIRAV_ASSERT(!af_ && size(), "RiRavLib/RiRavVector");
        return *p_[s_ - 1];
    }

    // Removes and deletes the last element.
    void pop_back()
    {
        RIRAV_ASSERT(!af_ && s_, "RiRavLib/RiRavVector");
        delete p_[s_ - 1];
        p_[s_ - 1] = nullptr;
        Base::resize(s_ - 1);
    }

    using Base::af;
    using Base::size;
};
