// The driver's device key and the names of its values.
#pragma once

// The registry path, opened under HKEY_LOCAL_MACHINE, and the value names used for committing the
// dialog's selections.
constexpr char kDeviceKeyPath[] = "SYSTEM\\CurrentControlSet\\Services\\tq571\\Device0";

constexpr char kMemsizeValue[] = "Memsize";
constexpr char kMembaseValue[] = "Membase";
constexpr char kFontsizeValue[] = "Fontsize";
constexpr char kMonitortypeValue[] = "Monitortype";
constexpr char kBustypeValue[] = "Bustype";
constexpr char kCrttimingValue[] = "Crttiming";
// The commit only reads these three; width and height must both equal a timing's resolution.
constexpr char kDefaultXValue[] = "DefaultSettings.XResolution";
constexpr char kDefaultYValue[] = "DefaultSettings.YResolution";
constexpr char kDefaultRefreshValue[] = "DefaultSettings.VRefresh";
