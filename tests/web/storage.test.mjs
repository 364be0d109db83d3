// The levels the editor saves in the page: kept in the browser's storage across a reload,
// played by the game from then on; and a file imported into a level, checked by the game.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { describe, test } from "node:test";

import * as web from "./support.mjs";

const skip = web.missing();

// The game's first frames, from the start of level00.dat: its trace.
const kFirstFrames = ["--headless", "-S", "--frames", "300", "--trace", "trace.txt"];

describe("storage", { skip }, () => {
  const run = web.useSiteAndBrowser();

  test("an edit saved by the editor is there after a reload, and the game plays it", async () => {
    const context = await run.browser.newContext();
    const page = await web.openPage(context, run.site, "?program=leveledit&args=level00.dat");
    await web.until(() => page.evaluate(() => window.zanto.firstPictureMs !== null), Boolean);
    // The hero's start six cells to the right of the map cursor's first cell, then the save.
    for (const key of [...Array(6).fill("ArrowRight"), "KeyM", "Escape"]) {
      await page.keyboard.down(key);
      await page.waitForTimeout(80);
      await page.keyboard.up(key);
      await page.waitForTimeout(80);
    }
    const edit = await web.runEnd(page, 1, 30000);
    assert.equal(edit.exitCode, 0, edit.stderr.join("\n"));

    await page.goto(`${run.site.url}index.html?headless&args=-S&frames=300&trace=trace.txt`);
    const play = await web.runEnd(page);
    assert.equal(play.exitCode, 124, play.stderr.join("\n"));
    const saved = await web.pageFile(page, "level00.dat");
    const original = readFileSync(path.join(web.nativeDir, "data/level00.dat"));
    assert.ok(!saved.equals(original), "the game's level00.dat is the edited one");

    const trace = await web.pageFile(page, "trace.txt");
    assert.ok(trace.length > 0, "the game played frames of the level");
    const edited = web.runNative("zanto", kFirstFrames, { "level00.dat": saved });
    const unedited = web.runNative("zanto", kFirstFrames);
    assert.ok(trace.equals(edited.read("trace.txt")), "the game played the edited level");
    assert.ok(!trace.equals(unedited.read("trace.txt")), "the edit shows in the game's play");
  });

  test("a level file imported into a level is checked by the game as any file", async () => {
    const page = await web.openPage(await run.browser.newContext(), run.site, "?menu");
    const damaged = readFileSync(path.join(web.nativeDir, "data/level00.dat")).subarray(0, 10);
    await page.setInputFiles("#import", { name: "short.dat", mimeType: "application/octet-stream", buffer: damaged });
    await web.until(() => page.textContent("#status"), (text) => text.includes("level00.dat"));
    await page.goto(`${run.site.url}index.html?headless&args=-S&frames=40`);
    const play = await web.runEnd(page);
    const native = web.runNative("zanto", ["--headless", "-S", "--frames", "40"], { "level00.dat": damaged });
    assert.notEqual(native.exitCode, 124);
    assert.equal(play.exitCode, native.exitCode, play.stderr.join("\n"));
    // The run-time error line names the same call site as the native program's.
    assert.match(native.stdout, /^Runtime error \d+ at [0-9A-F]{4}:[0-9A-F]{4}\.\n$/);
    assert.equal(play.stdout.join("\n") + "\n", native.stdout);
  });
});
