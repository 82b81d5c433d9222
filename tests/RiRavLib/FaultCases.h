// Real processor faults for the translator's tests: each is raised several
// frames below a try/catch with destructors in every frame between, and must
// arrive at a catch of std::exception as the class of its code, with every
// destructor run. Included by one test program per way of installing the
// translator.
#pragma once

#include "RiRavLib/StructuredException.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

std::vector<int> g_destroyed;

struct Guard {
    int id;
    ~Guard() { g_destroyed.push_back(id); }
};

// Kept in variables the optimiser cannot see through, so that the faulting
// instruction is really executed rather than folded into a trap or removed.
volatile std::uintptr_t g_badAddress = 0x10;
volatile int g_zero = 0;

__attribute__((noinline)) int ReadBadPointer()
{
    Guard guard{3};
    return *reinterpret_cast<volatile int*>(g_badAddress);
}

__attribute__((noinline)) int DivideByZero()
{
    Guard guard{3};
    volatile int dividend = 10;
    return dividend / g_zero;
}

// The compiler gives inline assembly no call-site entry of its own, so the
// instructions sit in leaves without destructors; the guard is one frame up.
__attribute__((noinline)) void ExecuteUd2()
{
    asm volatile("ud2");
}

__attribute__((noinline)) void ExecuteHlt()
{
    asm volatile("hlt");
}

__attribute__((noinline)) int IllegalInstruction()
{
    Guard guard{3};
    ExecuteUd2();
    return 0;
}

__attribute__((noinline)) int PrivilegedInstruction()
{
    Guard guard{3};
    ExecuteHlt();
    return 0;
}

__attribute__((noinline)) int Middle(int (*fault)())
{
    Guard guard{2};
    std::string live = "kept across the fault";
    return fault() + static_cast<int>(live.size());
}

__attribute__((noinline)) int Outer(int (*fault)())
{
    Guard guard{1};
    return Middle(fault) + 1;
}

struct Case {
    const char* label;
    int (*fault)();
    const char* expectedName;
    const std::type_info& expectedClass;
};

void ExpectFaultsArriveAsTheirClassAfterUnwindingEveryFrame()
{
    const Case cases[] = {
        {"access violation", &ReadBadPointer, "EXCEPTION_ACCESS_VIOLATION", typeid(SE_AccessViolation)},
        {"integer division by zero", &DivideByZero, "EXCEPTION_INT_DIVIDE_BY_ZERO", typeid(SE_IntDivideByZero)},
        {"privileged instruction", &PrivilegedInstruction, "EXCEPTION_PRIV_INSTRUCTION", typeid(SE_PrivInstruction)},
        {"illegal instruction (no class of its own)", &IllegalInstruction, "unrecognized structured exception",
         typeid(StructuredException)},
    };
    // Twice over: the translator must keep working after a fault was handled.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            g_destroyed.clear();
            std::string caught;
            const std::type_info* caughtClass = nullptr;
            try {
                Outer(c.fault);
            } catch (const std::exception& e) {
                caught = e.what();
                caughtClass = &typeid(e);
            }
            EXPECT_EQ(caught, c.expectedName);
            ASSERT_NE(caughtClass, nullptr);
            EXPECT_TRUE(*caughtClass == c.expectedClass) << caughtClass->name();
            EXPECT_EQ(g_destroyed, (std::vector<int>{3, 2, 1}));
        }
    }
}

void ExpectCatchByClassInTheFaultingFunction()
{
    int handled = 0;
    try {
        Guard guard{7};
        volatile int dividend = 1;
        handled = dividend / g_zero;
    } catch (const SE_IntDivideByZero& e) {
        handled = -1;
        EXPECT_EQ(e.Code(), 0xC0000094UL);
    }
    EXPECT_EQ(handled, -1);
}

} // namespace
