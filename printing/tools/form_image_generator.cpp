// Draws the four form images (決算1A.jpg … 決算2B.jpg) from the layout file format.ini of the
// given folder into that folder: form_image_generator data/印刷画像/1
#include "foundation/files.h"
#include "foundation/text.h"
#include "printing/form_facsimile.h"
#include "printing/jpeg_image.h"

#include <QGuiApplication>
#include <cstdio>
#include <exception>

// Exits with 2 on a wrong argument count, with 1 on any std::exception from reading, drawing or
// writing, and with 0 otherwise. Images written before a failure stay in the folder.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: form_image_generator FOLDER (holding format.ini)\n");
        return 2;
    }
    // Set before QGuiApplication is built, so it starts without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    try {
        const std::filesystem::path folder = argv[1];
        const std::string layout = tobira::fromCp932(tobira::readFileBytes(folder / "format.ini"));
        for (const int side : {1, 2}) {
            for (const bool copy : {false, true}) {
                const QImage image = tobira::drawFormFacsimile(side, copy, layout);
                // Packs each scan line's first width bytes into a tight buffer, because QImage
                // rows can be padded. This takes one byte per pixel in the image drawFormFacsimile
                // returns.
                std::vector<std::uint8_t> grey(static_cast<size_t>(image.width()) * static_cast<size_t>(image.height()));
                for (int y = 0; y < image.height(); ++y)
                    std::copy_n(image.constScanLine(y), image.width(), grey.begin() + static_cast<std::ptrdiff_t>(y) * image.width());
                // Side 1 gives 決算1A.jpg without copy and 決算1B.jpg with it.
                const std::string name = "決算" + std::to_string(side) + (copy ? "B" : "A") + ".jpg";
                tobira::writeGreyJpeg(folder / name, image.width(), image.height(), grey, 85);
                // Prints each written path, one per line.
                std::printf("%s\n", (folder / name).c_str());
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "form_image_generator: %s\n", e.what());
        return 1;
    }
    return 0;
}
