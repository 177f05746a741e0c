/*
 * Translates between stored values and button ids by shared index in a RadioGroup's parallel
 * arrays; 0 or false reports no match.
 */
#include "app/presets.h"

int ButtonForValue(const RadioGroup& group, std::uint32_t value) {
  const ChoiceValue* choice = FindChoice(group.choices, value);
  return choice ? group.buttons[choice - group.choices.values] : 0;
}

bool ValueForButton(const RadioGroup& group, int id, std::uint32_t* value) {
  for (std::size_t i = 0; i < group.choices.count; ++i) {
    if (group.buttons[i] == id) {
      *value = group.choices.values[i].value;
      return true;
    }
  }
  return false;
}
