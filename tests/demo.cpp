// Shows the utility on a prepared device key and prints what the key holds
// before and after, with Crttiming word by word.
//   tq571demo show          the user works the dialog; waits for it to close
//   tq571demo play SHOT     plays the typical run by itself and saves the
//                           dialog as a 24-bit BMP just before OK
// A device key without the driver's default mode is made anew with it.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/little_endian.h"
#include "settings/timing_record.h"
#include "tests/dialog_driver.h"

namespace {

std::uint32_t Little(const std::vector<unsigned char>& data, std::size_t at) { return GetLittleEndian32(&data[at]); }

void PrintKey(const char* heading) {
  std::printf("%s\n", heading);
  const Snapshot snapshot = TakeSnapshot();
  if (snapshot.values.empty()) std::printf("  (no values)\n");
  for (const auto& [name, value] : snapshot.values) {
    if (value.type == REG_DWORD && value.data.size() == 4) {
      const std::uint32_t v = Little(value.data, 0);
      std::printf("  %-28s REG_DWORD  0x%08lX (%lu)\n", name.c_str(), static_cast<unsigned long>(v),
                  static_cast<unsigned long>(v));
    } else if (value.type == REG_SZ) {
      std::printf("  %-28s REG_SZ     \"%.*s\"\n", name.c_str(),
                  static_cast<int>(std::strlen(reinterpret_cast<const char*>(value.data.data()))), value.data.data());
    } else if (value.type == REG_BINARY) {
      std::printf("  %-28s REG_BINARY %u bytes\n", name.c_str(), static_cast<unsigned>(value.data.size()));
    } else {
      std::printf("  %-28s type %lu, %u bytes\n", name.c_str(), static_cast<unsigned long>(value.type),
                  static_cast<unsigned>(value.data.size()));
    }
    if (name == kCrttimingValue && value.data.size() == 56) {
      for (std::size_t i = 0; i < 14; ++i) {
        const std::uint32_t w = Little(value.data, i * 4);
        std::printf("      word %2u  %-17s %11ld  (0x%08lX)\n", static_cast<unsigned>(i + 1), kCrtTimingWordMeanings[i],
                    static_cast<long>(static_cast<std::int32_t>(w)), static_cast<unsigned long>(w));
      }
    }
  }
}

constexpr char kTypicalMonitor[] = "Super VGA 800x600";

// The driver's default mode, as the driver's installation would leave it;
// a key the driver left is kept, as a real machine keeps it.
void PrepareDeviceKey() {
  StoredValue existing;
  if (ReadDeviceValue(kDefaultXValue, &existing)) return;
  ResetDeviceKey(true);
  PutDeviceDword(kDefaultXValue, 640);
  PutDeviceDword(kDefaultYValue, 480);
  PutDeviceDword(kDefaultRefreshValue, 60);
}

bool SaveWindowBitmap(HWND window, const char* path) {
  RECT r;
  GetWindowRect(window, &r);
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
  SelectObject(memory, old);

  BITMAPINFOHEADER info = {};
  info.biSize = sizeof info;
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  const DWORD stride = ((static_cast<DWORD>(width) * 3 + 3) / 4) * 4;
  std::vector<unsigned char> pixels(stride * static_cast<DWORD>(height));
  GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(), reinterpret_cast<BITMAPINFO*>(&info),
            DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);

  BITMAPFILEHEADER file = {};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  std::fwrite(&file, sizeof file, 1, f);
  std::fwrite(&info, sizeof info, 1, f);
  std::fwrite(pixels.data(), 1, pixels.size(), f);
  std::fclose(f);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode != "show" && !(mode == "play" && argc > 2)) {
    std::fprintf(stderr, "usage: tq571demo show | play SHOT.bmp\n");
    return 2;
  }
  PrepareDeviceKey();
  PrintKey("Device key before:");
  std::fflush(stdout);

  Utility app;
  if (!app.Start()) {
    std::fprintf(stderr, "the dialog did not come up\n");
    return 1;
  }
  long code;
  if (mode == "show") {
    code = app.ExitCode(INFINITE);
  } else {
    // The sample's monitor of the typical run, or the first of another data file.
    const std::vector<std::string> entries = app.ListEntries();
    std::string monitor = entries.empty() ? "" : entries[0];
    for (const std::string& entry : entries) {
      if (entry == kTypicalMonitor) monitor = entry;
    }
    if (!monitor.empty()) app.PressEntry(monitor, true);
    app.Click(IDC_MEMORY_2MEG);
    app.Click(IDC_BASE_D0000000);
    Sleep(500);  // let the dialog paint
    if (!SaveWindowBitmap(app.dialog(), argv[2])) std::fprintf(stderr, "cannot write %s\n", argv[2]);
    app.Click(IDOK);
    code = app.ExitCode();
  }
  std::printf("The utility ended with exit code %ld.\n", code);
  PrintKey("Device key after:");
  return code == 1 ? 0 : 1;
}
