// Writing PNG files: RGB pixels (red in the low byte), or palette indices with their colour table.
//
// A file is written under a temporary name beside its path and renamed into place once complete,
// so a failure leaves neither a half-written file nor a changed old one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumivex {

// False with a message in *error when the file cannot be written.
bool WritePng(const std::string& path, int32_t width, int32_t height,
              const std::vector<uint32_t>& pixels, std::string* error);

// An indexed file: width * height indices, one byte each, below colour_count (2, 16 or 256,
// written with 1, 4 or 8 bits a pixel), and colour_count RGB entries. False with a message in
// *error when the file cannot be written.
bool WriteIndexedPng(const std::string& path, int32_t width, int32_t height, const uint8_t* indices,
                     const uint32_t* colour_table, int colour_count, std::string* error);

}  // namespace lumivex
