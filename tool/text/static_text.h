// A text that lives as long as the program. Only a string literal makes
// one ("..."_static), so whoever keeps it by reference cannot be handed a
// text that ends before it does.
#pragma once

#include <cstddef>

class StaticText {
 public:
  constexpr const char* text() const { return text_; }

 private:
  constexpr explicit StaticText(const char* text) : text_(text) {}
  friend constexpr StaticText operator""_static(const char* text, std::size_t);
  const char* text_;
};

constexpr StaticText operator""_static(const char* text, std::size_t) { return StaticText(text); }
