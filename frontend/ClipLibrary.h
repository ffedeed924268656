// ClipLibrary: gives the game's audio clips their sound before the first one
// plays in the window.
//
// For every AudioClip asset without samples: a clip with a file gets the
// file's samples (WAV); a clip named after one of ClipSynth's recipes gets
// the synthesised sound, made for the length the manifest gives it. The
// clip keeps the length it was declared with, so that sequences that wait
// for a clip's length run the same with and without a window. Recipes that
// no asset uses yet are added by name, so that scenes loaded later find
// them too. Call it before a sound device is installed: the mixer reads the
// samples on its own thread.
#pragma once

#include <string>

class AssetDatabase;

struct ClipLibraryReport {
    int fromFiles = 0;
    int synthesised = 0;
    int added = 0;
    int silent = 0;  // clips left without sound (unknown names, unreadable files)
};

class ClipLibrary {
  public:
    static ClipLibraryReport Install(AssetDatabase& assets);
    // Reads a WAV file into the clip's samples (floats, 1 or 2 channels at
    // the file's rate). False and a message when it cannot.
    static bool LoadWav(const std::string& file, struct AudioClip& clip, std::string& error);
};
