// levelcheck: proves levels completable by playing them with the game's hero code, and
// writes the winning key inputs of each level as a key script.
#include <cstdio>
#include <fstream>
#include <string>

#include "levelplay.h"
#include "platform/host/host.h"
#include "platform/pc/dos.h"

namespace {

constexpr std::string_view kUsage =
    "levelcheck [-o DIR] LEVELFILE...\n"
    "  Searches, for each level file of the current directory, key inputs that collect\n"
    "  every coin in one life, walking where walking works (each jump and each turn back\n"
    "  costs the search as much as 40 and 30 frames). Writes DIR/NAME.keys (the inputs,\n"
    "  frames counted from the level's first frame of play), DIR/NAME.path (the hero's x,\n"
    "  y and coins after each frame) and DIR/NAME.figures (frames, jumps, running jumps,\n"
    "  the longest jump across and the narrowest landing in pixels, and the flights,\n"
    "  jumps or falls, over the drop out of the world). Exit code 1 when a level cannot\n"
    "  be completed; its unreachable coins are listed.\n";

// Cuts at the last dot only: "level00.dat" gives "level00" and "a.b.dat" gives "a.b".
std::string Stem(const std::string& fileName) {
    const auto dot = fileName.rfind('.');
    return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

// The flush pushes buffered bytes out before the state is tested, so a full disk is noticed. A
// file that did not open has already failed, and the result is false as well.
bool WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out.flush());
}

// Each cell brings its own leading space, as in " (3,5) (4,5)", so the caller's format has none
// after the colon.
std::string CellList(const std::vector<levelplay::Cell>& cells) {
    std::string text;
    for (const auto& cell : cells)
        text += " (" + std::to_string(cell.column) + "," + std::to_string(cell.row) + ")";
    return text;
}

// Checks one level; false when it cannot be completed or its files cannot be written.
bool CheckLevel(const std::string& fileName, const std::string& outDir) {
    const levelplay::Level level = levelplay::LoadLevel(fileName);
    // Completion is measured against coinTotal, while the search can collect only the coin cells
    // of the map. If the two differ, a search would be wasted.
    if (level.coinTotal != static_cast<int>(level.coins.size())) {
        std::printf("%s: %d coin records but %zu coin cells: the level cannot be completed\n",
                    fileName.c_str(), level.coinTotal, level.coins.size());
        return false;
    }
    const levelplay::SearchResult result = levelplay::Search(level);
    // The inputs found are played again from the start on a fresh map, as the game will.
    const auto steps = levelplay::Play(level, result.events, result.frames);
    const std::string stem = outDir + "/" + Stem(fileName);
    std::string path;
    for (const auto& step : steps)
        path += std::to_string(step.x) + " " + std::to_string(step.y) + " " +
                std::to_string(step.coins) + "\n";
    if (!result.complete) {
        // The path so far shows where the search got stuck; inputs of an earlier run go.
        WriteText(stem + ".path", path);
        // Keys left from an earlier run would pass for a solution of the present level. The result
        // is ignored, since there may be no such file.
        std::remove((stem + ".keys").c_str());
        std::printf("%s: FAILED, %zu of %zu coins not reached:%s\n", fileName.c_str(),
                    result.missed.size(), level.coins.size(), CellList(result.missed).c_str());
        return false;
    }
    // The last coin must fall exactly in the last frame. For 12 coins in 900 frames, steps[899]
    // must hold 12 and steps[898] fewer. A level without coins has one frame, and the size test
    // then keeps steps.size() - 2 from wrapping round.
    if (steps.empty() || steps.back().coins != level.coinTotal ||
        (steps.size() > 1 && steps[steps.size() - 2].coins == level.coinTotal)) {
        std::printf("%s: FAILED, the inputs found do not replay\n", fileName.c_str());
        return false;
    }
    const std::string summary = fileName + ": " + std::to_string(level.coinTotal) + " coins in " +
                                std::to_string(result.frames) + " frames";
    const std::string figures =
        levelplay::FormatFigures(levelplay::Measure(level, result.events, result.frames));
    // The && chain stops at the first file that fails, so the later ones are not written.
    const bool written =
        WriteText(stem + ".keys",
                  levelplay::FormatScript(
                      result.events, result.frames,
                      {summary, figures, "times are frames of play from the level's first"})) &&
        WriteText(stem + ".path", path) && WriteText(stem + ".figures", figures + "\n");
    if (!written) {
        std::printf("%s: cannot write %s.keys, .path and .figures\n", fileName.c_str(),
                    stem.c_str());
        return false;
    }
    std::printf("%s: %s (%ld states searched)\n", summary.c_str(), figures.c_str(), result.nodes);
    return true;
}

void CheckLevels() {
    std::string outDir = ".";
    int first = 1;
    // "-o" counts only as the first argument. In "-o out level00.dat" the directory is argument 2
    // and the level files start at 3.
    if (dos::ParamCount() >= 2 && dos::ParamStr(1) == "-o") {
        outDir = dos::ParamStr(2);
        first = 3;
    }
    if (first > dos::ParamCount()) {
        std::fputs("levelcheck: no level file given\n", stderr);
        // Code 2 marks wrong use, apart from the 1 for a level that failed.
        dos::Halt(2);
    }
    bool allComplete = true;
    for (int i = first; i <= dos::ParamCount(); ++i) {
        // CheckLevel stands left of && so that it runs for every file; the other way round, the
        // first failure would skip all later levels.
        allComplete = CheckLevel(dos::ParamStr(i), outDir) && allComplete;
        // Shows each result before the next search begins, even when the output goes to a pipe or
        // file and is buffered.
        std::fflush(stdout);
    }
    if (!allComplete) dos::Halt(1);
}

}  // namespace

int main(int argc, char** argv) {
    // CheckLevels takes no parameters, so it reads the command line through dos::ParamCount and
    // dos::ParamStr.
    const host::Program program{
        .name = "levelcheck", .usage = kUsage, .windowless = true, .main = CheckLevels};
    return host::run(program, argc, argv);
}
