// The web build in virtual time (--headless as a URL parameter) against the native program:
// the same trace of the whole game, the same pictures of a refresh.
import assert from "node:assert/strict";
import path from "node:path";
import { describe, test } from "node:test";

import * as web from "./support.mjs";

const skip = web.missing();
const replay = path.join(web.sourceDir, "tests/replays/full-game.keys");

describe("virtual time", { skip }, () => {
  const run = web.useSiteAndBrowser();

  test("the whole game's replay gives the native headless run's trace, byte for byte", async () => {
    const native = web.runNative(
      "zanto",
      ["--headless", "-S", "--keys", "full-game.keys", "--trace", "trace.txt"],
      { "full-game.keys": replay },
    );
    assert.equal(native.exitCode, 0, native.stderr);
    const page = await web.openPage(
      await run.browser.newContext(),
      run.site,
      "?headless&args=-S&keys=replays/full-game.keys&trace=trace.txt",
    );
    const end = await web.runEnd(page);
    assert.equal(end.exitCode, 0, end.stderr.join("\n"));
    const trace = await web.pageFile(page, "trace.txt");
    const expected = native.read("trace.txt");
    assert.ok(expected.length > 100000, "the native trace covers the whole game");
    assert.equal(trace.length, expected.length);
    assert.ok(trace.equals(expected), "the traces differ");
    assert.match(trace.toString().split("\n").at(-2), /level=9 /);
  });

  test("a shot of a refresh holds the native shot's pixels and palette", async () => {
    const refreshes = [5, 900, 2500];
    const shots = refreshes.map((n) => `--shot=${n}:shot${n}.png`);
    const native = web.runNative(
      "zanto",
      ["--headless", "--keys", "full-game.keys", "--frames", "2600", ...shots],
      { "full-game.keys": replay },
    );
    assert.equal(native.exitCode, 124, native.stderr);
    const query = refreshes.map((n) => `&shot=${n}:shot${n}.png`).join("");
    const page = await web.openPage(
      await run.browser.newContext(),
      run.site,
      `?headless&keys=replays/full-game.keys&frames=2600${query}`,
    );
    const end = await web.runEnd(page);
    assert.equal(end.exitCode, 124, end.stderr.join("\n"));
    const pictures = [];
    for (const n of refreshes) {
      const mine = web.decodeIndexedPng(await web.pageFile(page, `shot${n}.png`));
      const theirs = web.decodeIndexedPng(native.read(`shot${n}.png`));
      assert.equal(mine.width, 320);
      assert.equal(mine.height, 200);
      assert.deepEqual(mine.palette, theirs.palette, `the palette of refresh ${n}`);
      assert.ok(mine.pixels.equals(theirs.pixels), `the pixels of refresh ${n}`);
      pictures.push(mine.pixels);
    }
    // Pictures of their own: the title, and two places of the first level.
    assert.ok(!pictures[0].equals(pictures[1]) && !pictures[1].equals(pictures[2]));
    assert.ok(new Set(pictures[2]).size > 8, "a picture of many colours");
  });
});
