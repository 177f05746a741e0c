// Where a monitor's EDID comes from: a file of its bytes, a hex dump, a
// registry export of its EDID value, or (Windows) the monitors the system
// knows, under Enum\DISPLAY.
#pragma once

#include <string>
#include <vector>

// The EDID's bytes from what a user has of it. False, with the reason.
bool ReadMonitorEdid(const std::string& input, std::string* bytes, std::string* why);

struct SystemEdid {
  std::string key;    // the monitor's key under Enum\DISPLAY, "ACR0518\5&2a3b..."
  std::string bytes;  // its Device Parameters\EDID
};

// Every EDID the system keeps (Windows). False, with the reason, where there is no such registry.
bool ListSystemEdids(std::vector<SystemEdid>* edids, std::string* why);
