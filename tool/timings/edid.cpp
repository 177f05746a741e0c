#include "tool/timings/edid.h"

#include "tool/timings/video_formats.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string_view>

#include "tool/text/text_form.h"

namespace {

constexpr unsigned char kHeader[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
constexpr std::size_t kDescriptorSize = 18;
constexpr std::size_t kFirstDescriptor = 54;
constexpr std::size_t kDescriptorCount = 4;
constexpr std::size_t kEstablishedAt = 35;
constexpr std::size_t kStandardAt = 38;
constexpr std::size_t kStandardCount = 8;
constexpr std::size_t kExtensionCountAt = 126;
constexpr unsigned char kCtaExtension = 0x02;
constexpr unsigned char kNameDescriptor = 0xFC;
constexpr unsigned char kRangeDescriptor = 0xFD;
constexpr unsigned char kEstablished3Descriptor = 0xF7;
constexpr unsigned char kStandardDescriptor = 0xFA;
constexpr unsigned char kVideoDataBlock = 2;
constexpr unsigned kTenKhz = 10;
// The refresh rates a detailed timing may have to be one: what the record's refresh takes.
constexpr double kLowestEdidRate = 1;
constexpr double kHighestEdidRate = 500;

// A timing that Established Timings I and II name and DMT lacks.
struct NamedTiming {
  const char* origin;
  std::uint16_t width, height;
  std::uint32_t clockKhz;
  std::uint16_t hFront, hSync, hBack, vFront, vSync, vBack;
  bool hPositive, vPositive;
};
constexpr NamedTiming kIbm720x400x70{"IBM", 720, 400, 28320, 18, 108, 54, 12, 2, 35, false, true};
constexpr NamedTiming kIbm720x400x88{"IBM", 720, 400, 35500, 18, 108, 54, 12, 2, 35, false, true};
constexpr NamedTiming kApple640x480x67{"Apple", 640, 480, 30240, 64, 64, 96, 3, 3, 39, false, false};
constexpr NamedTiming kApple832x624x75{"Apple", 832, 624, 57284, 32, 64, 224, 1, 3, 39, false, false};
constexpr NamedTiming kApple1152x870x75{"Apple", 1152, 870, 100000, 32, 128, 144, 3, 3, 39, false, false};

// Established Timings I and II, bytes 35 to 37, bit 7 first: a DMT ID, or a named timing.
struct EstablishedBit {
  unsigned dmtId;  // 0: the named timing
  const NamedTiming* named;
};
constexpr EstablishedBit kEstablished[] = {
    {0, &kIbm720x400x70},   {0, &kIbm720x400x88},   {0x04, nullptr}, {0, &kApple640x480x67}, {0x05, nullptr},
    {0x06, nullptr},        {0x08, nullptr},        {0x09, nullptr}, {0x0A, nullptr},        {0x0B, nullptr},
    {0, &kApple832x624x75}, {0x0F, nullptr},        {0x10, nullptr}, {0x11, nullptr},        {0x12, nullptr},
    {0x24, nullptr},        {0, &kApple1152x870x75}};

// Established Timings III (descriptor 0xF7, bytes 6 to 11, bit 7 first), as DMT IDs.
constexpr unsigned char kEstablished3[] = {0x01, 0x02, 0x03, 0x07, 0x0E, 0x0C, 0x13, 0x15, 0x16, 0x17, 0x18,
                                           0x19, 0x20, 0x21, 0x23, 0x25, 0x27, 0x2E, 0x2F, 0x30, 0x31, 0x29,
                                           0x2A, 0x2B, 0x2C, 0x39, 0x3A, 0x3B, 0x3C, 0x33, 0x34, 0x35, 0x36,
                                           0x37, 0x3E, 0x3F, 0x41, 0x42, 0x44, 0x45, 0x46, 0x47, 0x49, 0x4A};


unsigned Byte(const std::string& b, std::size_t at) { return static_cast<unsigned char>(b[at]); }

bool ChecksumHolds(const std::string& bytes, std::size_t block) {
  unsigned sum = 0;
  for (std::size_t i = 0; i < kEdidBlockSize; ++i) sum += Byte(bytes, block * kEdidBlockSize + i);
  return (sum & 0xFF) == 0;
}

StandardTiming Named(const NamedTiming& n) {
  return StandardTiming{TimingMethod::kDmt, 0,       n.width, n.hFront,   n.hSync,     n.hBack,    n.height,
                        n.vFront,           n.vSync, n.vBack, n.clockKhz, n.hPositive, n.vPositive};
}

EdidMode DmtMode(EdidModeKind kind, const DmtEntry& e) {
  return EdidMode{kind, DmtTiming(e), e.interlaced, Printf("DMT 0x%02X", static_cast<unsigned>(e.id)), ""};
}

// A detailed timing descriptor at `at`; false when it is a display descriptor.
bool ReadDetailed(const std::string& b, std::size_t at, EdidModeKind kind, const std::string& origin, EdidMode* mode,
                  std::string* noTiming) {
  const unsigned clock = Byte(b, at) | Byte(b, at + 1) << 8;
  if (clock == 0) return false;
  const unsigned hActive = Byte(b, at + 2) | (Byte(b, at + 4) & 0xF0) << 4;
  const unsigned hBlank = Byte(b, at + 3) | (Byte(b, at + 4) & 0x0F) << 8;
  const unsigned vActive = Byte(b, at + 5) | (Byte(b, at + 7) & 0xF0) << 4;
  const unsigned vBlank = Byte(b, at + 6) | (Byte(b, at + 7) & 0x0F) << 8;
  const unsigned hFront = Byte(b, at + 8) | (Byte(b, at + 11) & 0xC0) << 2;
  const unsigned hSync = Byte(b, at + 9) | (Byte(b, at + 11) & 0x30) << 4;
  const unsigned vFront = Byte(b, at + 10) >> 4 | (Byte(b, at + 11) & 0x0C) << 2;
  const unsigned vSync = (Byte(b, at + 10) & 0x0F) | (Byte(b, at + 11) & 0x03) << 4;
  const unsigned flags = Byte(b, at + 17);
  const unsigned syncType = flags >> 3 & 3;
  // Separate digital sync gives both polarities; composite digital the horizontal one.
  const bool hPositive = syncType >= 2 && (flags & 0x02) != 0;
  const bool vPositive = syncType == 3 ? (flags & 0x04) != 0 : hPositive;
  // Filler (every byte alike, such as 01 01 ...) and values that make no
  // timing are no timing: named, never a section.
  bool filler = true;
  for (std::size_t i = at + 1; i < at + kDescriptorSize; ++i) filler = filler && Byte(b, i) == Byte(b, at);
  const long hBack = static_cast<long>(hBlank) - hFront - hSync;
  const long vBack = static_cast<long>(vBlank) - vFront - vSync;
  const char* why = filler                         ? "its bytes are filler"
                    : hActive == 0 || vActive == 0 ? "a size of 0"
                    : hBlank == 0 || vBlank == 0   ? "totals not above the actives"
                    : hBack < 0 || vBack < 0       ? "porches and sync wider than the blanking"
                                                   : nullptr;
  // Borders (bytes 15 and 16) lie inside the blanking: the totals are the
  // actives plus the blanking, and the back porches what remains of it.
  StandardTiming t{TimingMethod::kDmt,
                   0,
                   hActive,
                   hFront,
                   hSync,
                   static_cast<std::uint32_t>(hBack < 0 ? 0 : hBack),
                   vActive,
                   vFront,
                   vSync,
                   static_cast<std::uint32_t>(vBack < 0 ? 0 : vBack),
                   clock * kTenKhz,
                   hPositive,
                   vPositive};
  if (!why) {
    const double rate = t.Rate();
    if (!(rate >= kLowestEdidRate && rate <= kHighestEdidRate)) why = "a refresh outside 1 to 500 Hz";
  }
  if (why) {
    *noTiming = origin + ": no timing (" + why + ")";
    return true;
  }
  noTiming->clear();
  *mode = EdidMode{kind, t, (flags & 0x80) != 0, origin, ""};
  if (syncType < 2) mode->note = "analog composite sync";
  if (syncType == 2) mode->note = "digital composite sync";
  if ((syncType == 0 || syncType == 1) && (flags & 0x04) != 0) mode->note += ", with serrations";
  return true;
}

// A standard timing's two bytes; false for an unused one.
bool ReadStandard(unsigned first, unsigned second, unsigned version, unsigned revision, bool cvt, EdidMode* mode,
                  std::string* note) {
  if ((first == 0x01 && second == 0x01) || first == 0x00) return false;
  const std::uint32_t width = (first + 31) * 8;
  const unsigned aspect = second >> 6;
  const bool old = version == 1 && revision < 3;
  const std::uint32_t height = aspect == 0   ? (old ? width : width * 10 / 16)
                               : aspect == 1 ? width * 3 / 4
                               : aspect == 2 ? width * 4 / 5
                                             : width * 9 / 16;
  const std::uint32_t rate = (second & 0x3F) + 60;
  // A code the DMT list gives an entry is that entry, whatever the formula
  // would make of it (61 4C is 1024x768 at 70 Hz). The list's codes read
  // aspect 0 as 16:10, which EDIDs before 1.3 take for 1:1.
  if (!old || aspect != 0) {
    if (const DmtEntry* e =
            FindDmtEntryByStdCode(static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(second))) {
      *mode = DmtMode(EdidModeKind::kStandard, *e);
      return true;
    }
  }
  StandardTiming t{};
  const bool made = cvt ? CvtTiming(width, height, rate, TimingMethod::kCvt, &t) : GtfTiming(width, height, rate, &t);
  if (!made) {
    *note = Printf("standard timing %ux%u at %u Hz: no formula gives it", static_cast<unsigned>(width),
                   static_cast<unsigned>(height), static_cast<unsigned>(rate));
    return false;
  }
  *mode = EdidMode{EdidModeKind::kStandard, t, false, cvt ? "CVT" : "GTF", ""};
  return true;
}

// A descriptor's text as monitors write it: up to the first LF, NUL or
// 0xFF (the padding some use), blanks at its end dropped.
std::string DescriptorText(const std::string& b, std::size_t at) {
  std::string text;
  for (std::size_t i = at + 5; i < at + kDescriptorSize; ++i) {
    const char c = b[i];
    if (c == '\n' || c == '\0' || c == '\xFF') break;
    text += c;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void ReadCta(const std::string& b, std::size_t block, Edid* edid) {
  const std::size_t base = block * kEdidBlockSize;
  const std::size_t dtdAt = Byte(b, base + 2);
  if (dtdAt >= 4 && dtdAt < kEdidBlockSize) {
    for (std::size_t at = base + 4; at < base + dtdAt;) {
      const unsigned header = Byte(b, at);
      const unsigned tag = header >> 5;
      const std::size_t length = header & 0x1F;
      if (at + 1 + length > base + dtdAt) break;
      if (tag == kVideoDataBlock) {
        for (std::size_t i = 1; i <= length; ++i) {
          const unsigned code = Byte(b, at + i);
          // A native flag in bit 7 for the first 64 formats.
          const unsigned vic = code >= 129 && code <= 192 ? code & 0x7F : code;
          StandardTiming format{};
          bool interlaced = false;
          if (!VideoFormatTiming(vic, &format, &interlaced)) {
            edid->notes.push_back(Printf("VIC %u: a video format this table does not hold", vic));
            continue;
          }
          format.method = TimingMethod::kDmt;  // as the monitor section names its modes' standards
          format.dmtId = 0;
          edid->modes.push_back(EdidMode{EdidModeKind::kCtaVideo, format, interlaced, Printf("VIC %u", vic), ""});
        }
      }
      at += 1 + length;
    }
  }
  std::size_t index = 1;
  for (std::size_t at = base + (dtdAt >= 4 ? dtdAt : kEdidBlockSize); at + kDescriptorSize < base + kEdidBlockSize;
       at += kDescriptorSize) {
    EdidMode mode;
    std::string noTiming;
    if (!ReadDetailed(b, at, EdidModeKind::kCtaDetailed, Printf("CTA DTD %u", static_cast<unsigned>(index)), &mode,
                      &noTiming)) {
      break;
    }
    if (noTiming.empty()) {
      edid->modes.push_back(mode);
    } else {
      edid->notes.push_back(noTiming);
    }
    ++index;
  }
}

}  // namespace

bool DecodeEdid(const std::string& bytes, bool force, Edid* edid, std::string* why) {
  *edid = Edid{};
  if (bytes.size() < kEdidBlockSize) {
    *why = Printf("%lu bytes: an EDID has a base block of 128", static_cast<unsigned long>(bytes.size()));
    return false;
  }
  if (std::memcmp(bytes.data(), kHeader, sizeof kHeader) != 0 && !force) {
    *why = "block 0 has no EDID header (00 FF FF FF FF FF FF 00); --force reads it anyway";
    return false;
  }
  const std::size_t declared = Byte(bytes, kExtensionCountAt);
  std::size_t blocks = 1 + declared;
  if (bytes.size() / kEdidBlockSize < blocks) {
    edid->notes.push_back(Printf("the EDID says %lu extension blocks and holds %lu: what is there is read",
                                 static_cast<unsigned long>(declared),
                                 static_cast<unsigned long>(bytes.size() / kEdidBlockSize - 1)));
    blocks = bytes.size() / kEdidBlockSize;
  }
  for (std::size_t block = 0; block < blocks; ++block) {
    if (!ChecksumHolds(bytes, block)) {
      if (!force) {
        *why = Printf("block %lu's checksum does not hold; --force reads it anyway", static_cast<unsigned long>(block));
        return false;
      }
      edid->notes.push_back(Printf("block %lu's checksum does not hold", static_cast<unsigned long>(block)));
    }
  }
  const unsigned vendor = Byte(bytes, 8) << 8 | Byte(bytes, 9);
  for (const unsigned shift : {10u, 5u, 0u}) edid->vendor += static_cast<char>('@' + (vendor >> shift & 0x1F));
  edid->product = static_cast<std::uint16_t>(Byte(bytes, 10) | Byte(bytes, 11) << 8);
  edid->version = Byte(bytes, 18);
  edid->revision = Byte(bytes, 19);

  // The descriptors first: the range limits say which formula the standard timings use.
  std::vector<EdidMode> detailed;
  std::vector<std::size_t> established3;
  std::vector<std::size_t> standardDescriptors;
  bool cvtRanges = false;
  for (std::size_t d = 0; d < kDescriptorCount; ++d) {
    const std::size_t at = kFirstDescriptor + d * kDescriptorSize;
    EdidMode mode;
    std::string noTiming;
    if (ReadDetailed(bytes, at, EdidModeKind::kDetailed,
                     Printf("DTD %lu", static_cast<unsigned long>(detailed.size() + 1)), &mode, &noTiming)) {
      if (noTiming.empty()) {
        detailed.push_back(mode);
      } else {
        edid->notes.push_back(Printf("descriptor %lu", static_cast<unsigned long>(d + 1)) +
                              noTiming.substr(noTiming.find(':')));
      }
      continue;
    }
    const unsigned tag = Byte(bytes, at + 3);
    if (tag == kNameDescriptor) {
      // The first name that holds one: some EDIDs add an empty second.
      if (edid->name.empty()) edid->name = DescriptorText(bytes, at);
    } else if (tag == kRangeDescriptor) {
      const unsigned offsets = Byte(bytes, at + 4);
      constexpr unsigned kOffset = 255;
      EdidRanges& r = edid->ranges;
      r.present = true;
      r.minVerticalHz = Byte(bytes, at + 5) + ((offsets & 0x03) == 0x03 ? kOffset : 0);
      r.maxVerticalHz = Byte(bytes, at + 6) + ((offsets & 0x02) != 0 ? kOffset : 0);
      r.minHorizontalKhz = Byte(bytes, at + 7) + ((offsets & 0x0C) == 0x0C ? kOffset : 0);
      r.maxHorizontalKhz = Byte(bytes, at + 8) + ((offsets & 0x08) != 0 ? kOffset : 0);
      r.maxClockMhz = Byte(bytes, at + 9) * kTenKhz;
      cvtRanges = Byte(bytes, at + 10) == 0x04;
    } else if (tag == kEstablished3Descriptor) {
      established3.push_back(at);
    } else if (tag == kStandardDescriptor) {
      standardDescriptors.push_back(at);
    }
  }
  const bool cvt = edid->version == 1 && edid->revision >= 4 && cvtRanges;
  for (const EdidMode& m : detailed) edid->modes.push_back(m);
  for (std::size_t bit = 0; bit < sizeof kEstablished / sizeof *kEstablished; ++bit) {
    if ((Byte(bytes, kEstablishedAt + bit / 8) & (0x80 >> (bit % 8))) == 0) continue;
    const EstablishedBit& e = kEstablished[bit];
    if (e.named) {
      edid->modes.push_back(EdidMode{EdidModeKind::kEstablished, Named(*e.named), false, e.named->origin, ""});
    } else if (const DmtEntry* entry = FindDmtEntryById(e.dmtId)) {
      edid->modes.push_back(DmtMode(EdidModeKind::kEstablished, *entry));
    }
  }
  for (const std::size_t at : established3) {
    for (std::size_t bit = 0; bit < sizeof kEstablished3; ++bit) {
      if ((Byte(bytes, at + 6 + bit / 8) & (0x80 >> (bit % 8))) == 0) continue;
      if (const DmtEntry* entry = FindDmtEntryById(kEstablished3[bit])) {
        edid->modes.push_back(DmtMode(EdidModeKind::kEstablished, *entry));
      }
    }
  }
  const auto standard = [&](unsigned first, unsigned second) {
    EdidMode mode;
    std::string note;
    if (ReadStandard(first, second, edid->version, edid->revision, cvt, &mode, &note)) {
      edid->modes.push_back(mode);
    } else if (!note.empty()) {
      edid->notes.push_back(note);
    }
  };
  for (std::size_t i = 0; i < kStandardCount; ++i) {
    standard(Byte(bytes, kStandardAt + 2 * i), Byte(bytes, kStandardAt + 2 * i + 1));
  }
  for (const std::size_t at : standardDescriptors) {
    for (std::size_t i = 0; i < 6; ++i) standard(Byte(bytes, at + 5 + 2 * i), Byte(bytes, at + 6 + 2 * i));
  }
  for (std::size_t block = 1; block < blocks; ++block) {
    const unsigned tag = Byte(bytes, block * kEdidBlockSize);
    if (tag == kCtaExtension) {
      ReadCta(bytes, block, edid);
    } else {
      edid->notes.push_back(
          Printf("block %lu: an extension of tag 0x%02X, which is not read", static_cast<unsigned long>(block), tag));
    }
  }
  return true;
}

std::string EdidMonitorName(const Edid& edid, std::string* why) {
  why->clear();
  bool carried = !edid.name.empty();
  // A control character would end or split the name line, and the dialog shows none.
  for (const char c : edid.name) carried = carried && static_cast<unsigned char>(c) >= 0x20 && c != '\x7F';
  if (carried) return edid.name;
  if (!edid.name.empty()) *why = "its name descriptor holds a control character";
  return edid.vendor + Printf(" %04X", static_cast<unsigned>(edid.product));
}

std::vector<EdidMode> EdidSectionModes(const Edid& edid, std::vector<std::string>* leftOut) {
  std::vector<EdidMode> kept;
  const auto sameMode = [](const EdidMode& a, const EdidMode& b) {
    return a.timing.width == b.timing.width && a.timing.height == b.timing.height &&
           std::lround(a.timing.Rate()) == std::lround(b.timing.Rate());
  };
  const auto isDetailed = [](const EdidMode& m) {
    return m.kind == EdidModeKind::kDetailed || m.kind == EdidModeKind::kCtaDetailed;
  };
  for (const EdidMode& mode : edid.modes) {
    const std::string what =
        Printf("%ux%u%s (%s)", static_cast<unsigned>(mode.timing.width), static_cast<unsigned>(mode.timing.height),
               mode.interlaced ? "i" : "", mode.origin.c_str());
    if (mode.interlaced) {
      leftOut->push_back(what + ": interlaced, which the record cannot hold");
      continue;
    }
    bool duplicate = false;
    for (EdidMode& k : kept) {
      if (!sameMode(k, mode)) continue;
      duplicate = true;
      // A detailed timing is the monitor's own: it wins over a standard or CTA mode.
      if (isDetailed(mode) && !isDetailed(k)) k = mode;
    }
    if (!duplicate) kept.push_back(mode);
  }
  return kept;
}

bool ReadEdidBytes(const std::string& input, std::string* bytes, std::string* why) {
  if (input.size() >= sizeof kHeader && std::memcmp(input.data(), kHeader, sizeof kHeader) == 0) {
    *bytes = input;
    return true;
  }
  // A hex dump: the hex digits of every line that holds nothing else, from the header on.
  std::string digits;
  std::size_t at = 0;
  while (at < input.size()) {
    std::size_t end = input.find('\n', at);
    if (end == std::string::npos) end = input.size();
    std::string_view line(input.data() + at, end - at);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    bool hex = !line.empty();
    std::string lineDigits;
    for (char c : line) {
      if (std::isxdigit(static_cast<unsigned char>(c))) {
        lineDigits += c;
      } else if (c != ' ') {
        hex = false;
        break;
      }
    }
    if (hex && lineDigits.size() % 2 == 0) digits += lineDigits;
    at = end + 1;
  }
  std::string decoded;
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
    decoded += static_cast<char>(HexDigitValue(digits[i]) << 4 | HexDigitValue(digits[i + 1]));
  }
  const std::size_t header = decoded.find(std::string(reinterpret_cast<const char*>(kHeader), sizeof kHeader));
  if (header == std::string::npos) {
    *why = "neither EDID bytes nor a hex dump of them: no EDID header (00 FF FF FF FF FF FF 00) in it";
    return false;
  }
  *bytes = decoded.substr(header);
  return true;
}
