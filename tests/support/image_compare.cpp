// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/image_compare.h"

#include <cstdlib>
#include <cstring>

namespace qndl::test {

std::string goldenPath(const std::string& name) { return std::string(LUMO_GUI_TEST_DIR) + "/goldens/" + name + ".png"; }

// A missing file and one that does not decode both give an invalid image, so callers test
// isValid() instead of catching an error.
juce::Image readPng(const std::string& path) {
    const juce::File file(juce::String::fromUTF8(path.c_str()));
    if (!file.existsAsFile()) return {};
    juce::FileInputStream in(file);
    return juce::PNGImageFormat().decodeImage(in);
}

bool writePng(const juce::Image& picture, const std::string& path) {
    const juce::File file(juce::String::fromUTF8(path.c_str()));
    (void)file.getParentDirectory().createDirectory();
    (void)file.deleteFile();
    // FileOutputStream appends to a file that exists, so the old picture has to be deleted first
    // or the new one would land behind its bytes.
    juce::FileOutputStream out(file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream(picture, out);
}

int countDifferingPixels(const juce::Image& actual, const juce::Image& expected, int channelTolerance,
                         juce::Image* diff) {
    const int width = actual.getWidth(), height = actual.getHeight();
    // With no common size there is nothing to compare pixel by pixel. The result is at least 1,
    // even for an empty picture, so a mismatch never looks like zero differences; diff is left
    // untouched.
    if (!expected.isValid() || expected.getWidth() != width || expected.getHeight() != height) {
        return juce::jmax(1, width * height);
    }
    if (diff != nullptr) *diff = juce::Image(juce::Image::ARGB, width, height, true);
    int differing = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // getPixelARGB() gives premultiplied channels, so a colour difference weighs less the
            // more transparent the pixel is, and two fully transparent pixels are equal whatever
            // their colour.
            const juce::PixelARGB a = actual.getPixelAt(x, y).getPixelARGB();
            const juce::PixelARGB e = expected.getPixelAt(x, y).getPixelARGB();
            const bool differs = std::abs(a.getAlpha() - e.getAlpha()) > channelTolerance ||
                                 std::abs(a.getRed() - e.getRed()) > channelTolerance ||
                                 std::abs(a.getGreen() - e.getGreen()) > channelTolerance ||
                                 std::abs(a.getBlue() - e.getBlue()) > channelTolerance;
            differing += differs ? 1 : 0;
            if (diff != nullptr) {
                diff->setPixelAt(x, y,
                                 differs ? juce::Colours::red : actual.getPixelAt(x, y).withMultipliedAlpha(0.25f));
            }
        }
    }
    return differing;
}

testing::AssertionResult imagesMatch(const juce::Image& actual, const juce::Image& expected, const std::string& name,
                                     ImageTolerance tolerance) {
    juce::Image diff;
    const int differing = countDifferingPixels(actual, expected, tolerance.channel, &diff);
    // At least 1, so an empty picture does not divide by zero; a double, so that the share is not
    // cut to a whole number. With the default limit of 0.002, a 100 x 100 picture passes with 20
    // differing pixels and fails with 21.
    const double total = juce::jmax(1, actual.getWidth() * actual.getHeight());
    const double share = differing / total;
    if (share <= tolerance.differingShare) return testing::AssertionSuccess();
    (void)writePng(actual, name + ".actual.png");
    // diff is still invalid when the sizes did not match, and then there is no difference picture
    // to write.
    if (diff.isValid()) (void)writePng(diff, name + ".diff.png");
    return testing::AssertionFailure() << name << ": " << differing << " of " << total << " pixels differ (size "
                                       << actual.getWidth() << "x" << actual.getHeight() << " against "
                                       << expected.getWidth() << "x" << expected.getHeight() << "); see " << name
                                       << ".actual.png and " << name << ".diff.png";
}

testing::AssertionResult matchesGolden(const juce::Image& actual, const std::string& name, ImageTolerance tolerance) {
    const std::string path = goldenPath(name);
    const char* update = std::getenv("LUMO_UPDATE_GOLDENS");
    // Only the exact value "1" rewrites the golden, and then nothing is compared: the test passes
    // if the file could be written. Any other value compares as usual.
    if (update != nullptr && std::strcmp(update, "1") == 0) {
        if (!writePng(actual, path)) return testing::AssertionFailure() << "cannot write " << path;
        return testing::AssertionSuccess();
    }
    const juce::Image expected = readPng(path);
    // A golden that cannot be read fails the test, so a new picture has to be accepted on purpose.
    // The rendered one is written out to be looked at first.
    if (!expected.isValid()) {
        (void)writePng(actual, name + ".actual.png");
        return testing::AssertionFailure() << "no golden " << path << " (LUMO_UPDATE_GOLDENS=1 writes it)";
    }
    return imagesMatch(actual, expected, name, tolerance);
}

}  // namespace qndl::test
