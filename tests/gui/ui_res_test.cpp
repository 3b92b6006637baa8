// SPDX-License-Identifier: GPL-3.0-or-later
// Picture cache: themes and fallbacks, registered pictures, effects, the
// PNG/JPEG choice and what happens to pictures that cannot be had.
#include "bas/notices.h"
#include "gui/ui_res.h"
#include "gui/xui_theme.h"
#include "tests/gui/support/gui_test_world.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

// Exercises the shared picture cache against resources supplied by each test. Tests store encoded
// pictures in the folder of a theme, ask the cache for them by name, theme and effect list, and
// check the returned pixels, the cache keys and the warnings. Theme night falls back on day, so
// one picture can serve both; pictures can also be registered directly and then serve whichever
// theme asks. The last argument of getImage asks for a missing picture to be reported. The count
// of misses runs on through the process, so it is compared with its value at the start of the
// test.
class PictureCacheTest : public testing::Test {
protected:
    // The world is built without the look and feel and the animation timer, which these tests do
    // not use. night_ keeps a plain pointer to day_; as members of one fixture they live equally
    // long.
    PictureCacheTest() : world_({/*lookAndFeel=*/false, /*animationTimer=*/false}) {
        day_.name = "day";
        night_.name = "night";
        night_.fallback = &day_;
    }
    UIRes& cache() { return *UIRes::getInstance(); }
    // Takes the full resource path, such as ui/day/knob.png, whereas getImage takes the bare name
    // and a theme.
    void addPicture(const std::string& name, const juce::Image& picture) {
        world_.resources().add(name, test::pngBytes(picture));
    }

    test::GuiTestWorld world_;
    XUITheme day_, night_;
};

TEST_F(PictureCacheTest, FallbackPictureIsOneEntryUnderTwoKeys) {
    addPicture("ui/day/knob.png", test::solidImage(4, 4, juce::Colours::green));
    // Night has no such picture, so the search goes on to day and one entry is stored under the
    // keys of both themes. The calls that follow must return the same pointer.
    juce::Image* forNight = cache().getImage("knob.png", night_, {}, true);
    ASSERT_NE(forNight, nullptr);
    EXPECT_EQ(cache().getImage("knob.png", day_, {}, true), forNight);
    EXPECT_EQ(cache().getImage("knob.png", night_, {}, true), forNight);
    EXPECT_EQ(cache().cacheKeyCount(), 2u);
    // The key joins theme, name and effect list with slashes. Three calls but two keys give 2, so
    // references counts the keys that hold the entry, not the callers.
    EXPECT_EQ(cache().cachedEntry("night/knob.png/")->references, 2);
    EXPECT_TRUE(world_.boxes().texts.empty());
}

TEST_F(PictureCacheTest, RegisteredPictureServesEveryThemeWithItsOwnEffects) {
    // The encoded bytes are temporaries that live until the end of this statement. Pictures are
    // fetched from the cache later, so it may not depend on the caller's buffer after the call
    // returns.
    ASSERT_TRUE(cache().registerImageData("addon.png",
                                          test::pngBytes(test::solidImage(2, 2, juce::Colours::red)).data(),
                                          test::pngBytes(test::solidImage(2, 2, juce::Colours::red)).size()));
    // A second registration under the name keeps the first picture.
    cache().registerImage("addon.png", test::solidImage(2, 2, juce::Colours::white));
    EXPECT_TRUE(cache().isImageRegistered("addon.png"));
    // Registered names compare with their case.
    EXPECT_FALSE(cache().isImageRegistered("ADDON.png"));

    juce::Image* dayPlain = cache().getImage("addon.png", day_, {}, false);
    // Desaturating takes the mean of the channels: (255 + 0 + 0) / 3 = 85 = 0x55. The effect list
    // is part of the key, so this is a different entry from the plain picture.
    juce::Image* nightGrey = cache().getImage("addon.png", night_, "desaturate", false);
    ASSERT_NE(dayPlain, nullptr);
    ASSERT_NE(nightGrey, nullptr);
    EXPECT_NE(dayPlain, nightGrey);
    EXPECT_EQ(dayPlain->getPixelAt(0, 0).getARGB(), 0xffff0000u);
    EXPECT_EQ(nightGrey->getPixelAt(0, 0).getARGB(), 0xff555555u);
    // Effects work on a copy: the registered picture stays red.
    EXPECT_EQ(cache().getImage("addon.png", night_, {}, false)->getPixelAt(1, 1).getARGB(), 0xffff0000u);

    // JUCE's own image cache forgetting its pictures does not touch ours.
    juce::ImageCache::releaseUnusedImages();
    // A theme that has not been asked for before has no cached entry yet, so the picture must come
    // from the registration itself.
    XUITheme later;
    later.name = "later";
    ASSERT_NE(cache().getImage("addon.png", later, {}, false), nullptr);
}

TEST_F(PictureCacheTest, KeysAreTextsNotHashes) {
    // Two names of one length whose 64-bit string hashes are equal
    // (101 x 'A' + 'z' = 101 x 'B' + 21, the rest alike).
    const juce::String first = "Az.png", second = juce::String::charToString(juce::juce_wchar('B')) +
                                                  juce::String::charToString(juce::juce_wchar(21)) + ".png";
    // Checks the premise: 65 x 101 + 122 and 66 x 101 + 21 are both 6687. With a different hash
    // function the rest would pass without testing a collision, so the test stops here in that
    // case.
    ASSERT_EQ(first.hashCode64(), second.hashCode64());
    addPicture(("ui/day/" + first).toStdString(), test::solidImage(1, 1, juce::Colours::red));
    addPicture(("ui/day/" + second).toStdString(), test::solidImage(1, 1, juce::Colours::blue));
    juce::Image* a = cache().getImage(first, day_, {}, false);
    // A cache that used the hash alone as its key would return the red picture again for this
    // name.
    juce::Image* b = cache().getImage(second, day_, {}, false);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->getPixelAt(0, 0).getARGB(), 0xffff0000u);
    EXPECT_EQ(b->getPixelAt(0, 0).getARGB(), 0xff0000ffu);
}

// The length is passed explicitly because encoded bytes can contain zeros, at which a C string
// would end.
std::string jpegBytes(const juce::Image& picture) {
    juce::MemoryOutputStream out;
    juce::JPEGImageFormat().writeImageToStream(picture, out);
    return std::string(static_cast<const char*>(out.getData()), out.getDataSize());
}

TEST_F(PictureCacheTest, BrokenRegisteredDataIsRefused) {
    const std::string png = test::pngBytes(test::solidImage(8, 8, juce::Colours::red));
    const std::string jpeg = jpegBytes(test::solidImage(8, 8, juce::Colours::red));
    // The damage is placed by the fixed start of a PNG file: 8 bytes of signature, then the header
    // chunk with the width at bytes 16 to 19, the height at 20 to 23 and the checksum at 29 to 32.
    // Changing byte 30 spoils the checksum and leaves the fields as they were.
    std::string badCrc = png;
    badCrc[30] ^= 0x55;  // inside the header chunk
    std::string badDeflate = png;
    // Starts after the header chunk, which ends with byte 32, and stops before the closing IEND
    // chunk, which takes the last 12 bytes. The file thus still begins and ends like a PNG.
    for (size_t i = 45; i < badDeflate.size() - 12; ++i) badDeflate[i] = static_cast<char>(0xa5);
    // Puts 0x7fffffff, the largest size PNG permits, into both width and height and keeps the
    // other bytes.
    const std::string hugeHeader =
        png.substr(0, 16) + std::string("\x7f\xff\xff\xff\x7f\xff\xff\xff", 8) + png.substr(24);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The entries fail at different depths. Text with a foreign signature is no known format, 20
    // bytes of PNG end before the height, and half a JPEG has a proper start but loses the rest of
    // its data.
    const Case cases[] = {
        {"empty", ""},
        {"other", "GIF89a this is not a picture"},
        {"cut png", png.substr(0, 20)},
        {"bad crc", badCrc},
        {"bad deflate", badDeflate},
        {"huge png", hugeHeader},
        {"cut jpeg", jpeg.substr(0, jpeg.size() / 2)},
        {"jpeg signature only", std::string("\xff\xd8\xff\xe0", 4) + std::string(64, 'x')},
    };
    for (const Case& c : cases) {
        const int warningsBefore = warningCount();
        EXPECT_FALSE(cache().registerImageData(c.name, c.bytes.empty() ? nullptr : c.bytes.data(), c.bytes.size()))
            << c.name;
        // A refused picture costs exactly one warning, and its name stays unregistered.
        EXPECT_EQ(warningCount(), warningsBefore + 1) << c.name;
        EXPECT_FALSE(cache().isImageRegistered(c.name)) << c.name;
    }
    ASSERT_TRUE(cache().registerImageData("good jpeg", jpeg.data(), jpeg.size()));
    juce::Image* picture = cache().getImage("good jpeg", day_, {}, false);
    ASSERT_NE(picture, nullptr);
    // JPEG is lossy, so red may be off by up to 8.
    EXPECT_NEAR(picture->getPixelAt(4, 4).getRed(), 255, 8);
}

TEST_F(PictureCacheTest, MissingPicturesWarnEveryTimeAndBoxTheFirstThree) {
    world_.resources().add("ui/day/broken.png", "not a png at all");
    const int warningsBefore = warningCount();
    // Counts over the whole process, so earlier tests may already have used up some of the message
    // boxes.
    const int missesBefore = UIRes::missingPictureCount();
    // Four misses in a row use up whatever is left of the three boxes before broken.png is asked
    // for. That is why the loop below can expect one text for each box.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(cache().getImage("absent.png", night_, {}, true), nullptr);
    EXPECT_EQ(cache().getImage("broken.png", day_, {}, true), nullptr);   // undecodable counts as missing
    EXPECT_EQ(cache().getImage("absent.png", day_, {}, false), nullptr);  // not reported when not asked
    // The warning count is checked as a lower bound, the miss count exactly: four for absent.png
    // and one for broken.png, while the call that asked for no report adds none.
    EXPECT_GE(warningCount(), warningsBefore + 5);
    EXPECT_EQ(UIRes::missingPictureCount(), missesBefore + 5);
    // With no earlier miss three boxes appear, with two earlier misses one, and from three on
    // none. The max keeps a negative difference from becoming a huge size_t.
    const size_t boxes = static_cast<size_t>(std::max(0, 3 - missesBefore));
    ASSERT_EQ(world_.boxes().texts.size(), boxes);
    for (size_t i = 0; i < boxes; ++i) {
        EXPECT_EQ(world_.boxes().titles[i], "Resource not found");
        // The text names the theme that was asked for, not the fallback that was searched as well.
        EXPECT_EQ(world_.boxes().texts[i], "Missing resource: absent.png night");
    }
    EXPECT_EQ(cache().cacheKeyCount(), 0u);  // failures are not cached
}

TEST_F(PictureCacheTest, EffectLists) {
    addPicture("ui/day/p.png", test::solidImage(2, 2, juce::Colour(0xff2080c0u)));
    struct Case {
        const char* effects;
        juce::uint32 argb;
        const char* warning;  // the box the list causes, if any
    };
    // For the first entry the mean is (32 + 128 + 192) / 3 = 117. Red at 128/255 then gives 117 x
    // 0.498 + 255 x 0.502 = 186 = 0xba in red and 58 = 0x3a in green and blue. Blank items and
    // leading spaces are skipped, but a trailing space stays part of the name and makes it
    // unknown. An unknown effect leaves the picture as it was.
    const Case cases[] = {
        {" desaturate;;overlay(#80ff0000)", 0xffba3a3au, nullptr},  // grey 117, then half-strength red
        {"desaturate ;", 0xff2080c0u, "unknown effect: desaturate "},
        {"overlay(#00ff00)", 0xff00ff00u, nullptr},
        {"overlay(red)", 0xff0000ffu, nullptr},  // a name is no literal: opaque blue
        {"blur(3)", 0xff2080c0u, "unknown effect: blur(3)"},
        {";;  ;", 0xff2080c0u, nullptr},
    };
    for (const Case& c : cases) {
        // Texts left by the previous case would make the comparison below fail.
        world_.boxes().texts.clear();
        // Passing false here holds back reports of missing pictures; the box for an unknown effect
        // is still expected.
        juce::Image* picture = cache().getImage("p.png", day_, c.effects, false);
        ASSERT_NE(picture, nullptr) << c.effects;
        const juce::uint32 argb = picture->getPixelAt(1, 1).getARGB();
        for (int shift : {0, 8, 16, 24}) {
            EXPECT_NEAR(static_cast<int>((argb >> shift) & 0xff), static_cast<int>((c.argb >> shift) & 0xff), 2)
                << c.effects;
        }
        if (c.warning != nullptr) {
            EXPECT_EQ(world_.boxes().texts, std::vector<std::string>({c.warning})) << c.effects;
        } else {
            EXPECT_TRUE(world_.boxes().texts.empty()) << c.effects;
        }
    }
}

TEST_F(PictureCacheTest, StretchKeepsEdgesAndRepeatsTheCentre) {
    // Each old pixel carries its own column in red and row in green.
    juce::Image old(juce::Image::ARGB, 100, 20, true);
    // Columns stay below 100 and rows below 20, so both fit into a colour channel. PNG is
    // lossless, so the probes can read the source position back exactly.
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 100; ++x)
            old.setPixelAt(x, y, juce::Colour(static_cast<juce::uint8>(x), static_cast<juce::uint8>(y), 0));
    }
    addPicture("ui/day/s.png", old);
    // 10:5 is the column and row to repeat, 200x40 the new size. The 100 extra columns all show
    // column 10, so x from 10 to 110 reads 10, and from 111 on the source is x - 100. Rows work
    // alike: y from 5 to 25 reads 5, and from 26 on the source is y - 20.
    juce::Image* stretched = cache().getImage("s.png", day_, "stretch(10:5, 200x40)", false);
    ASSERT_NE(stretched, nullptr);
    ASSERT_EQ(stretched->getWidth(), 200);
    ASSERT_EQ(stretched->getHeight(), 40);
    struct Probe {
        int x, y, oldX, oldY;
    };
    // The probes sit on both sides of the seams: (110, 25) is the last repeated pixel, (111, 26)
    // the first one after it. (150, 2) has a shifted column but an unshifted row, which shows that
    // the axes are handled separately.
    const Probe probes[] = {{0, 0, 0, 0},     {9, 4, 9, 4},     {10, 5, 10, 5},    {60, 15, 10, 5},
                            {110, 25, 10, 5}, {111, 26, 11, 6}, {199, 39, 99, 19}, {150, 2, 50, 2}};
    for (const Probe& p : probes) {
        const juce::Colour c = stretched->getPixelAt(p.x, p.y);
        EXPECT_EQ(c.getRed(), p.oldX) << p.x << "," << p.y;
        EXPECT_EQ(c.getGreen(), p.oldY) << p.x << "," << p.y;
    }
    // The same width leaves the columns alone.
    juce::Image* taller = cache().getImage("s.png", day_, "stretch(10:5, 100x30)", false);
    ASSERT_NE(taller, nullptr);
    for (int x : {0, 10, 11, 99}) EXPECT_EQ(taller->getPixelAt(x, 29).getRed(), x);
}

TEST_F(PictureCacheTest, PngEndingInAnyCaseDecodesAsPng) {
    const std::string png = test::pngBytes(test::solidImage(3, 3, juce::Colours::blue));
    for (const char* name : {"a.png", "b.PNG", "c.PnG"}) {
        world_.resources().add(std::string("ui/day/") + name, png);
        EXPECT_NE(cache().getImage(name, day_, {}, false), nullptr) << name;
    }
    // Another ending is read as JPEG, which PNG bytes are not.
    world_.resources().add("ui/day/d.jpg", png);
    // For pictures from resources the ending of the name picks the decoder, not the content. Bytes
    // that do not fit give a null pointer.
    EXPECT_EQ(cache().getImage("d.jpg", day_, {}, false), nullptr);
}

TEST_F(PictureCacheTest, InternalPicturesAreRenderedDrawables) {
    // The test stores no resources, so these names have to be served by the cache itself.
    for (const char* name : {"internal:folderImage", "internal:documentImage"}) {
        juce::Image* picture = cache().getImage(name, day_, {}, false);
        ASSERT_NE(picture, nullptr) << name;
        EXPECT_GT(picture->getWidth(), 0);
    }
}

TEST_F(PictureCacheTest, XmlFilesOfThemes) {
    world_.resources().add("ui/day/colors.xml", "<colors/>");
    world_.resources().add("ui/day/bad.xml", "<colors>");
    world_.resources().add("plain.xml", "<x/>");
    EXPECT_NE(cache().loadXml("colors.xml", "day"), nullptr);
    // An unclosed tag and an absent file look the same to the caller: both give null, and the
    // process goes on.
    EXPECT_EQ(cache().loadXml("bad.xml", "day"), nullptr);
    EXPECT_EQ(cache().loadXml("absent.xml", "day"), nullptr);
    EXPECT_NE(cache().loadXml("plain.xml", ""), nullptr);
}

}  // namespace
}  // namespace qndl
