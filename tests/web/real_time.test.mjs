// The web build in real time: the browser's key events reach the programs as PC keys, the
// keys the programs use are kept from the browser, and the page returns to its menu.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import * as web from "./support.mjs";

const skip = web.missing();

describe("real time", { skip }, () => {
  const run = web.useSiteAndBrowser();

  test("held arrow keys walk the hero right and then left; Esc ends the game", async () => {
    const page = await web.openPage(await run.browser.newContext(), run.site, "?args=-S&trace=trace.txt");
    await page.evaluate(() => {
      window.seen = [];
      window.addEventListener("keydown", (e) => window.seen.push([e.code, e.defaultPrevented]));
    });
    const trace = () => web.traceSoFar(page, "trace.txt");
    const start = (await web.until(trace, (lines) => lines.length >= 10)).at(-1);

    await page.keyboard.down("ArrowRight");
    const right = (await web.until(trace, (l) => Number(l.at(-1).x) >= Number(start.x) + 40)).at(-1);
    await page.keyboard.up("ArrowRight");
    await page.keyboard.down("ArrowLeft");
    const left = (await web.until(trace, (l) => Number(l.at(-1).x) <= Number(right.x) - 20)).at(-1);
    await page.keyboard.up("ArrowLeft");
    assert.equal(left.level, "0");
    assert.ok(Number(right.retrace) > Number(start.retrace));

    await page.keyboard.press("Tab");
    await page.keyboard.press("KeyQ");
    await page.keyboard.press("Escape");
    const end = await web.runEnd(page, 1, 30000);
    assert.equal(end.exitCode, 0, end.stderr.join("\n"));
    assert.ok(await page.isVisible("#menu"), "the menu is back");
    const seen = Object.fromEntries(await page.evaluate(() => window.seen));
    assert.deepEqual(
      [seen.ArrowRight, seen.ArrowLeft, seen.Tab, seen.Escape, seen.KeyQ],
      [true, true, true, true, false],
      "the program's keys are kept from the browser, the others not",
    );
  });

  test("a gamepad's d-pad and left stick walk the hero as in the window", async () => {
    const context = await run.browser.newContext();
    // Chromium headless has no gamepads: one of the standard mapping, as the Gamepad API
    // gives it, whose buttons and axes the test sets.
    await context.addInitScript(() => {
      const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
      window.testPad = { id: "test pad", index: 0, connected: true, mapping: "standard",
                         timestamp: 0, buttons, axes: [0, 0, 0, 0] };
      navigator.getGamepads = () => [window.testPad];
    });
    const page = await web.openPage(context, run.site, "?args=-S&trace=trace.txt");
    const trace = () => web.traceSoFar(page, "trace.txt");
    const start = (await web.until(trace, (lines) => lines.length >= 10)).at(-1);
    const set = (change) => page.evaluate(change);

    await set(() => Object.assign(window.testPad.buttons[15], { pressed: true, value: 1 }));
    const right = (await web.until(trace, (l) => Number(l.at(-1).x) >= Number(start.x) + 40)).at(-1);
    await set(() => Object.assign(window.testPad.buttons[15], { pressed: false, value: 0 }));
    await set(() => (window.testPad.axes[0] = -1));
    await web.until(trace, (l) => Number(l.at(-1).x) <= Number(right.x) - 20);
    await set(() => (window.testPad.axes[0] = 0));
    await set(() => Object.assign(window.testPad.buttons[8], { pressed: true, value: 1 }));
    const end = await web.runEnd(page, 1, 30000);
    assert.equal(end.exitCode, 0, "Back is Esc: the game ends");
  });

  test("keyscan shows the scan codes of the keys in its panel", async () => {
    const page = await web.openPage(await run.browser.newContext(), run.site, "?program=keyscan");
    await web.until(() => page.evaluate(() => window.zanto.module !== null), Boolean);
    assert.ok(await page.isVisible("#panel"));
    for (const key of ["KeyA", "ControlRight", "ArrowUp"]) {
      await page.keyboard.down(key);
      await page.waitForTimeout(100);
      await page.keyboard.up(key);
      await page.waitForTimeout(100);
    }
    await web.until(() => page.textContent("#panel"), (text) => text.includes("200"));
    await page.keyboard.press("Escape");
    const end = await web.runEnd(page, 1, 30000);
    assert.equal(end.exitCode, 0, end.stderr.join("\n"));
    // The port's first byte, the release of the Enter that started it; then each key's make
    // code and its release (+ 128): A 30, the right Ctrl as Ctrl 29, the grey Up as Up 72.
    const codes = end.stdout.map(Number);
    const distinct = codes.filter((code, i) => code !== codes[i - 1]);
    assert.deepEqual(distinct.slice(0, 7), [156, 30, 158, 29, 157, 72, 200]);
    assert.equal(distinct.at(-1), 1);
  });
});
