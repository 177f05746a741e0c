// A monitor's EDID, decoded: its name, its range limits and every mode it
// says it takes, each as the timing the data file writes. One reading of
// each structure of the base block and of the CTA-861 extension; standard
// timings through the tool's own DMT, CVT and GTF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tool/timings/standard_timing.h"

constexpr std::size_t kEdidBlockSize = 128;

enum class EdidModeKind { kDetailed, kEstablished, kStandard, kCtaDetailed, kCtaVideo };

struct EdidMode {
  EdidModeKind kind;
  StandardTiming timing;  // borders counted into the porches
  bool interlaced;        // the record has no interlace: such a mode is left out of a section
  std::string origin;     // "DTD 1", "DMT 0x04", "IBM", "Apple", "GTF", "CVT", "VIC 16"
  std::string note;       // what the record does not keep of it ("analog composite sync"), or empty
};

// The range-limits descriptor (0xFD), when there is one.
struct EdidRanges {
  bool present;
  std::uint32_t minVerticalHz, maxVerticalHz;
  std::uint32_t minHorizontalKhz, maxHorizontalKhz;
  std::uint32_t maxClockMhz;  // 0: none given
};

struct Edid {
  std::string vendor;  // three letters
  std::uint16_t product;
  std::string name;  // the name descriptor's (0xFC), empty when none
  unsigned version, revision;
  EdidRanges ranges;
  std::vector<EdidMode> modes;     // in the EDID's order, the preferred timing first
  std::vector<std::string> notes;  // what was left out or not read, and why
};

// Decodes the bytes (a base block and its extensions). False, with the
// reason, for a bad header or checksum (unless force), or fewer than 128
// bytes; a file shorter than its extension count says is read as far as it
// goes, with a note.
bool DecodeEdid(const std::string& bytes, bool force, Edid* edid, std::string* why);

// The EDID's bytes from what a user has of it: raw bytes, a hex dump (as
// edid-decode and xrandr --verbose print it), or a registry export of the
// EDID value ("EDID"=hex:...). False, with the reason, when none reads.
bool ReadEdidBytes(const std::string& input, std::string* bytes, std::string* why);

// The monitor's name for its section: the name descriptor's, else its
// vendor's letters and product code ("DEL 4190"), with *why when there was
// a name the data file cannot carry (empty otherwise).
std::string EdidMonitorName(const Edid& edid, std::string* why);

// The modes a section can hold: progressive ones, each size and whole rate
// once, a detailed timing winning over another of the same size and rate.
std::vector<EdidMode> EdidSectionModes(const Edid& edid, std::vector<std::string>* leftOut);
