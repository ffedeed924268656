// FrontendOptions: how the window front end starts.
#pragma once

#include <optional>
#include <string>

struct FrontendOptions {
    std::string title = "City Bus";
    int width = 1280;  // window size in points (the drawable may have more pixels on high-DPI screens)
    int height = 720;
    bool fullscreen = false;
    bool hidden = false;  // no window on the screen (pictures for the automation, tests)
    bool highDpi = true;
    bool audio = true;
    // Stop time and sound while the window is in the background.
    bool pauseInBackground = true;
    // OpenGL ES 3.0 instead of OpenGL 3.3 core (what phones have); also CITYBUS_GLES=1.
    bool gles = false;
    bool inspectorVisible = false;
    // Frames of exactly this many seconds instead of the real time (tests, benchmarks); 0: real time.
    float fixedFrameTime = 0.0f;
    // Write a picture after this many seconds of game time, then quit (tests).
    std::optional<double> screenshotAt;
    std::string screenshotFile;
    // Where F12 writes its pictures (empty: the current folder).
    std::string screenshotFolder;
    // Wait for the GPU at the end of each frame, so that the render time holds
    // all the drawing (benchmarks).
    bool finishEachFrame = false;
    // Stop after this many frames (0: until the player quits).
    long long maxFrames = 0;
};
