// A Catalogue of the tool's own, given back when its owner is done with it.
// Moving one hands its contents over and leaves the source empty.
#pragma once

#include "resdata/catalogue.h"

class OwnedCatalogue {
 public:
  OwnedCatalogue() = default;
  ~OwnedCatalogue() { ReleaseCatalogue(value_); }
  OwnedCatalogue(OwnedCatalogue&& other) noexcept : value_(other.value_) { other.value_ = Catalogue{}; }
  OwnedCatalogue& operator=(OwnedCatalogue&& other) noexcept {
    if (this != &other) {
      ReleaseCatalogue(value_);
      value_ = other.value_;
      other.value_ = Catalogue{};
    }
    return *this;
  }
  OwnedCatalogue(const OwnedCatalogue&) = delete;
  OwnedCatalogue& operator=(const OwnedCatalogue&) = delete;

  operator Catalogue&() { return value_; }
  operator const Catalogue&() const { return value_; }

 private:
  Catalogue value_;
};
