// The dialog's radio buttons and the stored values they stand for. Free of
// windows, so that it builds and is tested natively too.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/controls.h"
#include "settings/stored_choices.h"

struct RadioGroup {
  int first;  // the range CheckRadioButton clears
  int last;
  const int* buttons;  // buttons[i] stands for choices.values[i]
  ChoiceList choices;
};

constexpr int kMemorySizeButtons[] = {IDC_MEMORY_1MEG, IDC_MEMORY_2MEG, IDC_MEMORY_3MEG, IDC_MEMORY_4MEG};
constexpr int kMemoryBaseButtons[] = {IDC_BASE_C0000000, IDC_BASE_D0000000, IDC_BASE_E0000000};
constexpr int kFontSizeButtons[] = {IDC_FONT_SMALL, IDC_FONT_BIG};
static_assert(sizeof kMemorySizeButtons / sizeof *kMemorySizeButtons == kMemorySizeChoices.count);
static_assert(sizeof kMemoryBaseButtons / sizeof *kMemoryBaseButtons == kMemoryBaseChoices.count);
static_assert(sizeof kFontSizeButtons / sizeof *kFontSizeButtons == kFontSizeChoices.count);

// The memory-base range also spans the monitor display (110), which ignores
// the check message.
constexpr RadioGroup kMemorySizeGroup = {IDC_MEMORY_1MEG, IDC_MEMORY_4MEG, kMemorySizeButtons, kMemorySizeChoices};
constexpr RadioGroup kMemoryBaseGroup = {IDC_BASE_C0000000, IDC_BASE_E0000000, kMemoryBaseButtons, kMemoryBaseChoices};
constexpr RadioGroup kFontSizeGroup = {IDC_FONT_SMALL, IDC_FONT_BIG, kFontSizeButtons, kFontSizeChoices};

// The button that stands for value, or 0 when none does.
int ButtonForValue(const RadioGroup& group, std::uint32_t value);
// The value a button stands for; false when the id is not one of the group's.
bool ValueForButton(const RadioGroup& group, int id, std::uint32_t* value);
