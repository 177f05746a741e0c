// The radio buttons and the values they stand for, and the reading of the
// stored choices at dialog start. Free of windows, so that it builds and is
// tested natively against the registry stand-in too.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/controls.h"
#include "settings/settings_store.h"

// What OK shows when a choice is missing; the companion tool refuses alike.
constexpr char kIncompleteMessage[] = "Please fill out all information before exit";

struct ButtonValue {
  int id;
  std::uint32_t value;
  const char* text;  // the button's text
};

struct RadioGroup {
  int first;  // the range CheckRadioButton clears
  int last;
  const ButtonValue* buttons;
  std::size_t count;
};

constexpr ButtonValue kMemorySizeButtons[] = {{IDC_MEMORY_1MEG, 1, TEXT_MEMORY_1MEG},
                                              {IDC_MEMORY_2MEG, 2, TEXT_MEMORY_2MEG},
                                              {IDC_MEMORY_3MEG, 3, TEXT_MEMORY_3MEG},
                                              {IDC_MEMORY_4MEG, 4, TEXT_MEMORY_4MEG}};
constexpr ButtonValue kMemoryBaseButtons[] = {{IDC_BASE_C0000000, 0xC0000000u, TEXT_BASE_C0000000},
                                              {IDC_BASE_D0000000, 0xD0000000u, TEXT_BASE_D0000000},
                                              {IDC_BASE_E0000000, 0xE0000000u, TEXT_BASE_E0000000}};
constexpr ButtonValue kFontSizeButtons[] = {{IDC_FONT_SMALL, 0, TEXT_FONT_SMALL}, {IDC_FONT_BIG, 1, TEXT_FONT_BIG}};

// The memory-base range also spans the monitor display (110), which ignores
// the check message.
constexpr RadioGroup kMemorySizeGroup = {IDC_MEMORY_1MEG, IDC_MEMORY_4MEG, kMemorySizeButtons, 4};
constexpr RadioGroup kMemoryBaseGroup = {IDC_BASE_C0000000, IDC_BASE_E0000000, kMemoryBaseButtons, 3};
constexpr RadioGroup kFontSizeGroup = {IDC_FONT_SMALL, IDC_FONT_BIG, kFontSizeButtons, 2};

// The button that stands for value, or 0 when none does.
int ButtonForValue(const RadioGroup& group, std::uint32_t value);
// The value a button stands for; false when the id is not one of the group's.
bool ValueForButton(const RadioGroup& group, int id, std::uint32_t* value);
// The button that stands for value, or nullptr when none does.
const ButtonValue* FindButton(const RadioGroup& group, std::uint32_t value);

// What was read at start; each Selection changes only when its read succeeded.
struct StoredChoices {
  bool memorySize;
  bool memoryBase;
  bool fontSize;
  bool monitorType;
};

// Opens the device key for reading and reads Memsize, Membase, Fontsize and
// Monitortype into the Selections, whatever their stored type. False, with
// nothing read, when the key cannot be opened.
bool ReadStoredChoices(Selections* selections, StoredChoices* read);
