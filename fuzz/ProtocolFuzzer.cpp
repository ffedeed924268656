// libFuzzer target for the automation protocol: the input is what a driver
// writes to the game's standard input, one request per line. A fresh headless
// game on a memory store (the app's fixture assets, a fixed seed and a
// standing wall clock) reads it to the end, exactly as `citybus --headless
// --automation` does. Every input must be answered, never crash, leak or trip
// a sanitizer; every answer must be one line holding a JSON object whose first
// member is "ok", with a one-sentence "error" when "ok" is false; and no more
// answers may come than lines were sent.
//
// Requests that ask for many frames are skipped: they are slow, not wrong.
#include "app/App.h"
#include "app/CommandLine.h"
#include "engine/core/Log.h"
#include "engine/data/WallClock.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void Broken(const char* what, const std::string& detail) {
    std::fprintf(stderr, "protocol fuzzer: %s\n%s\n", what, detail.c_str());
    std::abort();
}

// True when a "frames" or "seconds" member asks for more than a few hundred frames.
bool AsksForManyFrames(std::string_view input) {
    for (std::string_view key : {"frames\"", "seconds\""}) {
        for (size_t at = input.find(key); at != std::string_view::npos; at = input.find(key, at + 1)) {
            size_t i = at + key.size();
            while (i < input.size() && (input[i] == ' ' || input[i] == ':' || input[i] == '\t')) ++i;
            size_t digits = 0;
            for (; i < input.size(); ++i) {
                const char c = input[i];
                if (c == 'e' || c == 'E') return true;
                if (c >= '0' && c <= '9')
                    ++digits;
                else if (c != '.' && c != '-' && c != '+')
                    break;
            }
            if (digits > 3) return true;
        }
    }
    return false;
}

size_t Lines(std::string_view input) {
    size_t lines = 0;
    for (char c : input) lines += c == '\n';
    if (!input.empty() && input.back() != '\n') ++lines;
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::ToNowhere();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    if (AsksForManyFrames(input)) return 0;

    AppOptions options;
    const CommandLineResult parsed = CommandLine::Parse(
        {"--headless", "--automation", "--memory-store", "--seed", "1", "--assets", CITYBUS_FUZZ_ASSETS},
        options);
    if (!parsed.run) Broken("the fuzzer's command line does not parse", parsed.err);
    WallClock::Game().Set(LocalDateTime::Make(2026, 12, 24, 10, 0, 0));

    std::istringstream in(input);
    std::ostringstream out, err;
    int status = 0;
    {
        App app(options);
        status = app.Run(in, out, err);
    }
    if (status != 0) Broken("the run did not end cleanly", err.str());

    std::istringstream answers(out.str());
    size_t count = 0;
    for (std::string line; std::getline(answers, line);) {
        ++count;
        const nlohmann::ordered_json answer = nlohmann::ordered_json::parse(line, nullptr, false);
        if (!answer.is_object() || answer.empty() || answer.begin().key() != "ok" ||
            !answer["ok"].is_boolean())
            Broken("an answer is not a JSON object that begins with \"ok\"", line);
        if (answer["ok"] == false) {
            const auto error = answer.find("error");
            if (error == answer.end() || !error->is_string() || error->get<std::string>().empty())
                Broken("an error answer says no error", line);
        }
    }
    if (count > Lines(input)) Broken("more answers than lines", out.str());
    return 0;
}
