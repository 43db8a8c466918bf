#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The host's switch test: one leading '-' or '/' is skipped and only the next character
// counts, without case ("/screen" matches "s").
bool MatchOption(const std::string& arg, const std::string& option);

// What the command line asks for, after the host switches (--root, --window-id,
// --window) are taken out.
struct Launch {
    enum class Mode { Config, Preview, Saver, Render, Help, Exit };
    Mode mode = Mode::Exit;
    bool configFromHost = false;   // "c": parent to the display settings when in front
    uintptr_t previewWindow = 0;
    bool singleInstance = false;   // any first argument but "c" tests for a running saver
    // --render
    std::string renderPath;
    int renderWidth = 640, renderHeight = 480;
    int renderFrames = 1;          // timer ticks; the last one's frame is written
    std::string error;             // why Exit, for the one line on stderr; empty for none
};

Launch ParseLaunch(const std::vector<std::string>& args);

extern const char* const kUsage;
