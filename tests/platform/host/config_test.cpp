// The window's settings: the config file's lines, its place, the window options, and the
// order in which they apply.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/host/host_config.h"
#include "platform/host/options.h"
#include "support.h"

namespace {

using host::WindowSettings;

// Each value here differs from its default, so a line that was skipped would show up in the
// checks. The text also mixes in a comment, an empty line, missing and extra spaces, and a line
// that ends in a carriage return.
TEST(ApplyConfig, ReadsEverySetting) {
    WindowSettings s;
    const auto error = host::apply_config(s,
                                          "# my settings\n"
                                          "\n"
                                          "scale = 3\n"
                                          "  fullscreen=on  \n"
                                          "vsync = on\r\n"
                                          "aspect = off\n"
                                          "integer-scale = off\n"
                                          "filter = sharp\n"
                                          "pause-minimised = off\n",
                                          "host.conf");
    // A call that succeeds returns no message. The message is dereferenced only when the assertion
    // fails, so it is there whenever it is printed.
    ASSERT_FALSE(error) << *error;
    EXPECT_EQ(s.scale, 3);
    EXPECT_TRUE(s.fullscreen);
    EXPECT_TRUE(s.vsync);
    EXPECT_FALSE(s.aspect);
    EXPECT_FALSE(s.integer_scale);
    EXPECT_EQ(s.filter, host::Filter::SharpBilinear);
    EXPECT_FALSE(s.pause_minimised);
}

// Takes each name along both routes, the config file and the command line, and expects the same
// filter from either.
TEST(ApplyConfig, TakesEachFilter) {
    const std::pair<const char*, host::Filter> cases[] = {{"nearest", host::Filter::Nearest},
                                                          {"sharp", host::Filter::SharpBilinear},
                                                          {"crt", host::Filter::Crt}};
    for (auto [name, filter] : cases) {
        WindowSettings s;
        ASSERT_FALSE(host::apply_config(s, std::string("filter = ") + name, "host.conf")) << name;
        EXPECT_EQ(s.filter, filter) << name;
        const auto parsed = host::parse_host_options({"zanto", "--filter", name}, true);
        ASSERT_FALSE(parsed.error) << name;
        WindowSettings from_option;
        // Parsing the options only collects name and value pairs. They change a WindowSettings
        // once apply_setting is called for each of them.
        for (const auto& [option, value] : parsed.options.window_settings)
            ASSERT_FALSE(host::apply_setting(from_option, option, value));
        EXPECT_EQ(from_option.filter, filter) << name;
    }
}

TEST(ApplyConfig, DefaultsWithoutLines) {
    WindowSettings s;
    ASSERT_FALSE(host::apply_config(s, "", "host.conf"));
    // 0 lies outside the range of 1 to 16 that a config file may give, so it stands apart from
    // every scale a user can set there.
    EXPECT_EQ(s.scale, 0);
    EXPECT_FALSE(s.fullscreen);
    EXPECT_FALSE(s.vsync);
    EXPECT_TRUE(s.aspect);
    EXPECT_TRUE(s.integer_scale);
    EXPECT_EQ(s.filter, host::Filter::Nearest);
    EXPECT_TRUE(s.pause_minimised);
    EXPECT_TRUE(s.key_map.empty());
}

TEST(ApplyConfig, MapsHostKeysToPcKeysByScriptNames) {
    WindowSettings s;
    // A key is given by its name in either case, as with x and ctrl, or by its make code after a
    // '#'.
    ASSERT_FALSE(host::apply_config(s, "key Z = Alt\nkey x=ctrl\nkey #30 = Enter\nkey Z = Space\n",
                                    "host.conf"));
    // A second mapping of the same key replaces the first.
    EXPECT_EQ(s.key_map, (std::vector<std::pair<int, int>>{{44, 57}, {45, 29}, {30, 28}}));
}

TEST(ApplyConfig, ACommentRunsFromAHashAfterWhiteSpace) {
    // The '#' counts after a space or a tab, at the very end of a line and at the start of one.
    const std::pair<const char*, int> scales[] = {
        {"scale = 3   # 1 to 16", 3},
        {"scale = 4\t# tab before it", 4},
        {"scale = 5 #", 5},
        {"  # only a comment\nscale = 6", 6},
    };
    for (auto [text, scale] : scales) {
        WindowSettings s;
        const auto error = host::apply_config(s, text, "c.conf");
        ASSERT_FALSE(error) << text << ": " << *error;
        EXPECT_EQ(s.scale, scale) << text;
    }
    // A key named by its make code is no comment; the comment after it is.
    WindowSettings s;
    // Both #86 and #29 follow a space and are still read as keys, while the '#' that stands apart
    // later in each line starts the comment.
    ASSERT_FALSE(host::apply_config(s, "key #86 = Alt   # jump\nkey Z = #29 # Ctrl", "c.conf"));
    EXPECT_EQ(s.key_map, (std::vector<std::pair<int, int>>{{86, 56}, {44, 29}}));
    // Without white space before it a '#' is part of the value.
    EXPECT_EQ(host::apply_config(s, "scale = 3#4", "c.conf"),
              "c.conf:1: scale needs a whole number from 1 to 16, not \"3#4\"");
}

// The example of the documentation, as written there, is a config file the host takes.
TEST(ApplyConfig, TheDocumentedExampleWorksAsWritten) {
    const std::string doc = test::read_text(ZANTO_DOCS_DIR "/formats.md");
    // The example is found by its fence and first line together, so changing that first line in
    // the document means changing it here.
    const auto at = doc.find("```\n# ~/.config/zanto/host.conf\n");
    ASSERT_NE(at, std::string::npos) << "the example is gone from docs/formats.md";
    // Begins after the line with the opening fence and ends before the closing one, so the text
    // handed over starts with the comment that names the file.
    const auto begin = doc.find('\n', at) + 1, end = doc.find("```", begin);
    WindowSettings s;
    const auto error = host::apply_config(s, doc.substr(begin, end - begin), "formats.md");
    ASSERT_FALSE(error) << *error;
    EXPECT_EQ(s.scale, 3);
    EXPECT_FALSE(s.fullscreen);
    EXPECT_EQ(s.filter, host::Filter::Nearest);
    EXPECT_EQ(s.key_map, (std::vector<std::pair<int, int>>{{44, 56}, {45, 29}}));
}

TEST(ApplyConfig, RefusesWithTheFileAndLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"scale = 0", "c.conf:1: scale needs a whole number from 1 to 16, not \"0\""},
        {"scale = 17", "c.conf:1: scale needs a whole number from 1 to 16, not \"17\""},
        {"\nscale = two", "c.conf:2: scale needs a whole number from 1 to 16, not \"two\""},
        {"scale =", "c.conf:1: scale needs a whole number from 1 to 16, not \"\""},
        {"vsync = yes", "c.conf:1: vsync is on or off, not \"yes\""},
        {"filter = linear", "c.conf:1: filter is nearest, sharp or crt, not \"linear\""},
        {"colour = blue", "c.conf:1: unknown setting \"colour\""},
        {"windowed = on", "c.conf:1: unknown setting \"windowed\" (fullscreen = off)"},
        {"# fine\nfullscreen", "c.conf:2: a setting reads \"name = value\""},
        {"key Z Alt", "c.conf:1: a key mapping reads \"key HOST = PC\""},
        {"key Zed = Alt", "c.conf:1: unknown key \"Zed\""},
        {"key Z = Jump", "c.conf:1: unknown key \"Jump\""},
    };
    for (auto [text, message] : cases) {
        WindowSettings s;
        const auto error = host::apply_config(s, text, "c.conf");
        ASSERT_TRUE(error) << text;
        EXPECT_EQ(*error, message);
    }
}

// Saves the two variables that decide where the config file lies and puts them back after each
// test. The environment belongs to the whole process, so a change left behind would reach the
// tests that follow.
class Environment : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"XDG_CONFIG_HOME", "HOME"}) {
            // A variable that is not set gives null and is not saved, while one set to an empty
            // text is saved as such. The value is copied because later setenv calls may invalidate
            // the pointer from getenv.
            if (const char* value = getenv(name)) saved_.emplace_back(name, value);
        }
    }
    void TearDown() override {
        // Both are removed first, so that a variable that was unset before the test ends up unset
        // again and not with the test's value.
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("HOME");
        for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
    }
    std::vector<std::pair<std::string, std::string>> saved_;
};

using ConfigPath = Environment;

TEST_F(ConfigPath, FollowsXdgConfigHomeThenHome) {
    setenv("XDG_CONFIG_HOME", "/x/config", 1);
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(host::config_path(), "/x/config/zanto/host.conf");
    // An empty value is treated like an unset one, and the path falls back to .config under HOME.
    setenv("XDG_CONFIG_HOME", "", 1);
    EXPECT_EQ(host::config_path(), "/home/someone/.config/zanto/host.conf");
    setenv("XDG_CONFIG_HOME", "relative/dir", 1);  // only an absolute path counts
    EXPECT_EQ(host::config_path(), "/home/someone/.config/zanto/host.conf");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(host::config_path(), "/home/someone/.config/zanto/host.conf");
    unsetenv("HOME");
    // With neither variable there is no place to look, and the path is empty.
    EXPECT_EQ(host::config_path(), "");
}

// Puts the program name in front, where the parser expects it. A refusal is recorded as a test
// failure but does not stop the caller, which goes on with the options as they are.
host::HostOptions parse(std::vector<std::string> args) {
    args.insert(args.begin(), "zanto");
    auto parsed = host::parse_host_options(args, true);
    EXPECT_FALSE(parsed.error) << *parsed.error;
    return parsed.options;
}

TEST(WindowOptions, AreKeptInOrderForTheWindow) {
    const auto o = parse({"--vsync", "on", "-S", "--aspect=off", "--windowed", "--filter", "sharp",
                          "--integer-scale", "off", "--pause-minimised", "off"});
    // The order has to be kept because the settings are applied one after another and a later one
    // can undo an earlier one. An option without a value, such as --windowed, is stored with an
    // empty text.
    EXPECT_EQ(o.window_settings,
              (std::vector<std::pair<std::string, std::string>>{{"vsync", "on"},
                                                                {"aspect", "off"},
                                                                {"windowed", ""},
                                                                {"filter", "sharp"},
                                                                {"integer-scale", "off"},
                                                                {"pause-minimised", "off"}}));
    // -S is no host option, so it is left for the program.
    EXPECT_EQ(o.program_args, (std::vector<std::string>{"zanto", "-S"}));
}

TEST(WindowOptions, RefuseBadValues) {
    // In the third case --headless follows an option that needs a value. It is not swallowed as
    // that value, so the message speaks of a missing value and not of a wrong one.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--vsync", "maybe"}, "--vsync is on or off, not \"maybe\""},
        {{"--vsync"}, "option --vsync needs a value"},
        {{"--aspect", "--headless"}, "option --aspect needs a value"},
        {{"--filter=bilinear"}, "--filter is nearest, sharp or crt, not \"bilinear\""},
        {{"--windowed=yes"}, "option --windowed takes no value"},
        {{"--integer-scale", "1"}, "--integer-scale is on or off, not \"1\""},
        {{"--pause-minimised", "yes"}, "--pause-minimised is on or off, not \"yes\""},
    };
    for (const auto& [args, message] : cases) {
        std::vector<std::string> argv = {"zanto"};
        argv.insert(argv.end(), args.begin(), args.end());
        auto parsed = host::parse_host_options(argv, true);
        ASSERT_TRUE(parsed.error) << args.front();
        EXPECT_EQ(*parsed.error, message);
    }
}

using LoadSettings = Environment;

TEST_F(LoadSettings, OptionsOverTheFileOverTheDefaults) {
    test::TempDir dir;
    std::filesystem::create_directories(dir / "zanto");
    test::write_text(dir / "zanto" / "host.conf",
                     "scale = 3\nfullscreen = on\nvsync = on\nkey Z = Alt\n");
    // The variable names the base directory; the zanto/host.conf below it is added by the lookup.
    setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    auto loaded = host::load_window_settings(parse({"--scale", "2", "--windowed"}), "zanto", false);
    ASSERT_FALSE(loaded.error) << *loaded.error;
    EXPECT_EQ(loaded.settings.title, "zanto");
    // The option's 2 beats the file's 3, and --windowed beats fullscreen = on. The vsync line has
    // no rival option and stays, and aspect is named in neither place and keeps its default.
    EXPECT_EQ(loaded.settings.scale, 2);
    EXPECT_FALSE(loaded.settings.fullscreen);
    EXPECT_TRUE(loaded.settings.vsync);
    EXPECT_TRUE(loaded.settings.aspect);
    EXPECT_EQ(loaded.settings.key_map, (std::vector<std::pair<int, int>>{{44, 56}}));
}

TEST_F(LoadSettings, NoFileIsTheDefaults) {
    test::TempDir dir;
    // Points at an empty directory, so that the settings of whoever runs the tests are not picked
    // up.
    setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    auto loaded = host::load_window_settings(parse({"--fullscreen"}), "keyscan", true);
    ASSERT_FALSE(loaded.error);
    // Comes from the last argument of the load call, not from an option or a file.
    EXPECT_TRUE(loaded.settings.text_mode);
    EXPECT_TRUE(loaded.settings.fullscreen);
    EXPECT_EQ(loaded.settings.scale, 0);
    EXPECT_FALSE(loaded.settings.vsync);
}

TEST_F(LoadSettings, TheLastOfContradictingOptionsHolds) {
    test::TempDir dir;
    setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    // The last row checks that a --scale given after --fullscreen leaves the full screen on.
    const std::pair<std::vector<std::string>, bool> cases[] = {
        {{"--fullscreen", "--windowed"}, false},
        {{"--windowed", "--fullscreen"}, true},
        {{"--scale", "2", "--fullscreen", "--scale=5"}, true},
    };
    for (const auto& [args, fullscreen] : cases) {
        auto loaded = host::load_window_settings(parse(args), "zanto", false);
        ASSERT_FALSE(loaded.error) << *loaded.error;
        EXPECT_EQ(loaded.settings.fullscreen, fullscreen) << args.front() << " " << args.back();
    }
    // Both ways of writing the option are compared by position: --scale=5 comes last and wins over
    // --scale 2.
    EXPECT_EQ(host::load_window_settings(parse({"--scale", "2", "--scale=5"}), "zanto", false)
                  .settings.scale,
              5);
}

TEST_F(LoadSettings, AWrongFileIsAnError) {
    test::TempDir dir;
    std::filesystem::create_directories(dir / "zanto");
    test::write_text(dir / "zanto" / "host.conf", "scale = 2\nvsync = sometimes\n");
    setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    auto loaded = host::load_window_settings(parse({}), "zanto", false);
    ASSERT_TRUE(loaded.error);
    EXPECT_EQ(*loaded.error,
              (dir / "zanto" / "host.conf").string() + ":2: vsync is on or off, not \"sometimes\"");
}

}  // namespace
