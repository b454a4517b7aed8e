// Where tests find their data: the shared conformance suite and our own files.
#pragma once
#include <cstdlib>
#include <string>

inline std::string SharedDir() {
    if (const char* env = std::getenv("SIGIL_SHARED_DIR")) return env;
    return SIGIL_SHARED_DIR;
}
inline std::string GifSuiteDir() { return SharedDir() + "/gif-test-suite"; }
inline std::string TestDataDir() { return SIGIL_TEST_DATA_DIR; }
inline std::string BinDir() { return SIGIL_BIN_DIR; }
