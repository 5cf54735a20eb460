// Reading a level through the game's renderer: what a level leaves in the game, its version rules, its size
// checks and its faults; and the scenery with the billboards drawn where the level puts them.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "support/GameFixture.h"
#include "support/LevelFiles.h"
#include "support/Raised.h"
#include "targets/BillboardSprite.h"
#include "targets/LevelReader.h"

namespace {

constexpr uint32_t kSky = 0x2040C0, kWall = 0xC08040, kMagenta = 0xFF00FF, kTarget = 0x20E020;

// The scenery: a wall with a hole (x 100 to 299, y 100 to 399) through which the sky of the background shows;
// the depth picture puts the wall at depth 40 and the hole at 0.
class ReadLevelTest : public gametest::GameRendererFixture {
  protected:
    void SetUp() override
    {
        gametest::GameRendererFixture::SetUp();
        LoadTestTexts({{3, "No picture %s."},
                       {20, "Wrong level picture size."},
                       {25, "No file %s."},
                       {27, "Not a picture."},
                       {28, "Key %s missing in [%s]."},
                       {29, "Version %u: %s"},
                       {48, "too new"}});
        Picture("Data/LevelImage/level.bmp", 800, 600,
                [](int x, int y) { return InHole(x, y) ? kMagenta : kWall; });
        Picture("Data/LevelImage/LevelBackground/sky.bmp", 800, 600, [](int, int) { return kSky; });
        dir.Write(
            "Data/LevelImage/DepthBuffer/depth.bmp",
            gametest::DepthBmp(800, 600, [](int x, int y) -> uint8_t { return InHole(x, y) ? 0 : 40; }));
        Picture("Data/BillboardGfx/green.bmp", 32, 64, [](int, int) { return kTarget; });
        Picture("Data/BillboardGfx/NoExchange/gag.bmp", 16, 16, [](int, int) { return 0xFFFF00; });
    }
    static bool InHole(int x, int y) { return x >= 100 && x < 300 && y >= 100 && y < 400; }
    void Picture(const std::string& path, int w, int h, const std::function<uint32_t(int, int)>& colour)
    {
        dir.Write(path, gametest::Bmp24(w, h, colour));
    }

    // A level file from sections of "key=value" lines; the settings come first.
    std::string Level(unsigned version, const std::map<std::string, std::string>& sections,
                      const std::string& settings = "LevelImage=level.bmp\r\nBackgroundImage=sky.bmp\r\n"
                                                    "DepthImage=depth.bmp\r\nMusic=none.ogg\r\n")
    {
        dir.Write("Data/Level/test.lvl", gametest::LevelText(version, sections, settings));
        return "Data\\Level\\test.lvl";
    }
    static std::string Template(const std::string& image, int score, const std::string& type)
    {
        return gametest::TemplateKeys(image, score, type);
    }
    static std::string Billboard(unsigned id, int x, int y, unsigned layer)
    {
        gametest::BillboardKeys keys;
        keys.templateId = id, keys.x = x, keys.y = y, keys.layer = layer;
        return keys.Text();
    }
    static std::string Group(const std::string& ids, const std::string& focus = "")
    {
        return gametest::GroupKeys(ids, focus);
    }
};

} // namespace

TEST_F(ReadLevelTest, LevelLeavesItsListsInTheGame)
{
    const std::string path =
        Level(7, {{"Template0", Template("green.bmp", 100, "EnemyEasy")},
                  {"Template1", Template("gag.bmp", 500, "Gag")},
                  {"Template2", Template("green.bmp", 100, "FriendHard")},
                  {"Billboard0", Billboard(0, 150, 200, 20)},
                  {"Billboard1", Billboard(1, 400, 500, 3)},
                  {"Billboard2", Billboard(2, 180, 220, 3)},
                  {"Billboard3", Billboard(0, 120, 150, 20)},
                  {"Billboard5", Billboard(0, 0, 0, 1)},
                  {"BillboardGroup0", Group("0 1 2", "FocusCnt=3\r\nFocus0=SniperTime\r\n"
                                                     "Focus1=Sniper\r\nFocus2=Normal\r\n")},
                  {"BillboardGroup1", Group("", "FocusCnt=0\r\n")}});
    ASSERT_EQ(RaisedBuffer([&] { renderer.LoadLevel(path); }), "(nothing raised)");
    EXPECT_EQ(renderer.Scenario(), 0u);
    EXPECT_EQ(renderer.MusicName(), "none.ogg");
    ASSERT_EQ(renderer.Templates().size(), 3u);
    ASSERT_EQ(renderer.Billboards().size(), 4u); // Billboard5 follows a gap: not read
    ASSERT_EQ(renderer.Groups().size(), 2u);
    EXPECT_EQ(renderer.Billboards()[1]->Type(), static_cast<uint32_t>(Gag));
    // The drawing list by depth, equal depths in arrival order.
    std::vector<const BillboardSprite*> order;
    for (const auto& [depth, target] : renderer.Targets())
        order.push_back(target);
    const auto& b = renderer.Billboards();
    EXPECT_EQ(order, (std::vector<const BillboardSprite*>{b[1].get(), b[2].get(), b[0].get(), b[3].get()}));
    // The gag is left out of its group; the focus names match whole names only.
    const BillboardPlayGroup& group = *renderer.Groups()[0];
    EXPECT_EQ(group.Members(), (std::vector<BillboardSprite*>{b[0].get(), b[2].get()}));
    EXPECT_EQ(group.Focus(), (std::vector<uint32_t>{4, 5}));
    EXPECT_TRUE(renderer.Groups()[1]->Members().empty());
    EXPECT_EQ(renderer.DepthPicture().At(150, 200), 0);
    EXPECT_EQ(renderer.DepthPicture().At(50, 50), 40);
    EXPECT_EQ(renderer.LevelWidth(), 800u);
}

TEST_F(ReadLevelTest, OlderVersionsReadLayersTypesAndFocusTheirWay)
{
    struct Case {
        unsigned version;
        unsigned layer;
        unsigned expectedLayer;
    };
    for (const Case& c : {Case{4, 1, 1}, Case{3, 1, 0}, Case{3, 0, 0}, Case{2, 5, 4}}) {
        renderer.LoadLevel(
            Level(c.version, {{"Template0", "Image=green.bmp\r\nScore=100\r\nType=FriendHard\r\n"},
                              {"Template1", "Image=green.bmp\r\nScore=0\r\nType=Unknown\r\n"},
                              {"Billboard0", Billboard(0, 150, 200, c.layer)},
                              {"BillboardGroup0", Group("0", "FocusCnt=1\r\nFocus0=Duel\r\n")}}));
        EXPECT_EQ(renderer.Billboards()[0]->Layer(), c.expectedLayer) << "version " << c.version;
        // Below version 3 the type comes from the score; from 3 on from its name.
        const uint32_t type = c.version >= 3 ? FriendHard : EnemyNormal;
        EXPECT_EQ(renderer.Templates()[0]->Type(), type) << "version " << c.version;
        EXPECT_EQ(renderer.Templates()[1]->Type(), c.version >= 3 ? EnemyEasy : FriendHard);
        EXPECT_TRUE(renderer.Groups()[0]->Focus().empty()) << "version " << c.version;
        // Below version 4 the scenario is always 1.
        EXPECT_EQ(renderer.Scenario(), c.version >= 4 ? 0u : 1u);
    }
}

TEST_F(ReadLevelTest, BrokenLevelsEndInTheirFatalErrors)
{
    Picture("Data/LevelImage/narrow.bmp", 799, 600, [](int, int) { return kWall; });
    Picture("Data/LevelImage/tall.bmp", 800, 601, [](int, int) { return kWall; });
    Picture("Data/LevelImage/wide.bmp", 900, 600, [](int, int) { return kWall; });
    dir.Write("Data/BillboardGfx/broken.bmp", "BM broken");
    const std::string settings = "BackgroundImage=sky.bmp\r\nMusic=none.ogg\r\n";
    struct Case {
        const char* name;
        std::function<std::string()> level;
        std::string expected;
    };
    const Case cases[] = {
        {"level picture too narrow", [&] { return Level(7, {}, settings + "LevelImage=narrow.bmp\r\n"); },
         "Wrong level picture size."},
        {"level picture too high", [&] { return Level(7, {}, settings + "LevelImage=tall.bmp\r\n"); },
         "Wrong level picture size."},
        {"depth picture of another width",
         [&] { return Level(7, {}, settings + "LevelImage=wide.bmp\r\nDepthImage=depth.bmp\r\n"); },
         "Wrong level picture size."},
        {"version too new", [&] { return Level(8, {}); }, "Version 8: too new"},
        {"template picture in neither folder",
         [&] {
             return Level(7, {{"Template0", Template("nowhere.png", 1, "Gag")}});
         },
         "No picture Data\\BillboardGfx\\nowhere.png."},
        {"template picture not a picture",
         [&] {
             return Level(7, {{"Template0", Template("broken.bmp", 1, "Gag")}});
         },
         "Not a picture."},
        {"missing key",
         [&] {
             return Level(7, {{"Template0", "Image=green.bmp\r\nType=Gag\r\n"}});
         },
         "Key Score missing in [Template0]."},
        {"settings missing",
         [&] {
             dir.Write("Data/Level/test.lvl", "[Template0]\r\nScore=1\r\n");
             return std::string("Data\\Level\\test.lvl");
         },
         "Key Version missing in []."},
    };
    for (const Case& c : cases) {
        const std::string path = c.level();
        EXPECT_EQ(RaisedText([&] { renderer.LoadLevel(path); }), c.expected) << c.name;
    }
    EXPECT_EQ(RaisedText([&] { renderer.LoadLevel("Data\\Level\\missing.lvl"); }),
              "No file Data\\Level\\missing.lvl.");
    // Numbers beyond their lists are the standard library's out-of-range error.
    const std::string beyond = Level(
        7, {{"Template0", Template("green.bmp", 1, "EnemyEasy")}, {"Billboard0", Billboard(1, 0, 0, 1)}});
    EXPECT_THROW(renderer.LoadLevel(beyond), std::out_of_range);
    const std::string member = Level(7, {{"Template0", Template("green.bmp", 1, "EnemyEasy")},
                                         {"Billboard0", Billboard(0, 0, 0, 1)},
                                         {"BillboardGroup0", Group("0 1")}});
    EXPECT_THROW(renderer.LoadLevel(member), std::out_of_range);
}

TEST_F(ReadLevelTest, SceneryAndTargetsAreDrawnWhereTheLevelPutsThem)
{
    // A target half in the hole (behind the wall at depth 40 on its right part) and one in front of the wall.
    renderer.LoadLevel(Level(7, {{"Template0", Template("green.bmp", 100, "EnemyEasy")},
                                 {"Billboard0", Billboard(0, 280, 200, 20)},
                                 {"Billboard1", Billboard(0, 500, 200, 60)}}));
    for (const auto& billboard : renderer.Billboards())
        billboard->PlaceAtRest(renderer);
    renderer.Render();
    const std::vector<uint32_t> frame = Frame();
    // The pictures pass through 16-bit textures: a colour is matched within their rounding.
    auto is = [&](int x, int y, uint32_t colour) {
        const uint32_t pixel = frame[static_cast<size_t>(y) * 800 + x];
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) -
                         static_cast<int>((colour >> shift) & 0xFF)) > 8)
                return false;
        return true;
    };
    // Background through the hole, the wall around it.
    EXPECT_TRUE(is(150, 150, kSky));
    EXPECT_TRUE(is(50, 50, kWall));
    // The target in the hole, hidden where the wall stands in front of it.
    EXPECT_TRUE(is(290, 230, kTarget));
    EXPECT_TRUE(is(305, 230, kWall));
    // The target on a nearer layer stands in front of the wall.
    EXPECT_TRUE(is(515, 230, kTarget));
}
