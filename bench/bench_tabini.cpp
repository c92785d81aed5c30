// A Tabini for the benchmark of ChangXiaoTaxDb: its RdFile does not read the
// database file at all but copies a comma text prepared beforehand, so that
// what the benchmark times after RdFile is the conversion alone.
//
//   CORVANE_BENCH_COMMA_TEXT   the prepared comma text, copied to the text
//                              file RdFile is asked to write
//   CORVANE_BENCH_RDFILE_DONE  a file that RdFile replaces with the time at
//                              which it returns: seconds since the epoch,
//                              as the shell's EPOCHREALTIME gives them
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include <windef.h>

#include <corvane/dllexport.h>

extern "C" CORVANE_DLLEXPORT int WINAPI RdFile(const char* /*lpszDbFile*/, const char* lpszTxtFile) {
    const char* text = std::getenv("CORVANE_BENCH_COMMA_TEXT");
    if (text == nullptr) return 1;
    std::error_code error;
    std::filesystem::copy_file(text, lpszTxtFile, std::filesystem::copy_options::overwrite_existing, error);
    if (error) return 2;
    if (const char* done = std::getenv("CORVANE_BENCH_RDFILE_DONE")) {
        timespec now{};
        std::timespec_get(&now, TIME_UTC);
        if (std::FILE* out = std::fopen(done, "w")) {
            std::fprintf(out, "%lld.%06ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec / 1000);
            std::fclose(out);
        }
    }
    return 0;
}
