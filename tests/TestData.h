// Where tests find their data: our own files, the GIF conformance suite among them.
#pragma once
#include <string>

inline std::string TestDataDir() { return SIGIL_TEST_DATA_DIR; }
inline std::string GifSuiteDir() { return TestDataDir() + "/gif-test-suite"; }
inline std::string BinDir() { return SIGIL_BIN_DIR; }
