// JPEG files through libjpeg: the form images are decoded into pictures for the page, and the
// form image generator writes its facsimiles.
#pragma once

#include "printing/page_canvas.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace tobira {

// The picture of a JPEG file (greyscale or colour). PrintError naming the file when it is
// missing, is no JPEG, is cut short or uses colours the page cannot show.
RasterImage decodeJpegFile(const std::filesystem::path& file);
RasterImage decodeJpeg(const std::vector<std::uint8_t>& bytes, const std::filesystem::path& file);

// Writes a greyscale picture (one byte a pixel, top row first) as a JPEG file; FileError when it
// cannot be written.
void writeGreyJpeg(const std::filesystem::path& file, int width, int height,
                   const std::vector<std::uint8_t>& grey, int quality);

} // namespace tobira
