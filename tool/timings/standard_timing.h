// Display timings by the VESA standards: the DMT list, CVT (normal and
// reduced blanking, versions 1 and 2) and GTF with its default parameters.
// Pure arithmetic, the same on every build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "settings/timing_record.h"

struct DmtEntry {
  std::uint8_t id;
  std::uint16_t width;
  std::uint16_t height;
  std::uint32_t clockKhz;
  std::uint16_t hFront, hSync, hBack;  // borders counted into the porches
  std::uint16_t vFront, vSync, vBack;
  bool hPositive;
  bool vPositive;
  bool interlaced;
  bool reducedBlanking;
  // How an EDID names the entry, as the list gives it (0: it gives none): a
  // standard timing's two bytes, first byte high, whatever the formula would
  // make of them; a CVT three-byte code, first byte high.
  std::uint16_t stdCode;
  std::uint32_t cvtCode;
};

extern const DmtEntry kDmtEntries[];
extern const std::size_t kDmtEntryCount;

enum class TimingMethod { kDmt, kCvt, kCvtRb, kCvtRb2, kCvtRb3, kGtf, kCta };

// One mode's timing as the data file's fourteen values hold it.
struct StandardTiming {
  TimingMethod method;
  std::uint8_t dmtId;  // for kDmt; for kCta, the CTA-861 video format's VIC
  std::uint32_t width, hFront, hSync, hBack;
  std::uint32_t height, vFront, vSync, vBack;
  std::uint32_t clockKhz;  // exact, for its rate
  bool hPositive;
  bool vPositive;
  std::uint32_t HTotal() const { return width + hFront + hSync + hBack; }
  std::uint32_t VTotal() const { return height + vFront + vSync + vBack; }
  double Rate() const { return clockKhz * 1000.0 / (static_cast<double>(HTotal()) * VTotal()); }
};

// The data file's names of the fourteen values, in their order.
constexpr const char* kTimingValueNames[kCrtTimingWordCount] = {
    "PixelClock", "HActive", "HFrontPorch", "HSync", "HBackPorch", "HTotal", "HPolarity",
    "Refresh",    "VActive", "VFrontPorch", "VSync", "VBackPorch", "VTotal", "VPolarity"};

// The clock as the data file writes it: MHz to the kHz, so that the record
// keeps its 10 kHz. Where the commit's decimal reading would come out one
// below (556.18 reads as 556.17999...), half a kHz more makes it exact.
std::string ClockText(std::uint32_t clockKhz);

// The fourteen values as the data file writes them, with their keys.
struct TimingValueText {
  const char* key;
  std::string text;
};
std::vector<TimingValueText> TimingValueTexts(const StandardTiming& t, std::uint32_t rate);
// A whole timing section: "[name] ; comment", the fourteen values, an empty line.
std::string TimingSectionText(const std::string& name, const std::string& comment, const StandardTiming& t,
                              std::uint32_t rate);

// The record's fourteen words for the timing at a whole rate.
void StandardWords(const StandardTiming& timing, std::uint32_t rate, std::uint32_t (&words)[kCrtTimingWordCount]);

// The method's name as the section's comment gives it: "DMT", "CVT", "CVT-RB", "CVT-RB2", "GTF".
const char* TimingMethodName(TimingMethod method);

// The rate a monitor sees of a DMT entry: its frame rate, or for an
// interlaced entry its field rate, at half the frame's lines each.
double DmtRate(const DmtEntry& entry);
// An interlaced entry's frame rate, which is half its field rate.
double DmtFrameRate(const DmtEntry& entry);

// The DMT entry of that size whose rate rounds nearest to rate (within 1
// Hz), or nullptr; interlaced entries included, by their field rate. Of a
// normal and a reduced-blanking entry both within 1 Hz, the normal one.
const DmtEntry* FindDmtEntry(std::uint32_t width, std::uint32_t height, std::uint32_t rate);

// The DMT entry of that ID, or nullptr.
const DmtEntry* FindDmtEntryById(unsigned id);
// The DMT entry the list gives that standard timing code, or CVT code; nullptr when none.
const DmtEntry* FindDmtEntryByStdCode(std::uint8_t first, std::uint8_t second);
const DmtEntry* FindDmtEntryByCvtCode(std::uint8_t first, std::uint8_t second, std::uint8_t third);

// A DMT entry's ID as the list and a section's comment write it: "0x55".
constexpr const char* kDmtIdFormat = "0x%02X";
// True when text is a DMT ID as written ("0x", either case, and hex
// digits), with its value in *id.
bool ReadDmtId(std::string_view text, unsigned* id);

StandardTiming DmtTiming(const DmtEntry& entry);

// The standard a section is held against: the one its header comment
// names ("DMT 0x55", "CVT-RB", "GTF", ...), else the DMT entry of its size
// and rate; false when there is none, or only an interlaced one.
bool StandardTimingFor(std::uint32_t width, std::uint32_t height, std::uint32_t rate, std::string_view comment,
                       StandardTiming* standard);

// The method taken when none is asked for: the DMT entry of normal
// blanking, else CVT; reduced blanking is the author's choice.
TimingMethod UnaskedMethod(const DmtEntry* entry);
bool UnaskedStandardTiming(std::uint32_t width, std::uint32_t height, std::uint32_t rate, StandardTiming* timing);

// A section's comment for the timing: "DMT 0x04, 59.94 Hz", "CVT, reduced blanking, 59.95 Hz".
std::string StandardTimingComment(const StandardTiming& t);
// False when the mode is too small or the rate too low for the formula. The
// rate may have a fraction (59.94): the formulas take any.
bool CvtTiming(std::uint32_t width, std::uint32_t height, double rate, TimingMethod method,
               StandardTiming* timing);
bool GtfTiming(std::uint32_t width, std::uint32_t height, double rate, StandardTiming* timing);
