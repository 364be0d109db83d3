// The web build's figures for docs/benchmarks.md (not a test): the page's size compressed,
// the time from loading the page to its first picture, and the frames per second of the
// whole game's replay in virtual time, in Chromium and natively.
//   node tests/web/measure.mjs
import { execFileSync } from "node:child_process";
import { readFileSync, readdirSync } from "node:fs";
import path from "node:path";
import { brotliCompressSync, constants, gzipSync } from "node:zlib";

import * as web from "./support.mjs";

const kRuns = 5;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function sizes(files) {
  let raw = 0, gzip = 0, brotli = 0;
  for (const file of files) {
    const bytes = readFileSync(file);
    raw += bytes.length;
    gzip += gzipSync(bytes, { level: 9 }).length;
    brotli += brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
  }
  const kib = (n) => `${(n / 1024).toFixed(0)} KiB`;
  return `${kib(raw)} raw, ${kib(gzip)} gzip -9, ${kib(brotli)} brotli`;
}

const site = (name) => path.join(web.siteDir, name);
const data = readdirSync(site("data")).map((name) => site(`data/${name}`));
const page = ["index.html", "page.js", "page.css"].map(site);
console.log(`the game's page (page, zanto.js, zanto.wasm, data): ${sizes([...page, site("zanto.js"), site("zanto.wasm"), ...data])}`);
for (const program of ["zanto", "leveledit", "protogame", "keyscan"]) {
  console.log(`  ${program}.wasm: ${sizes([site(`${program}.wasm`)])}; ${program}.js: ${sizes([site(`${program}.js`)])}`);
}
console.log(`  data: ${sizes(data)}`);

const server = await web.serveSite();
const browser = await web.launchBrowser();
const firstPicture = [];
const replay = [];
let frames = 0;
for (let run = 0; run < kRuns; ++run) {
  const context = await browser.newContext();
  const title = await web.openPage(context, server, "");
  await web.until(() => title.evaluate(() => window.zanto.firstPictureMs), (ms) => ms !== null);
  firstPicture.push(await title.evaluate(() => window.zanto.firstPictureMs));
  const game = await web.openPage(context, server, "?headless&args=-S&keys=replays/full-game.keys&trace=trace.txt");
  const end = await web.runEnd(game);
  replay.push(end.ms);
  frames = Number(/retrace=(\d+)/.exec((await web.pageFile(game, "trace.txt")).toString().trim().split("\n").at(-1))[1]);
  await context.close();
}
await browser.close();
server.close();

const native = [];
const keys = path.join(web.sourceDir, "tests/replays/full-game.keys");
for (let run = 0; run < kRuns; ++run) {
  const start = process.hrtime.bigint();
  web.runNative("zanto", ["--headless", "-S", "--keys", "full-game.keys", "--trace", "trace.txt"], { "full-game.keys": keys });
  native.push(Number(process.hrtime.bigint() - start) / 1e6);
}
const fps = (ms) => `${Math.round(frames / (ms / 1000))} frames/s`;
console.log(`load to the first picture: ${median(firstPicture).toFixed(0)} ms (median of ${kRuns})`);
console.log(`the whole game's replay, ${frames} refreshes: Chromium ${median(replay).toFixed(0)} ms, ${fps(median(replay))}; native ${median(native).toFixed(0)} ms, ${fps(median(native))}`);
console.log(`Chromium ${execFileSync(web.browserPath, ["--version"]).toString().trim()}`);
