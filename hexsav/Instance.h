#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Whether a full-screen saver holds the display: it owns the instance selection that
// platform::Display::claim_instance(name) takes. A preview only looks.
bool SaverInstanceRunning(const std::string& name);

// The host's display settings dialog ("Display Properties") when it has the focus, else 0:
// the options dialog then stays above it.
unsigned long DisplayPropertiesParent();

// The desktop as XScreenSaver saw it before it blanked the screen: the top-left
// size x size of the screenshot it keeps on the window it gives its hack, 0x00RRGGBB,
// top row first, black where the screenshot is smaller. Empty when there is none.
std::vector<uint32_t> HostScreenshot(unsigned long window, int size);
