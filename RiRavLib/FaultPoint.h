// Fault points: the places where the installer's test build
// (tests/e2e/faulty) raises a real processor fault when its environment asks
// for one, to show that a fault anywhere ends in a clean rollback. Every other
// build compiles FAULT_POINT to nothing and never evaluates its arguments;
// the test build compiles the same sources with VANTREL_FAULT_POINTS defined
// and defines FaultPoint itself.
//
// The points, by name, with what their detail is:
//   "line"   every console line, right after it is written (RiRavLib/Console):
//            the line's text
//   "stage"  every stage mark of the main sequence (installer/StageTimes):
//            the stage's name
// The faulty build's own test shows that each of them fires.
#pragma once

#ifdef VANTREL_FAULT_POINTS
#include <string>

void FaultPoint(const char* point, const std::string& detail);

#define FAULT_POINT(point, detail) FaultPoint(point, detail)
#else
#define FAULT_POINT(point, detail) ((void)0)
#endif
