// The values each stored choice may take, with the texts that stand for
// them, and the reading of the stored choices when the dialog starts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "settings/choice_texts.h"
#include "settings/settings_store.h"

struct ChoiceValue {
  std::uint32_t value;
  const char* text;  // the radio button's text
};

struct ChoiceList {
  const ChoiceValue* values;
  std::size_t count;
};

constexpr ChoiceValue kMemorySizeValues[] = {
    {1, TEXT_MEMORY_1MEG}, {2, TEXT_MEMORY_2MEG}, {3, TEXT_MEMORY_3MEG}, {4, TEXT_MEMORY_4MEG}};
constexpr ChoiceValue kMemoryBaseValues[] = {
    {0xC0000000u, TEXT_BASE_C0000000}, {0xD0000000u, TEXT_BASE_D0000000}, {0xE0000000u, TEXT_BASE_E0000000}};
constexpr ChoiceValue kFontSizeValues[] = {{0, TEXT_FONT_SMALL}, {1, TEXT_FONT_BIG}};

constexpr ChoiceList kMemorySizeChoices = {kMemorySizeValues, 4};
constexpr ChoiceList kMemoryBaseChoices = {kMemoryBaseValues, 3};
constexpr ChoiceList kFontSizeChoices = {kFontSizeValues, 2};

// The entry that stands for value, or nullptr when none does.
const ChoiceValue* FindChoice(const ChoiceList& list, std::uint32_t value);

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

// The same reading from values read as the key's.
void ReadStoredChoicesFrom(const ValueSource& values, Selections* selections, StoredChoices* read);
