// A stand-in for Tabini.dll that tests script through the environment:
//
//   CORVANE_TEST_TABINI_TEXT    a file whose bytes RdFile writes as the comma
//                               text (nothing is written when unset); "@db"
//                               writes the bytes of the database file given
//   CORVANE_TEST_TABINI_DELAY   milliseconds RdFile waits before it reads
//   CORVANE_TEST_TABINI_RESULT  what RdFile answers (0 when unset)
//   CORVANE_TEST_TABINI_LOG     a file to which RdFile appends its two
//                               arguments and the bytes of the database file
//                               it was given, one "name=value" line each
//
// Built twice: as Tabini.so with RdFile, and (TABINI_WITHOUT_RDFILE) as a
// Tabini.so that lacks it. On Windows, Tabini.dll with RdFile.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <windef.h>

#include <corvane/dllexport.h>

namespace {

std::string ReadAll(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

#ifndef TABINI_WITHOUT_RDFILE
// Called as the export library declares it: WINAPI (__stdcall on 32-bit Windows).
extern "C" CORVANE_DLLEXPORT int WINAPI RdFile(const char* lpszDbFile, const char* lpszTxtFile) {
    if (const char* log = std::getenv("CORVANE_TEST_TABINI_LOG")) {
        std::ofstream(log, std::ios::binary | std::ios::app)
            << "db=" << lpszDbFile << "\ntxt=" << lpszTxtFile << "\ncopy=" << ReadAll(lpszDbFile) << "\n";
    }
    if (const char* delay = std::getenv("CORVANE_TEST_TABINI_DELAY")) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(delay)));
    }
    if (const char* text = std::getenv("CORVANE_TEST_TABINI_TEXT")) {
        std::ofstream(lpszTxtFile, std::ios::binary)
            << ReadAll(std::string(text) == "@db" ? lpszDbFile : text);
    }
    const char* result = std::getenv("CORVANE_TEST_TABINI_RESULT");
    return result != nullptr ? std::atoi(result) : 0;
}
#else
// A library of that name whose reader goes by another name.
extern "C" CORVANE_DLLEXPORT int WINAPI RdFileEx(const char* lpszDbFile, const char*) {
    return ReadAll(lpszDbFile).empty() ? 1 : 0;
}
#endif
