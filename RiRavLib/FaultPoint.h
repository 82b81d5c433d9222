// Fault points: the places where the test builds of the installer and the
// uninstaller (tests/e2e/faulty) raise a real processor fault, or end the run
// as a power cut would, when their environment asks for it: to show that a
// fault anywhere ends in a clean rollback, and that a run cut off anywhere is
// rolled back by the next one. Every other
// build compiles FAULT_POINT to nothing and never evaluates its arguments;
// the test build compiles the same sources with VANTREL_FAULT_POINTS defined
// and defines FaultPoint itself.
//
// The points, by name, with what their detail is:
//   "line"   every console line, right after it is written (RiRavLib/Console):
//            the line's text
//   "stage"  every stage mark of the main sequence (installer/StageTimes):
//            the stage's name
//   "journal" every statement of a run's journal, once it is written
//            through and before its change begins (transaction/JournalFile):
//            the statement's line
// The faulty build's own test shows that each of them fires.
#pragma once

#ifdef VANTREL_FAULT_POINTS
#include <string>

void FaultPoint(const char* point, const std::string& detail);

#define FAULT_POINT(point, detail) FaultPoint(point, detail)
#else
#define FAULT_POINT(point, detail) ((void)0)
#endif
