// What the browser tests share: the site of the web build served on a local port, Debian's
// Chromium driven by playwright-core, the native programs beside it, and PNG decoding.
import { execFileSync, spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before } from "node:test";
import { inflateSync } from "node:zlib";

import { chromium } from "playwright-core";

export const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
export const siteDir = process.env.ZANTO_SITE_DIR || path.join(sourceDir, "build-web/site");
export const nativeDir = process.env.ZANTO_NATIVE_DIR || path.join(sourceDir, "build");
export const browserPath = process.env.ZANTO_CHROMIUM || "/usr/bin/chromium";

// Without the site or the browser the tests cannot run: a failure in CI, a skip elsewhere.
export function missing() {
  const needed = [
    [path.join(siteDir, "zanto.wasm"), "the web build (./web.sh build)"],
    [browserPath, "Chromium (apt-get install chromium)"],
    [path.join(nativeDir, "bin/zanto"), "the native build (./build.sh)"],
  ];
  const absent = needed.filter(([file]) => !existsSync(file)).map(([, what]) => what);
  if (absent.length && process.env.CI === "true") {
    throw new Error(`missing: ${absent.join(", ")}`);
  }
  return absent.length ? `missing: ${absent.join(", ")}` : false;
}

const kTypes = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".wasm": "application/wasm",
  ".json": "application/json",
};

// The site as a plain static server does it, on a free port of the loopback.
export async function serveSite() {
  const server = createServer((request, response) => {
    const url = new URL(request.url, "http://localhost");
    const file = path.join(siteDir, path.normalize(decodeURIComponent(url.pathname)));
    const name = file.endsWith(path.sep) ? path.join(file, "index.html") : file;
    if (!name.startsWith(siteDir) || !existsSync(name) || !statSync(name).isFile()) {
      response.writeHead(404).end();
      return;
    }
    const type = kTypes[path.extname(name)] || "application/octet-stream";
    response.writeHead(200, { "Content-Type": type }).end(readFileSync(name));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}

// The site served and Chromium started for a suite's tests, and both stopped after them:
// run.site and run.browser while its tests run.
export function useSiteAndBrowser() {
  const run = {};
  before(async () => {
    run.site = await serveSite();
    run.browser = await launchBrowser();
  });
  after(async () => {
    await run.browser?.close();
    run.site?.close();
  });
  return run;
}

export async function launchBrowser() {
  return chromium.launch({ executablePath: browserPath, headless: true, args: ["--no-sandbox"] });
}

// A page at the site's query, its console kept for a failure's message.
export async function openPage(context, site, query) {
  const page = await context.newPage();
  const log = [];
  page.on("console", (message) => log.push(message.text()));
  page.on("pageerror", (error) => log.push(String(error)));
  await page.goto(`${site.url}index.html${query}`);
  page.log = log;
  return page;
}

// The end of the page's n-th run (from 1): { program, args, exitCode, stdout, stderr }.
export async function runEnd(page, n = 1, timeout = 300000) {
  await page.waitForFunction((count) => window.zanto.runs.length >= count, n, { timeout });
  return page.evaluate((index) => window.zanto.runs[index], n - 1);
}

// The trace lines of the page's running (or last) program so far, as records of numbers.
export async function traceSoFar(page, name) {
  const bytes = await pageFile(page, name);
  if (bytes === null) return [];
  return bytes
    .toString()
    .split("\n")
    .filter((line) => line !== "")
    .map((line) => Object.fromEntries(line.split(" ").map((word) => word.split("="))));
}

// Waits until check(value()) holds, polling; the last value.
export async function until(value, check, timeout = 30000) {
  const end = Date.now() + timeout;
  for (;;) {
    const v = await value();
    if (check(v)) return v;
    if (Date.now() > end) throw new Error(`not within ${timeout} ms: ${JSON.stringify(v)?.slice(-300)}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// A file the last run left in the page's file system.
export async function pageFile(page, name) {
  const bytes = await page.evaluate((file) => window.zanto.readFile(file), name);
  return bytes === null ? null : Buffer.from(bytes);
}

// A native program run in a fresh directory with the data files, and files of its own
// (name: the path of a file to copy, or its bytes).
export function runNative(program, args, files = {}) {
  const dir = mkdtempSync(path.join(tmpdir(), "zanto-web-"));
  try {
    const data = path.join(nativeDir, "data");
    execFileSync("cp", ["-r", `${data}/.`, dir]);
    for (const [name, file] of Object.entries(files)) {
      writeFileSync(path.join(dir, name), typeof file === "string" ? readFileSync(file) : file);
    }
    const result = spawnSync(path.join(nativeDir, "bin", program), args, {
      cwd: dir,
      encoding: "buffer",
      timeout: 300000,
    });
    const read = (name) => (existsSync(path.join(dir, name)) ? readFileSync(path.join(dir, name)) : null);
    return {
      exitCode: result.status,
      stdout: result.stdout.toString(),
      stderr: result.stderr.toString(),
      read,
    };
  } finally {
    process.on("exit", () => rmSync(dir, { recursive: true, force: true }));
  }
}

// An 8-bit indexed PNG: { width, height, palette: [[r, g, b], ...], pixels: Buffer }.
export function decodeIndexedPng(bytes) {
  let at = 8;
  let header = null;
  let palette = [];
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString("latin1", at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === "IHDR") header = body;
    if (type === "PLTE") {
      palette = [];
      for (let i = 0; i < body.length; i += 3) palette.push([body[i], body[i + 1], body[i + 2]]);
    }
    if (type === "IDAT") data.push(body);
    at += 12 + length;
  }
  const width = header.readUInt32BE(0);
  const height = header.readUInt32BE(4);
  if (header[8] !== 8 || header[9] !== 3 || header[12] !== 0) throw new Error("not 8-bit indexed");
  const raw = inflateSync(Buffer.concat(data));
  const pixels = Buffer.alloc(width * height);
  for (let y = 0; y < height; ++y) {
    const row = raw.subarray(y * (width + 1), (y + 1) * (width + 1));
    if (row[0] !== 0) throw new Error(`row ${y} has filter ${row[0]}, which this reader lacks`);
    row.copy(pixels, y * width, 1);
  }
  return { width, height, palette, pixels };
}
