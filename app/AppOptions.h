// AppOptions: what the citybus command line asks for, after parsing.
//
// CommandLine fills it; App runs it. Every field has the game's default, so a
// default-made AppOptions is a plain start of the game.
#pragma once

#include "engine/core/Log.h"

#include <cstdint>
#include <optional>
#include <string>

struct AppOptions {
    // Modes.
    bool headless = false;        // never open a window
    bool automation = false;      // drive the game by JSON lines on standard input
    std::optional<int> autoplay;  // the bot: play this many levels
    bool touch = false;           // the bot drives with the on-screen controls alone

    // The run.
    std::string scene;      // the scene to load first; empty: the game's first scene
    std::string storeFile;  // --store; empty: CITYBUS_STORE or the player's default file
    bool memoryStore = false;
    std::optional<uint64_t> seed;    // empty: a fresh seed from the system
    float frameTime = 1.0f / 60.0f;  // seconds of every stepped frame (headless)
    int screenWidth = 1280;
    int screenHeight = 720;
    std::string logFile;                 // empty: the engine log goes to standard error
    LogLevel logLevel = LogLevel::Info;  // the lowest level written out (every line stays readable by `log`)
    std::string assetsDir;               // empty: the source tree's assets/ folder
    std::optional<int> city;             // development aid: "CurrentLevel" before the first scene loads

    // The window: write a picture after this many seconds of game time, then quit (tests).
    std::optional<double> screenshotAt;
    std::string screenshotFile;

    // Replays.
    std::string recordFile;
    std::string replayFile;
};
