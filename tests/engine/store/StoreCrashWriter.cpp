// Helper of the crash test: writes progress as fast as it can and reports
// each write on standard output after the setter has returned, until the
// test kills it.
//
//   store_crash_writer <store file> <run number>
//
// Run r makes write number i = 0, 1, 2, ... by i % 4: key "r<r>.<i>" holding
// the integer i, the float i + 0.5 or the string "value <i>", or the shared key
// "Counter" = r * 1000000 + i. Each write is reported as the line "<i>".
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"

namespace {

void Report(long i) {
    char line[32];
    int n = std::snprintf(line, sizeof line, "%ld\n", i);
    const char* p = line;
    while (n > 0) {
        ssize_t written = ::write(STDOUT_FILENO, p, static_cast<size_t>(n));
        if (written <= 0) std::_Exit(3);
        p += written;
        n -= static_cast<int>(written);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: store_crash_writer <store file> <run number>\n");
        return 1;
    }
    Log::ToNowhere();
    LogCapture log;
    const long run = std::atol(argv[2]);
    std::string error;
    auto store = SettingsStore::OpenFile(argv[1], &error);
    if (!store) {
        std::fprintf(stderr, "store_crash_writer: %s\n", error.c_str());
        return 2;
    }
    const std::string prefix = "r" + std::to_string(run) + ".";
    for (long i = 0; i < 10000000; ++i) {
        const std::string key = prefix + std::to_string(i);
        switch (i % 4) {
            case 0:
                store->SetInt(key, static_cast<int32_t>(i));
                break;
            case 1:
                store->SetFloat(key, static_cast<float>(i) + 0.5f);
                break;
            case 2:
                store->SetString(key, "value " + std::to_string(i));
                break;
            default:
                store->SetInt("Counter", static_cast<int32_t>(run * 1000000 + i));
                break;
        }
        if (store->FailedWriteCount() != 0) {
            for (const std::string& line : log.Lines())
                std::fprintf(stderr, "store_crash_writer: %s\n", line.c_str());
            return 4;
        }
        Report(i);
    }
    return 0;
}
