/*
 * Follows pictures from file bytes to texture coordinates. The texture tests load PNG files
 * through the shared cache and check scale, premultiplied pixels, lifetime, and the dropping and
 * decoding again of pixels after an upload. The atlas tests build on them: a plist names a
 * texture, and its frames are registered together with the file they came from, so that they can
 * be removed by file. Lifetimes depend on reference counts, so a texture counts as unused only
 * once the autorelease pool has let go of it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "DataFixture.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"

using namespace eng;

namespace {

// Adds a short way to the texture cache on top of the data fixture.
class TextureTest : public DataTest {
protected:
    TextureCache* cache() { return Director::getInstance()->getTextureCache(); }
};

// Takes a plain PNG and puts one text chunk into it, with a zero byte between keyword and value as
// the format asks. With truncate the result ends in the middle of that chunk.
std::string pngWithText(const std::string& keyword, const std::string& value, bool truncate = false) {
    Data d = FileUtils::getInstance()->getDataFromFile("img/plain.png");
    std::string png = d.toString();
    // Insert a tEXt chunk right after IHDR (8 + 25 bytes); the reader does not check CRCs.
    std::string body = keyword + '\0' + value;
    std::string chunk;
    // The length covers keyword, zero and value but neither chunk type nor CRC: "eng.scale" with
    // "2" gives 9 + 1 + 1 = 11. It is written with the highest byte first.
    const uint32_t n = static_cast<uint32_t>(body.size());
    chunk += static_cast<char>(n >> 24); chunk += static_cast<char>(n >> 16);
    chunk += static_cast<char>(n >> 8); chunk += static_cast<char>(n);
    // The four zeros stand where the CRC belongs.
    chunk += "tEXt" + body + std::string(4, '\0');
    // Cuts the four CRC bytes and the last two of the body, so the stated length reaches past the
    // end of the data.
    if (truncate) chunk.resize(chunk.size() - 6);
    // The first 33 bytes are the signature and the header chunk, which has to stay first. When
    // truncating, the rest of the file is left off, as it would otherwise fill the gap.
    return png.substr(0, 33) + chunk + (truncate ? "" : png.substr(33));
}

}  // namespace

TEST_F(TextureTest, LoadsPngPremultipliedWithItsScale) {
    Texture2D* t = cache()->addImage("img/hd.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getPixelsWide(), 8);
    EXPECT_EQ(t->getPixelsHigh(), 4);
    // At scale 2 the 8 x 4 pixels measure 4 x 2 units, so code that lays things out must use the
    // content size and not the pixel size.
    EXPECT_FLOAT_EQ(t->getScale(), 2);
    EXPECT_FLOAT_EQ(t->getContentSize().width, 4);
    EXPECT_FLOAT_EQ(t->getContentSize().height, 2);
    // Premultiplying multiplies by alpha / 255: 200 * 128 / 255 is 100.4, stored as 100, and 100
    // and 50 become 50 and 25 in the same way.
    const uint8_t* px = t->getPixels();
    // (200, 100, 50) at alpha 128 premultiplied; an opaque pixel is unchanged.
    EXPECT_EQ(px[0], 100); EXPECT_EQ(px[1], 50); EXPECT_EQ(px[2], 25); EXPECT_EQ(px[3], 128);
    EXPECT_EQ(px[4], 10); EXPECT_EQ(px[5], 20); EXPECT_EQ(px[6], 30); EXPECT_EQ(px[7], 255);
    EXPECT_EQ(cache()->addImage("img/hd.png"), t);                       // cached
    Texture2D* plain = cache()->addImage("img/plain.png");
    ASSERT_NE(plain, nullptr);
    // A picture without the scale chunk counts as scale 1.
    EXPECT_FLOAT_EQ(plain->getScale(), 1);
}

TEST_F(TextureTest, ScaleChunkIsReadOnlyWhenWellFormed) {
    // Only a positive number filling the whole value under the exact keyword counts. Zero,
    // negative, trailing letters, a longer keyword, another keyword, a cut chunk and a non-PNG all
    // fall back to 1.
    struct Case { std::string png; float scale; } cases[] = {
        {pngWithText("eng.scale", "2"), 2},
        {pngWithText("eng.scale", "1.5"), 1.5f},
        {pngWithText("eng.scale", "0"), 1},
        {pngWithText("eng.scale", "-3"), 1},
        {pngWithText("eng.scale", "2x"), 1},
        {pngWithText("eng.scalex", "2"), 1},
        {pngWithText("Comment", "eng.scale 2"), 1},
        {pngWithText("eng.scale", "2", true), 1},
        {"not a png", 1},
    };
    for (const auto& c : cases) {
        // The length is passed along because the data holds zero bytes and cannot be measured as a
        // C string.
        EXPECT_FLOAT_EQ(Texture2D::readPngScale(reinterpret_cast<const uint8_t*>(c.png.data()), c.png.size()), c.scale);
    }
}

TEST_F(TextureTest, MissingOrBrokenPicturesLogAndGiveNull) {
    EXPECT_EQ(cache()->addImage("img/none.png"), nullptr);
    // This file exists but does not decode, unlike the missing one above. Both end in null and one
    // log line.
    EXPECT_EQ(cache()->addImage("effect/burst.plist"), nullptr);         // not a picture
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_NE(logs[0].find("img/none.png"), std::string::npos);
    EXPECT_NE(logs[1].find("effect/burst.plist"), std::string::npos);
    // A failed load leaves no entry behind.
    EXPECT_EQ(cache()->getTextureCount(), 0u);
}

TEST_F(TextureTest, RemoveUnusedKeepsWhatIsRetained) {
    Texture2D* kept = cache()->addImage("img/hd.png");
    cache()->addImage("img/plain.png");
    // The test's own reference, which is what must protect this texture from the purge.
    kept->retain();
    // New textures are also held by the autorelease pool. Without clearing it, both would still
    // count as used and the purge would remove nothing.
    AutoreleasePool::getInstance()->clear();
    int destroyed = 0;
    // The callback is static and refers to a local counter, so it has to be taken off again before
    // the test returns.
    Texture2D::onDestroy = [&](Texture2D*) { ++destroyed; };
    cache()->removeUnusedTextures();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(cache()->getTextureForKey("img/plain.png"), nullptr);
    EXPECT_EQ(cache()->getTextureForKey("img/hd.png"), kept);
    // Now the cache holds the last reference, and the next purge takes this texture too.
    kept->release();
    cache()->removeUnusedTextures();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(cache()->getTextureCount(), 0u);
    Texture2D::onDestroy = nullptr;
}

TEST_F(TextureTest, UpdateRegionClipsAndBumpsVersion) {
    // 4 x 4 pixels of four bytes are the 64 zeros given.
    Texture2D* t = Texture2D::createWithPixels(4, 4, std::vector<uint8_t>(64, 0), 1, true);
    ASSERT_NE(t, nullptr);
    const uint32_t v = t->getVersion();
    std::vector<uint8_t> patch(3 * 3 * 4, 9);
    // The patch would cover columns and rows 2 to 4, but the texture ends at 3, so 2 x 2 of its 3
    // x 3 pixels land.
    t->updateRegion(2, 2, 3, 3, patch.data());                           // hangs over the corner
    // The version is how a change of pixels shows from outside, so it must move with each update.
    EXPECT_GT(t->getVersion(), v);
    // Reads the red byte of a pixel: four pixels to a row, four bytes to a pixel. The two
    // neighbours checked below must still be zero.
    auto at = [&](int x, int y) { return t->getPixels()[(y * 4 + x) * 4]; };
    EXPECT_EQ(at(2, 2), 9); EXPECT_EQ(at(3, 3), 9); EXPECT_EQ(at(1, 2), 0); EXPECT_EQ(at(2, 1), 0);
    // 3 bytes cannot fill 2 x 2 pixels, which need 16, so no texture is made.
    EXPECT_EQ(Texture2D::createWithPixels(2, 2, std::vector<uint8_t>(3), 1, true), nullptr);
}

// Halving averages each 2 x 2 block (premultiplied, so a half-covered block stays a lighter ink of
// the same colour); odd edges average what their block holds; a factor of 4 halves twice.
TEST(ReducePixels, AveragesBlocksAndRoundsSizesUp) {
    struct Case { int w, h, factor; std::vector<uint8_t> grey; int outW, outH; std::vector<uint8_t> expected; };
    // The first row averages to 555 / 4 = 138.75, rounded to 139. In the odd sizes the last pixel
    // stands alone and keeps its value. In the 4 x 4 row each block holds one 255, giving 63.75,
    // so 64, and the second halving keeps 64. Factor 1 copies.
    const Case cases[] = {
        {2, 2, 2, {0, 100, 200, 255}, 1, 1, {139}},
        {3, 1, 2, {10, 20, 90}, 2, 1, {15, 90}},
        {1, 3, 2, {40, 40, 7}, 1, 2, {40, 7}},
        {4, 4, 4, {0, 0, 0, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 0, 0, 0}, 1, 1, {64}},
        {2, 1, 1, {5, 6}, 2, 1, {5, 6}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> rgba;
        // Every channel gets the same grey, so one number per pixel describes the whole picture.
        for (uint8_t v : c.grey) rgba.insert(rgba.end(), {v, v, v, v});
        int w = 0, h = 0;
        const std::vector<uint8_t> out = Texture2D::reducePixels(rgba.data(), c.w, c.h, c.factor, w, h);
        EXPECT_EQ(w, c.outW);
        EXPECT_EQ(h, c.outH);
        std::vector<uint8_t> expected;
        for (uint8_t v : c.expected) expected.insert(expected.end(), {v, v, v, v});
        EXPECT_EQ(out, expected) << c.w << "x" << c.h << " by " << c.factor;
    }
    int w = 0, h = 0;
    const uint8_t px[4] = {1, 2, 3, 4};
    // An unusable factor is answered with an empty result.
    EXPECT_TRUE(Texture2D::reducePixels(px, 1, 1, 3, w, h).empty()) << "not a power of two";
}

TEST_F(DataTest, AtlasFormat2Frames) {
    auto* sfc = SpriteFrameCache::getInstance();
    ASSERT_TRUE(sfc->addSpriteFramesWithFile("img/ui.plist"));
    // The file is remembered as loaded under the same path it was added with.
    EXPECT_TRUE(sfc->isSpriteFramesWithFileLoaded("img/ui.plist"));
    EXPECT_EQ(sfc->getSpriteFrameCount(), 9u);
    SpriteFrame* f = sfc->getSpriteFrameByName("img/btn.png");
    ASSERT_NE(f, nullptr);
    // The frame shares the texture through the cache, under a path that includes the atlas's
    // folder.
    EXPECT_EQ(f->getTexture(), Director::getInstance()->getTextureCache()->getTextureForKey("img/ui.png"));
    EXPECT_EQ(f->getRectInPixels().origin.x, 32);
    EXPECT_EQ(f->getRectInPixels().size.width, 16);
    EXPECT_FALSE(f->isRotated());
    EXPECT_EQ(f->getOriginalSize().width, 16);
    // Bottom-left and top-right texture coordinates of the 16 x 16 region at (32, 0) of 64 x 64.
    EXPECT_FLOAT_EQ(f->uvAt(0, 0).x, 0.5f);
    // Texture coordinates count from the top, so the bottom edge has the larger v: 16 / 64 = 0.25,
    // and the top edge is 0. In x, 32 / 64 = 0.5 and 48 / 64 = 0.75.
    EXPECT_FLOAT_EQ(f->uvAt(0, 0).y, 0.25f);
    EXPECT_FLOAT_EQ(f->uvAt(1, 1).x, 0.75f);
    EXPECT_FLOAT_EQ(f->uvAt(1, 1).y, 0.0f);
    EXPECT_TRUE(logs.empty());
}

TEST_F(DataTest, AtlasFormat3RotatedTrimmedScaledAndAliases) {
    auto* sfc = SpriteFrameCache::getInstance();
    ASSERT_TRUE(sfc->addSpriteFramesWithFile("atlas/packed.plist"));
    SpriteFrame* rot = sfc->getSpriteFrameByName("rot.png");
    ASSERT_NE(rot, nullptr);
    // The original size below is that of the upright picture, 4 x 2, although the region in the
    // texture stands on end.
    EXPECT_TRUE(rot->isRotated());
    EXPECT_FLOAT_EQ(rot->getScale(), 2);
    EXPECT_FLOAT_EQ(rot->getOriginalSize().width, 4);                    // 8 px at scale 2
    EXPECT_FLOAT_EQ(rot->getOriginalSize().height, 2);
    // Stored turned clockwise in a 4 x 8 column of the 16 x 16 texture: the picture's bottom-left
    // is the column's top-left, its bottom-right the column's bottom-left.
    struct { float fx, fy, u, v; } corners[] = {{0, 0, 0, 0}, {1, 0, 0, 0.5f}, {0, 1, 0.25f, 0}, {1, 1, 0.25f, 0.5f}};
    // The column is 4 / 16 = 0.25 wide and 8 / 16 = 0.5 high in texture coordinates. Moving along
    // the picture's x changes v, and moving along its y changes u.
    for (const auto& c : corners) {
        EXPECT_FLOAT_EQ(rot->uvAt(c.fx, c.fy).x, c.u) << c.fx << "," << c.fy;
        EXPECT_FLOAT_EQ(rot->uvAt(c.fx, c.fy).y, c.v) << c.fx << "," << c.fy;
    }
    SpriteFrame* trim = sfc->getSpriteFrameByName("trim.png");
    ASSERT_NE(trim, nullptr);
    // Sizes and offsets are given in units, after dividing pixels by the scale.
    EXPECT_FLOAT_EQ(trim->getOffset().x, 0.5f);
    EXPECT_FLOAT_EQ(trim->getOffset().y, -0.5f);
    // The trimmed frame keeps its full width of 5 next to the 3 that were packed, so a sprite can
    // be laid out as if nothing had been cut off.
    EXPECT_FLOAT_EQ(trim->getOriginalSize().width, 5);
    EXPECT_FLOAT_EQ(trim->getRect().size.width, 3);
    // An alias is looked up like any other frame and leads to the region of the frame it stands
    // for.
    ASSERT_NE(sfc->getSpriteFrameByName("trim_alias.png"), nullptr);
    EXPECT_EQ(sfc->getSpriteFrameByName("trim_alias.png")->getRectInPixels().origin.x, 8);

    // A second atlas is loaded so that the removal can be seen to touch only the frames of its own
    // file.
    ASSERT_TRUE(sfc->addSpriteFramesWithFile("img/ui.plist"));
    sfc->removeSpriteFramesFromFile("atlas/packed.plist");
    EXPECT_EQ(sfc->getSpriteFrameByName("rot.png"), nullptr);
    // Aliases go together with the file that brought them.
    EXPECT_EQ(sfc->getSpriteFrameByName("trim_alias.png"), nullptr);
    EXPECT_FALSE(sfc->isSpriteFramesWithFileLoaded("atlas/packed.plist"));
    EXPECT_NE(sfc->getSpriteFrameByName("img/btn.png"), nullptr);
    // Its texture is now unused and goes with the purge; the other atlas's stays.
    AutoreleasePool::getInstance()->clear();
    Director::getInstance()->getTextureCache()->removeUnusedTextures();
    EXPECT_EQ(Director::getInstance()->getTextureCache()->getTextureForKey("atlas/packed.png"), nullptr);
    EXPECT_NE(Director::getInstance()->getTextureCache()->getTextureForKey("img/ui.png"), nullptr);
}

TEST_F(DataTest, BadAtlasesRegisterNothing) {
    // Writes one frame entry, so that a row differs only in its rectangle and what is added to it.
    auto frame = [](const std::string& rect, const std::string& extra = "") {
        return "<key>f.png</key><dict><key>frame</key><string>" + rect + "</string>" + extra + "</dict>";
    };
    auto atlas = [](const std::string& frames, const std::string& meta) {
        return "<plist><dict><key>frames</key><dict>" + frames + "</dict><key>metadata</key><dict>" + meta +
               "</dict></dict></plist>";
    };
    // Metadata that is right in itself. The texture name is relative to the plist's folder, so
    // under img/ it finds the 64 x 64 ui.png.
    const std::string ui = "<key>format</key><integer>2</integer><key>textureFileName</key><string>ui.png</string>";
    // Rows and their reasons: 60 + 16 = 76 is past the 64 pixel edge. The turned frame would fit
    // lying down, 50 + 4 = 54, but is stored 16 high and reaches 66, so the bounds check has to
    // swap the sides first.
    struct Case { const char* name; std::string text; const char* reason; } cases[] = {
        {"outside", atlas(frame("{{60,0},{16,16}}"), ui), "outside"},
        {"turned outside", atlas(frame("{{0,50},{16,4}}", "<key>rotated</key><true/>"), ui), "outside"},   // stored 4 x 16
        {"bad rect", atlas(frame("{{0,0},{16}}"), ui), "\"frame\""},
        {"junk rect", atlas(frame("{{0,0},{16,x}}"), ui), "\"frame\""},
        {"zero size", atlas(frame("{{0,0},{0,16}}"), ui), "outside"},
        {"no texture", atlas(frame("{{0,0},{16,16}}"), "<key>textureFileName</key><string>gone.png</string>"), "gone.png"},
        {"escaping texture", atlas(frame("{{0,0},{16,16}}"), "<key>textureFileName</key><string>../img/ui.png</string>"), "relative"},
        {"bad scale", atlas(frame("{{0,0},{16,16}}"), ui + "<key>scale</key><real>0</real>"), "scale"},
        {"format 1", atlas(frame("{{0,0},{16,16}}"), "<key>format</key><integer>1</integer>"), "format"},
        {"not a plist", "<dict/>", "line 1"},
        {"no frames", "<plist><dict/></plist>", "frames"},
    };
    auto* sfc = SpriteFrameCache::getInstance();
    for (const auto& c : cases) {
        // Cleared for each row, so that the count of one below covers this row alone.
        logs.clear();
        // The text comes from memory, but the path is still needed: it locates the texture, names
        // the file in the log and would be the key for removal.
        EXPECT_FALSE(sfc->addSpriteFramesWithData("img/bad.plist", reinterpret_cast<const uint8_t*>(c.text.data()),
                                                  c.text.size())) << c.name;
        // A refused atlas leaves nothing behind, neither frames nor the mark that the file was
        // loaded.
        EXPECT_EQ(sfc->getSpriteFrameCount(), 0u) << c.name;
        EXPECT_FALSE(sfc->isSpriteFramesWithFileLoaded("img/bad.plist")) << c.name;
        const auto lines = logsFrom("SpriteFrameCache");
        // Exactly one line, asserted because the next lines index it.
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_NE(lines[0].find("img/bad.plist"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << c.name << ": " << lines[0];
    }
    EXPECT_FALSE(sfc->addSpriteFramesWithFile("img/missing.plist"));
}

TEST_F(DataTest, LaterAtlasKeepsAFrameNameItTookOver) {
    auto* sfc = SpriteFrameCache::getInstance();
    // The same text is registered under two file names, so both atlases claim same.png.
    const std::string a = "<plist><dict><key>frames</key><dict><key>same.png</key><dict><key>frame</key>"
                          "<string>{{0,0},{8,8}}</string></dict></dict><key>metadata</key><dict>"
                          "<key>textureFileName</key><string>ui.png</string></dict></dict></plist>";
    ASSERT_TRUE(sfc->addSpriteFramesWithData("img/a.plist", reinterpret_cast<const uint8_t*>(a.data()), a.size()));
    ASSERT_TRUE(sfc->addSpriteFramesWithData("img/b.plist", reinterpret_cast<const uint8_t*>(a.data()), a.size()));
    // Taken after the second load, so this is the frame now registered under the name.
    SpriteFrame* fromB = sfc->getSpriteFrameByName("same.png");
    // The first file no longer owns the name. Removing whatever names its plist lists would take
    // away a frame that the second atlas still provides.
    sfc->removeSpriteFramesFromFile("img/a.plist");
    EXPECT_EQ(sfc->getSpriteFrameByName("same.png"), fromB);
    // The owner's removal does take it out.
    sfc->removeSpriteFramesFromFile("img/b.plist");
    EXPECT_EQ(sfc->getSpriteFrameByName("same.png"), nullptr);
}

TEST_F(TextureTest, UploadedPicturesDropTheirPixelsAndReadThemAgain) {
    Data png = FileUtils::getInstance()->getDataFromFile("img/hd.png");
    Texture2D* file = cache()->addImage("img/hd.png");
    // The same PNG bytes under a key that is no file path, so its pixels cannot be read again from
    // disk by that name.
    Texture2D* embedded = cache()->addImageData("embedded", png.getBytes(), png.getSize());
    Texture2D* made = Texture2D::createWithPixels(1, 1, {9, 9, 9, 255}, 1, true);
    ASSERT_TRUE(file && embedded && made);
    // A copy of the 8 x 4 pixels at four bytes each, needed because the originals are dropped
    // below.
    const std::vector<uint8_t> first(file->getPixels(), file->getPixels() + 8 * 4 * 4);
    // Taken before the upload, so only decoding caused by the steps below is counted.
    const size_t decodes = Texture2D::decodeCount("img/hd.png");
    // Tells the textures that the renderer has its copy, which lets go of pixels that can be
    // decoded again.
    for (Texture2D* t : {file, embedded, made}) t->didUpload();
    EXPECT_FALSE(file->hasPixels());
    EXPECT_FALSE(embedded->hasPixels());
    EXPECT_TRUE(made->hasPixels()) << "pixels made in memory are their only copy";
    for (Texture2D* t : {file, embedded}) {
        // The pixels must be asked for before they are read, since the pointer has nothing behind
        // it after the drop.
        ASSERT_TRUE(t->ensurePixels());
        EXPECT_EQ(std::vector<uint8_t>(t->getPixels(), t->getPixels() + first.size()), first);
    }
    // One more decode under the file's name. The embedded picture is decoded again too, but does
    // not count towards this file.
    EXPECT_EQ(Texture2D::decodeCount("img/hd.png"), decodes + 1);
}

TEST_F(TextureTest, APrefetchedPictureIsTheSameAsOneLoadedThereAndThen) {
    cache()->prefetch("img/hd.png");
    cache()->prefetch("img/none.png");                      // missing: addImage says so
    // Takes over the prefetched picture, and nothing in the result may show that it was decoded
    // early.
    Texture2D* t = cache()->addImage("img/hd.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getPixelsWide(), 8);
    EXPECT_FLOAT_EQ(t->getScale(), 2);
    const std::vector<uint8_t> early(t->getPixels(), t->getPixels() + 8 * 4 * 4);
    // Empties the cache, so the next call has to load the picture without a prefetch to compare
    // with.
    cache()->removeAllTextures();
    Texture2D* again = cache()->addImage("img/hd.png");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(again->getPixels(), again->getPixels() + early.size()), early);
    EXPECT_EQ(cache()->addImage("img/none.png"), nullptr);
    // The failed prefetch stays silent, so the one line comes from addImage and the failure is not
    // reported twice.
    EXPECT_EQ(logsFrom("TextureCache").size(), 1u);
    int w = 0, h = 0;
    EXPECT_EQ(again->getHalfPixels(w, h), nullptr) << "halved only when asked";

    // asked, a 2x picture is halved on the decoding thread too, and the copy goes with the upload
    cache()->removeAllTextures();
    // Has to be set before the prefetch, because the halves are made while the picture is decoded.
    cache()->setPrefetchHalves(true);
    cache()->prefetch("img/hd.png");
    Texture2D* halved = cache()->addImage("img/hd.png");
    // The cache is shared, so the setting is put back as soon as the picture is loaded, before an
    // assertion can leave the test.
    cache()->setPrefetchHalves(false);
    ASSERT_NE(halved, nullptr);
    const uint8_t* half = halved->getHalfPixels(w, h);
    ASSERT_NE(half, nullptr);
    int rw = 0, rh = 0;
    // Must match byte for byte what reducePixels makes of the full picture, 8 x 4 down to 4 x 2,
    // so both ways of halving look the same on screen.
    EXPECT_EQ(std::vector<uint8_t>(half, half + size_t(w) * h * 4), Texture2D::reducePixels(early.data(), 8, 4, 2, rw, rh));
    EXPECT_EQ(w, rw);
    EXPECT_EQ(h, rh);
    halved->didUpload();
    // After the upload the pointer is null again, so callers must not keep the one they got
    // before.
    EXPECT_EQ(halved->getHalfPixels(w, h), nullptr);
}
