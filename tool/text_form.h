// How the tool and the tests show the data file's 8-bit texts to people.
#pragma once

#include <string>
#include <string_view>

// Printable ASCII as it is; line feed, carriage return and tab as \n, \r
// and \t; every other byte below 0x20 or from 0x7F up as \xHH.
std::string Escaped(std::string_view text);

// The same between double quotes, with " and \ escaped too.
std::string Quoted(std::string_view text);

// The bytes as Latin-1 code points, in UTF-8.
std::string Latin1ToUtf8(std::string_view text);

// Lower-case hex of the bytes, two digits each.
std::string HexBytes(const unsigned char* bytes, std::size_t size);
