#pragma once
// The named benchmarks of ragfling-bench. Each prints its figures and, last,
// the line the command reports.
int runPhysicsBench(int argc, char** argv);  // "physics"
int runFlingBench(int argc, char** argv);    // "fling"
int runFrameBench(int argc, char** argv);    // "frame"
int runFeelBench(int argc, char** argv);     // "feel"
int runTracksBench(int argc, char** argv);   // "tracks"
int runMemoryBench(int argc, char** argv);   // "memory"
int runLoadBench(int argc, char** argv);     // "load"
int runStartupBench(int argc, char** argv);  // "startup"
int runSoftBodyBench(int argc, char** argv);  // "softbody"
int runArticulationBench(int argc, char** argv);  // "articulation"
