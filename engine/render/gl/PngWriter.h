#pragma once
// PNG output for screenshots and tests, kept behind one function so stb_image_write is compiled once.
#include <cstdint>
#include <string>

namespace eng {

// rgba: width * height * 4 bytes, top row first. Logs one line naming the file on failure.
bool writePng(const std::string& path, int width, int height, const uint8_t* rgba);

}  // namespace eng
