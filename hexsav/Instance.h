#pragma once

#include <string>

// Whether a full-screen saver holds the display: it owns the instance selection that
// platform::Display::claim_instance(name) takes. A preview only looks.
bool SaverInstanceRunning(const std::string& name);

// The host's display settings dialog ("Display Properties") when it has the focus, else 0:
// the options dialog then stays above it.
unsigned long DisplayPropertiesParent();
