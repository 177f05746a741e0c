// The 8-bit code page the data file's and the key's texts are in: the
// system's ANSI code page on Windows (the dialog's calls are the ANSI
// ones), else the one given (Windows-1252 unless told). The single-byte
// Windows code pages are known: 874 and 1250 to 1258.
#pragma once

#include <cstddef>
#include <string>

constexpr unsigned kDefaultCodePage = 1252;

extern const unsigned kSupportedCodePages[];
extern const std::size_t kSupportedCodePageCount;

// Bytes 0x80 to 0xFF of a known page as UTF-16 units; nullptr for another page.
const char16_t* CodePageHighTable(unsigned page);

// Makes page the one every 8-bit text is converted with, for the rest of
// the process. False, with why (the pages known), for one it does not know.
bool SetTextCodePage(unsigned page, std::string* why);
unsigned TextCodePage();
// "Windows-1252", "code page 1251": as messages name it.
std::string TextCodePageName();
