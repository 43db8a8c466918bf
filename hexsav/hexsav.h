#pragma once

#include "platform/profile.h"

#include <cstdint>
#include <string>
#include <vector>

// The host's switch test: one leading '-' or '/' is skipped and only the next character
// counts, without case ("/screen" matches "s").
bool MatchOption(const std::string& arg, const std::string& option);

// What the command line asks for, after the host switches (--root, --window-id,
// --window) are taken out. The settings options may stand anywhere; with --render,
// "--size WxH" is the picture's size and "--size N" the model's.
struct Launch {
    enum class Mode { Config, Preview, Saver, Render, Help, Version, Exit };
    Mode mode = Mode::Exit;
    bool configFromHost = false;   // "c": parent to the display settings when in front
    uintptr_t configOwner = 0;     // "/c:ID", "/c ID": the host's window that owns the dialog
    uintptr_t previewWindow = 0;
    bool singleInstance = false;   // any first argument but "c" tests for a running saver
    // --render
    std::string renderPath;
    int renderWidth = 640, renderHeight = 480;
    int renderFrames = 1;          // timer ticks; the last one's frame is written
    std::string error;             // why Exit, for the one line on stderr; empty for none
    bool usage = false;            // Exit for a refused option: the usage follows, exit code 2
    // the settings options (--model star, ...): over the stored values for this run only
    std::vector<platform::SettingValue> settings;
};

// `hosted`: a host switch was given, so only the settings options may remain.
Launch ParseLaunch(const std::vector<std::string>& args, bool hosted = false);

extern const std::string kUsage;
