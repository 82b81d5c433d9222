// Wall-clock marks of the installer's stages, for the benchmark only. When
// the environment variable VANTREL_STAGE_TIMES names a file, each mark is
// remembered with the system time and WriteStageTimes writes them there as
// "name=seconds" lines (seconds since 1970, the clock a Linux script reads
// with date +%s.%N). Without the variable every call does nothing: nothing
// is printed and no file is touched.
#pragma once

// name must be a literal: only the pointer is kept.
void MarkStage(const char* name);
void WriteStageTimes();
