// The image cache across document loads: reuse, ageing and purging, usage counts, shared animated GIFs.

#include <gtest/gtest.h>

#include "image_test_support.h"
#include "image/gif_image.h"
#include "image/image_cache.h"

namespace lumora::image {
namespace {

class ImageCache : public ::testing::Test {
 protected:
  void SetUp() override {
    // A plain 6 x 4 PNG, and a BMP whose only red pixel sits at the lower left corner (0, 3),
    // where the lower-left transparency mask picks its colour.
    ASSERT_EQ(testing::run("convert -size 6x4 xc:teal '" + (dir_ / "a.png").string() + "'"), 0);
    ASSERT_EQ(
        testing::run("convert -size 6x4 xc:navy -fill red -draw 'point 0,3' BMP3:'" + (dir_ / "b.bmp").string() + "'"),
        0);
    std::filesystem::copy_file(testing::gifFixtures() / "loop0.gif", dir_ / "anim.gif");
  }
  // One image element of a page asking for `name`.
  TImage load(const std::string& name, bool* fromCache = nullptr, int transparency = 0,
              std::shared_ptr<TMask>* maskOut = nullptr) {
    bool cached = false;
    std::shared_ptr<TMask> mask;
    TImage image = loadImageWithCache(cache_, (dir_ / name).string(), transparency, cached, mask);
    if (fromCache) *fromCache = cached;
    if (maskOut) *maskOut = mask;
    return image;
  }
  std::string key(const std::string& name) { return TStringBitmapList::makeKey((dir_ / name).string()); }
  // The document is left: its elements give their pictures back, and the next load ages the cache.
  void nextPage(std::initializer_list<std::string> shown) {
    // An element that showed a picture twice releases it twice, once per load.
    for (const auto& name : shown) cache_.ReleaseImage(key(name));
    cache_.AgeAndPurge();
  }

  lumora::testing::TempDir dir_;
  TStringBitmapList cache_;
};

TEST_F(ImageCache, ReusesPicturesAcrossPageLoads) {
  bool fromCache = true;
  TImage first = load("a.png", &fromCache);
  ASSERT_TRUE(first.Bitmap);
  EXPECT_FALSE(fromCache);
  EXPECT_EQ(cache_.Item(cache_.indexOf(key("a.png"))).UsageCount, 1);
  TImage second = load("a.png", &fromCache);  // a second element on the same page
  EXPECT_TRUE(fromCache);
  EXPECT_EQ(second.Bitmap, first.Bitmap);
  EXPECT_EQ(cache_.Item(cache_.indexOf(key("a.png"))).UsageCount, 2);

  nextPage({"a.png", "a.png"});
  // Releasing does not remove the picture; it only drops the usage count to 0, so the next page
  // can reuse it.
  EXPECT_EQ(cache_.Item(cache_.indexOf(key("a.png"))).UsageCount, 0);
  TImage again = load("a.png", &fromCache);
  EXPECT_TRUE(fromCache);
  EXPECT_EQ(again.Bitmap, first.Bitmap);
  // A hit from the cache resets the item's age to 0.
  EXPECT_EQ(cache_.Item(cache_.indexOf(key("a.png"))).AccessAge, 0);
}

TEST_F(ImageCache, SourcesDifferingInCaseShareOneItem) {
  TImage lower = load("a.png");
  bool fromCache = false;
  int transparency = 0;
  std::shared_ptr<TMask> mask;
  // The key ignores case and the surrounding spaces, so this name hits the cached item without the
  // file being read again.
  std::string upper = "  " + (dir_ / "A.PNG").string() + " ";
  TImage other = loadImageWithCache(cache_, upper, transparency, fromCache, mask);
  EXPECT_TRUE(fromCache);
  EXPECT_EQ(other.Bitmap, lower.Bitmap);
  EXPECT_EQ(cache_.count(), 1);
}

TEST_F(ImageCache, UnusedPicturesAgeOutAfterTheLimit) {
  struct Case {
    int limit;
    int survivingLoads;
  } cases[] = {{0, 0}, {1, 1}, {4, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE("limit " + std::to_string(c.limit));
    cache_.Clear();
    cache_.SetCacheLimit(c.limit);
    load("a.png");
    nextPage({"a.png"});
    // A released item survives `limit` more ageings and is removed by the next one. With limit 0,
    // the ageing in nextPage already removes it; with limit 1, it survives that ageing and one
    // more, then goes.
    for (int i = 1; i <= c.survivingLoads; ++i) {
      EXPECT_EQ(cache_.indexOf(key("a.png")) >= 0, true) << "after " << i << " loads";
      cache_.AgeAndPurge();
    }
    EXPECT_EQ(cache_.indexOf(key("a.png")), -1);
    bool fromCache = true;
    load("a.png", &fromCache);
    EXPECT_FALSE(fromCache);  // decoded again
  }
}

TEST_F(ImageCache, PicturesInUseAreNeverPurged) {
  cache_.SetCacheLimit(0);
  TImage kept = load("a.png");
  load("b.bmp");
  nextPage({"b.bmp"});  // a.png's element lives on (a frame that was not reloaded)
  for (int i = 0; i < 10; ++i) cache_.AgeAndPurge();
  EXPECT_GE(cache_.indexOf(key("a.png")), 0);
  EXPECT_EQ(cache_.indexOf(key("b.bmp")), -1);
  // a.png was aged once in nextPage and ten times here. Its age still counts while it is in use,
  // but an item in use is not purged.
  EXPECT_EQ(cache_.Item(cache_.indexOf(key("a.png"))).AccessAge, 11);
}

TEST_F(ImageCache, SetCacheLimitPurgesOlderUnusedItems) {
  EXPECT_EQ(cache_.cacheLimit(), 4);
  load("a.png");
  load("b.bmp");
  nextPage({"a.png"});
  cache_.AgeAndPurge();
  // Lowering the limit to 2 purges a.png at once because its age of 3 is over the limit; b.bmp
  // stays because it is still in use.
  cache_.AgeAndPurge();  // both are 3 loads old; b.bmp is still in use
  cache_.SetCacheLimit(2);
  EXPECT_EQ(cache_.indexOf(key("a.png")), -1);
  EXPECT_GE(cache_.indexOf(key("b.bmp")), 0);
  EXPECT_EQ(cache_.cacheLimit(), 2);
}

TEST_F(ImageCache, AddImageKeepsTheFirstItemForAKey) {
  auto item = std::make_unique<TBitmapItem>();
  item->Image.Bitmap = std::make_shared<TBitmap>(2, 2);
  EXPECT_TRUE(cache_.AddImage("X", std::move(item)));
  auto duplicate = std::make_unique<TBitmapItem>();
  auto other = std::make_shared<TBitmap>(3, 3);
  duplicate->Image.Bitmap = other;
  EXPECT_FALSE(cache_.AddImage("X", std::move(duplicate)));
  EXPECT_EQ(GetImageWidth(cache_.Item(0).Image), 2);
  // The rejected item is destroyed, so only the test still holds `other`.
  EXPECT_EQ(other.use_count(), 1);  // the caller's picture is untouched
}

TEST_F(ImageCache, LowerLeftMaskIsMadeOnceAndShared) {
  std::shared_ptr<TMask> first, second, plain;
  int transparency = kLowerLeftColor;
  load("b.bmp", nullptr, transparency, &first);
  ASSERT_TRUE(first);
  // The mask takes its colour from the lower-left pixel, so that red corner pixel is transparent.
  EXPECT_TRUE(first->transparentAt(0, 3));
  load("b.bmp", nullptr, kLowerLeftColor, &second);
  // The second load reuses the mask stored with the item instead of building a new one.
  EXPECT_EQ(second, first);
  EXPECT_EQ(cache_.Item(cache_.indexOf(key("b.bmp"))).Transparency, kLowerLeftColor);
}

TEST_F(ImageCache, AnimatedGifsShareOneStrip) {
  TImage a = load("anim.gif");
  bool fromCache = false;
  TImage b = load("anim.gif", &fromCache);
  ASSERT_TRUE(a.Gif);
  EXPECT_TRUE(fromCache);
  EXPECT_EQ(a.Gif, b.Gif);
  // Each element animates its own copy.
  auto copyA = CopyGif(*a.Gif), copyB = CopyGif(*b.Gif);
  // Copies share the decoded frame strip but keep their own current frame, so advancing one leaves
  // the other at frame 1.
  EXPECT_EQ(copyA->Strip, copyB->Strip);
  copyA->SetCurrentFrame(3);
  EXPECT_EQ(copyB->CurrentFrame, 1);
  std::weak_ptr<const ThtBitmap> strip = a.Gif->Strip;
  a = b = {};
  cache_.Clear();
  // The copies still hold the strip after the cache and the images let go; it is freed only when
  // the last copy goes.
  EXPECT_FALSE(strip.expired());
  copyA.reset();
  copyB.reset();
  EXPECT_TRUE(strip.expired());
}

TEST_F(ImageCache, FailedPicturesAreNotCached) {
  // A valid PNG signature followed by junk fails in decoding. A missing file and an empty name
  // fail earlier, and none of the three leaves an item in the cache.
  lumora::testing::writeFile(dir_ / "broken.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(30, 'x'));
  EXPECT_FALSE(load("broken.png"));
  EXPECT_FALSE(load("missing.gif"));
  EXPECT_FALSE(load(""));
  EXPECT_EQ(cache_.count(), 0);
}

}  // namespace
}  // namespace lumora::image
