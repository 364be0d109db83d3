// End-to-end tests of what zanto shows: title, intro, a frame of play, the status line,
// "Game Over" and the ending, checked pixel by pixel in --shot pictures.
#include <gtest/gtest.h>

#include <array>

#include "levels.h"
#include "pictures.h"

namespace {

using namespace game_test;

// The finished run together with the picture it left, so a test can check the exit code and the
// pixels of the same run.
struct Shot {
    test::RunResult result;
    test::IndexedImage image;
};

// Plays the whole game once from its start and reads back the picture taken at the given refresh.
// The arguments come by value because the --shot option is appended to them. A second call on the
// same GameDir writes over shot.png, so the image is loaded into memory before returning.
Shot shoot(const GameDir& game, std::vector<std::string> args, const std::string& keys,
           long refresh) {
    args.push_back("--shot");
    args.push_back(std::to_string(refresh) + ":" + (game / "shot.png").string());
    Shot shot{game.play(args, keys), {}};
    shot.image = test::read_png(game / "shot.png");
    return shot;
}

void expect_text(const test::IndexedImage& image, const GameDir& game, int x, int y,
                 const std::string& text) {
    const Font font(game / "zanto.fnt");
    // The count of compared pixels guards against an empty success: with nothing compared there
    // would be no mismatches either, and the first check alone would pass.
    int checked = 0;
    EXPECT_EQ(text_mismatches(image, font, x, y, text, &checked), 0) << text;
    EXPECT_GT(checked, 0) << text;
}

constexpr bool kMirrored = true;

// The parameter high counts tiles stacked downwards, 14 pixels each: the hero is tile 53 with high
// 2, so at y 106 he reaches down to y 134, where the floor begins.
void expect_tile(const test::IndexedImage& image, const GameDir& game, int tile, int high, int x,
                 int y, bool mirrored = false) {
    const Sheet sheet(game / "zanto.dat");
    int checked = 0;
    EXPECT_EQ(tile_mismatches(image, sheet, tile, high, x, y, &checked, mirrored), 0)
        << "tile " << tile;
    EXPECT_GT(checked, 0) << "tile " << tile;
}

// A table colour as the PNG shows it after a fade-in: the last fade step scales it by
// (v * 100 / 63) * 63 / 100, the DAC keeps 6 bits, and the shot widens them again.
std::array<std::uint8_t, 3> rgb(int r, int g, int b) {
    const auto shown = [](int v) {
        // Each division drops its remainder, so the order of the steps matters. For 120: 12000 /
        // 63 = 190, 190 * 63 / 100 = 119, 119 >> 2 = 29, and 29 widened is 116 | 1 = 117. For 255
        // the steps give 404, 254, 63 and 255 again.
        const int dac = ((v * 100 / 63) * 63 / 100) >> 2;
        return static_cast<std::uint8_t>(dac << 2 | dac >> 4);
    };
    return {shown(r), shown(g), shown(b)};
}

TEST(Screens, Title) {
    GameDir game;
    game.level(0, plain_level());
    // Refresh 100 lies in the title's hold, after the 64 refreshes of the fade-in, so the colours
    // are at full strength. Esc at 2000 only ends the run long after the picture.
    const Shot shot = shoot(game, {}, key_at(2000, "down", "Esc"), 100);
    const auto& image = shot.image;
    expect_text(image, game, 70, 90, "ZANTO (c) Zanto Team");
    expect_tile(image, game, 76, 1, 140, 60);
    expect_tile(image, game, 12, 1, 60, 189);  // the logo's bottom row, cut at the edge
    expect_tile(image, game, 8, 1, 160, 119);
    // The background's colour index grows with x and starts again after 33 columns: x 0 gives 202,
    // x 32 gives 234 and x 33 gives 202 again.
    EXPECT_EQ(image.at(0, 0), 202);
    EXPECT_EQ(image.at(32, 0), 234);
    EXPECT_EQ(image.at(33, 0), 202);
    // Red and green climb by 15 per index from 202 to 218, where 16 * 15 = 240. Index 219 repeats
    // 240, and the ramp then falls back to 15 at 234, which joins up with 202 when the columns
    // wrap.
    EXPECT_EQ(image.palette[202], rgb(0, 0, 255));
    EXPECT_EQ(image.palette[210], rgb(120, 120, 255));
    EXPECT_EQ(image.palette[218], rgb(240, 240, 255));
    EXPECT_EQ(image.palette[219], rgb(240, 240, 255));
    EXPECT_EQ(image.palette[234], rgb(15, 15, 255));
    EXPECT_EQ(image.palette[250], rgb(255, 255, 0));
}

TEST(Screens, WorldIntro) {
    GameDir game;
    game.level(0, plain_level());
    // With -S the intro is the first picture, so refresh 100 falls after its own fade-in.
    const Shot shot = shoot(game, {"-S"}, key_at(2000, "down", "Esc"), 100);
    expect_text(shot.image, game, 130, 90, "World 1");
    expect_tile(shot.image, game, 76, 1, 150, 60);
    // The same up-and-down ramp as on the title, but in blue alone over black: index 203 is one
    // step of 15 and 218 is sixteen, or 240.
    EXPECT_EQ(shot.image.palette[202], rgb(0, 0, 0));
    EXPECT_EQ(shot.image.palette[203], rgb(0, 0, 15));
    EXPECT_EQ(shot.image.palette[218], rgb(0, 0, 240));
    EXPECT_EQ(shot.image.palette[219], rgb(0, 0, 240));
    EXPECT_EQ(shot.image.palette[234], rgb(0, 0, 15));
}

// The refresh of the tenth intro isn't known beforehand, so the game is played twice with the same
// keys: once for the trace that tells the time, then again for the picture.
TEST(Screens, WorldIntroOfTheTenthLevel) {
    GameDir game;
    for (int n = 0; n < 10; ++n) game.level(n, plain_level());
    const std::vector<std::string> args = {"-S", "-FEXNUPA4"};
    // F10 goes down at refresh 0 and isn't released, so together with the switch it ends a level
    // on each pass: pass 0 leads to the second level and pass 8 to the tenth.
    const std::string keys = key_at(0, "down", "F10") + key_at(200000, "down", "Space");
    game.play(args, keys);
    const auto passes = game.trace();
    // Stops the test before passes[7] is read from a trace that is too short.
    ASSERT_EQ(passes.size(), 9u);
    // Pass 8 loads the tenth level: its intro is faded in 64 refreshes after pass 7.
    const Shot shot = shoot(game, args, keys, passes[7].retrace + 64 + 50);
    expect_text(shot.image, game, 130, 90, "World 10");
}

TEST(Screens, FrameOfPlay) {
    GameDir game;
    game.level(0, plain_level());
    // The picture is taken five refreshes into play, while the hero still stands at his start. Esc
    // waits for pass 20 so that the game is still running then.
    const Shot shot =
        shoot(game, {"-S"}, key_for_pass(20, "down", "Esc"), first_pass_retrace() + 5);
    // The hero's y of 266 is the top of his lower tile: 266 - 146 = 120 on the screen, and his
    // upper tile starts 14 pixels higher, at 106.
    expect_tile(shot.image, game, 53, 2, 100, 106);  // the hero, camera (0, 146)
    // Sixteen tiles of 20 pixels fill the 320-pixel width. The floor in row 20 is drawn at 20 * 14
    // - 146 = 134.
    for (int c = 0; c < 16; ++c) expect_tile(shot.image, game, 31, 1, 20 * c, 134);
}

TEST(Screens, HeroTurnsLeft) {
    GameDir game;
    game.level(0, plain_level());
    // Left is held during pass 0 alone, which moves the hero one pixel, from 100 to 99. He must
    // still face left in the later frame, when he has stopped.
    const Shot shot = shoot(game, {"-S"},
                            key_for_pass(0, "down", "Left") + key_for_pass(1, "up", "Left") +
                                key_for_pass(20, "down", "Esc"),
                            first_pass_retrace() + 5);
    expect_tile(shot.image, game, 53, 2, 99, 106, kMirrored);
}

// Two games differ only in the odd records, and their whole pictures must be equal. The records
// sit in columns 8 to 13, inside the first view, so anything drawn for them would show.
TEST(Screens, HighTileNumbersAndUnknownEnemyKindsDrawNothing) {
    const std::string keys = key_for_pass(20, "down", "Esc");
    Level odd = plain_level();
    odd.add(tile(8, 19, 100)).add(tile(9, 18, 150)).add(tile(10, 19, 254));
    odd.add_enemy(enemy(12, 19, 9)).add_enemy(enemy(13, 19, -2));
    GameDir with_odd, plain;
    with_odd.level(0, odd);
    plain.level(0, plain_level());
    const long refresh = first_pass_retrace() + 5;
    const Shot a = shoot(with_odd, {"-S"}, keys, refresh);
    const Shot b = shoot(plain, {"-S"}, keys, refresh);
    EXPECT_EQ(a.image.pixels, b.image.pixels);
}

TEST(Screens, StatusLineWithSwitch) {
    GameDir game;
    game.level(0, plain_level());
    const Shot shot =
        shoot(game, {"-S", "-t"}, key_for_pass(20, "down", "Esc"), first_pass_retrace() + 5);
    // Lower-case -t turns the status line on without Tab. The "0/1" below shows that plain_level
    // has one coin to collect.
    expect_text(shot.image, game, 250, 181, "Lives 5");
    expect_text(shot.image, game, 35, 181, "0/1");
    expect_tile(shot.image, game, 29, 1, 10, 180);
}

// Returns the count instead of checking it, because the caller needs a match in some frames and a
// clear mismatch in others.
int status_mismatches(const Shot& shot, const GameDir& game, int* checked) {
    const Font font(game / "zanto.fnt");
    return text_mismatches(shot.image, font, 250, 181, "Lives 5", checked);
}

// Tab is down for passes 2 to 5, and Right joins it at pass 3, so the line must also stay while
// the hero walks.
TEST(Screens, StatusLineWhileTabIsHeld) {
    const std::string keys = key_for_pass(2, "down", "Tab") + key_for_pass(3, "down", "Right") +
                             key_for_pass(6, "up", "Tab") + key_for_pass(20, "down", "Esc");
    struct Case {
        int pass;
        bool shown;
    };
    // The four passes are the edges of that span: the last frame without the line, the first and
    // the last with it, and the first without it again. Each case plays a fresh game.
    for (const Case c : {Case{1, false}, Case{2, true}, Case{5, true}, Case{6, false}}) {
        GameDir game;
        game.level(0, plain_level());
        const Shot shot = shoot(game, {"-S"}, keys, first_pass_retrace() + c.pass);
        int checked = 0;
        const int wrong = status_mismatches(shot, game, &checked);
        // A frame without the line may match some of the text's pixels by chance, so more than
        // half of them must differ instead of all.
        if (c.shown)
            EXPECT_EQ(wrong, 0) << "pass " << c.pass;
        else
            EXPECT_GT(wrong, checked / 2) << "pass " << c.pass;
    }
}

// The coin lies in the hero's path at column 8, which is x 160. Both games get the same keys and
// differ only by that coin, so the one without it shows what the cell should look like afterwards.
TEST(Screens, CoinSparklesAway) {
    Level level = plain_level().add(tile(8, 19, 29));
    const std::string keys = key_for_pass(0, "down", "Right") + key_for_pass(110, "up", "Right") +
                             key_for_pass(140, "down", "Esc");
    GameDir with_coin, without_coin;
    with_coin.level(0, level);
    without_coin.level(0, plain_level());
    // Right is held for 110 passes of one pixel, taking the hero from 100 to 210. Refresh 130
    // comes after he stops and before Esc at pass 140.
    const long later = first_pass_retrace() + 130;
    const Shot gone = shoot(with_coin, {"-S"}, keys, later);
    const Shot never = shoot(without_coin, {"-S"}, keys, later);
    // The hero stopped at x 210 with the camera at 10: the coin's cell, at screen (150, 120),
    // is as if there never was a coin.
    for (int y = 120; y < 134; ++y)
        for (int x = 150; x < 170; ++x) ASSERT_EQ(gone.image.at(x, y), never.image.at(x, y));
    // Just after the pickup the cell shows the first sparkle; the hero covers x 143..162.
    GameDir again;
    again.level(0, level);
    // At pass 42 he has made 43 steps and stands at 143, with the camera still at 0, so the coin's
    // cell is at screen x 160.
    const Shot sparkle = shoot(again, {"-S"}, keys, first_pass_retrace() + 42);
    const Sheet sheet(again / "zanto.dat");
    int checked = 0;
    for (int row = 0; row < 14; ++row)
        for (int column = 3; column < 20; ++column) {
            const std::uint8_t p = sheet.pixel(90, column, row);
            // Pixels of the key colour are transparent and show the background, so the sheet can't
            // tell what belongs there.
            if (p == kKeyColour) continue;
            ++checked;
            EXPECT_EQ(sparkle.image.at(160 + column, 120 + row), p);
        }
    EXPECT_GT(checked, 0);
}

TEST(Screens, GameOver) {
    GameDir game;
    // Nothing lies under the start in row 95, so the hero falls out of the map. The coin in row 2
    // is out of his reach and keeps the level from being complete at once.
    game.level(0, Level{}.add(tile(60, 2, 29)).at(5, 95));
    const std::string keys = key_at(200000, "down", "Space");
    game.play({"-S"}, keys);
    const auto passes = game.trace();
    ASSERT_FALSE(passes.empty());
    // The end of play is read from the first run's trace. Two fades of 64 refreshes follow the
    // last pass, and 10 more land in the hold of "Game Over".
    const Shot shot = shoot(game, {"-S"}, keys, passes.back().retrace + 1 + 64 + 64 + 10);
    EXPECT_EQ(shot.result.exit_code, 0);
    expect_text(shot.image, game, 120, 90, "Game Over");
    expect_tile(shot.image, game, 76, 1, 150, 60);
}

TEST(Screens, EndingStopsAtTheEnd) {
    GameDir game;
    game.level(0, plain_level());
    // The switch and F12 lead from the first pass straight to the ending. By 900 refreshes the
    // scrolling has come to rest, so the last lines stand at fixed places.
    const Shot shot = shoot(game, {"-S", "-QUMPRELT7X"},
                            key_for_pass(0, "down", "F12") + key_at(200000, "down", "Space"),
                            first_pass_retrace() + 900);
    EXPECT_EQ(shot.result.exit_code, 0);
    expect_text(shot.image, game, 10 + 9 * 9, 10, "*** THE END ***");  // line 16 at y 10
    expect_tile(shot.image, game, 76, 1, 280, 10);
    expect_tile(shot.image, game, 76, 1, 20, 10, kMirrored);  // the left emblem is turned
    const Sheet sheet(game / "zanto.dat");
    // The top left corner must match tile 94 pixel for pixel, the key colour included, since no
    // pixel is skipped here.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) EXPECT_EQ(shot.image.at(x, y), sheet.pixel(94, x, y));
}

}  // namespace
