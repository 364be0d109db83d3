// The page: starts a program of the web build in a fresh module, draws its picture, shows
// its text screen and keyscan's numbers, keeps the levels the editor saved in the browser's
// storage, and turns the URL's parameters into the host options and the program's arguments.
//
// URL parameters: program (zanto, leveledit, protogame, keyscan; zanto by default), args
// (the program's own, separated by spaces: "-S -T", "level03.dat"), headless (virtual
// time), keys (the URL of a key script), frames, trace, record, shot (N:FILE, repeatable),
// menu (show the menu instead of starting). Traces, records and shots are written in the
// program's directory of the page's file system, where window.zanto.readFile finds them.
"use strict";

const kPrograms = ["zanto", "leveledit", "protogame", "keyscan"];
const kStorage = "zanto:"; // localStorage keys: zanto:level03.dat, the level's bytes in base64
const kDirectory = "/dos";

const screenArea = document.getElementById("screen");
const canvas = document.getElementById("picture");
const context = canvas.getContext("2d", { alpha: false });
const picture = context.createImageData(320, 200);
const textScreen = document.getElementById("text");
const panel = document.getElementById("panel");
const menu = document.getElementById("menu");
const statusLine = document.getElementById("status");
const levelChoice = document.getElementById("level");

const loadStart = performance.now();
let dataFiles = null; // name: Uint8Array, as the site holds them
let running = null; // the module of the program running, until it ends

// What tests and the curious read: every run's end, and the files of the last one.
const zanto = {
  runs: [], // { program, args, exitCode, stdout, stderr, ms: from its start to its end }
  firstPictureMs: null, // from the page's start to the first picture drawn
  running: false,
  // A file of the running program's directory, or the last one's once it has ended.
  readFile(name) {
    if (!zanto.module) return null;
    try {
      return Array.from(zanto.module.FS.readFile(`${kDirectory}/${name}`));
    } catch (error) {
      return null;
    }
  },
  module: null,
  start, // start(program, args, hostOptions)
};
window.zanto = zanto;

function levelName(n) {
  return `level${String(n).padStart(2, "0")}.dat`;
}

function toBase64(bytes) {
  let text = "";
  for (const b of bytes) text += String.fromCharCode(b);
  return btoa(text);
}

function fromBase64(text) {
  return Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
}

function storedLevel(name) {
  const text = localStorage.getItem(kStorage + name);
  return text === null ? null : fromBase64(text);
}

function sameBytes(a, b) {
  return a.length === b.length && a.every((value, i) => value === b[i]);
}

async function loadData() {
  if (dataFiles) return dataFiles;
  const names = await (await fetch("data/files.json")).json();
  const files = {};
  await Promise.all(
    names.map(async (name) => {
      const response = await fetch(`data/${name}`);
      if (!response.ok) throw new Error(`cannot load data/${name}`);
      files[name] = new Uint8Array(await response.arrayBuffer());
    }),
  );
  dataFiles = files;
  return files;
}

const loadedScripts = {};
function loadProgram(program) {
  if (!loadedScripts[program]) {
    loadedScripts[program] = new Promise((resolve, reject) => {
      const script = document.createElement("script");
      script.src = `${program}.js`;
      script.onload = () => resolve(window[`zanto_${program}`]);
      script.onerror = () => reject(new Error(`cannot load ${program}.js`));
      document.head.appendChild(script);
    });
  }
  return loadedScripts[program];
}

// The DOS text screen's bytes; the code page's upper half shows as Latin-1.
function decodeText(bytes) {
  let text = "";
  for (const b of bytes) text += String.fromCharCode(b);
  return text;
}

// Whole multiples of 320 x 240 (the 4:3 of the monitor), counted in the display's pixels.
function fitPicture() {
  const ratio = window.devicePixelRatio || 1;
  const width = screenArea.clientWidth * ratio;
  const height = screenArea.clientHeight * ratio;
  const scale = Math.max(1, Math.floor(Math.min(width / 320, height / 240)));
  canvas.style.width = `${(scale * 320) / ratio}px`;
  canvas.style.height = `${(scale * 240) / ratio}px`;
}

function showMenu(message) {
  statusLine.textContent = message;
  menu.hidden = false;
  menu.querySelector("button").focus();
}

// The host options and the program's arguments of a run, as its command line.
function commandLine(args, options) {
  const line = [];
  if (options.headless) line.push("--headless");
  if (options.keys) line.push("--keys", options.keys.name);
  for (const name of ["frames", "trace", "record"]) {
    if (options[name]) line.push(`--${name}`, String(options[name]));
  }
  for (const shot of options.shots || []) line.push("--shot", shot);
  return line.concat(args);
}

// Runs program with its arguments and host options ({ headless, keys: { name, text },
// frames, trace, record, shots }); resolves with its exit code when it has ended.
async function start(program, args = [], options = {}) {
  if (running) throw new Error("a program is running");
  if (!kPrograms.includes(program)) throw new Error(`no program ${program}`);
  menu.hidden = true;
  running = true;
  zanto.running = true;
  textScreen.textContent = "";
  textScreen.hidden = true;
  panel.textContent = "";
  panel.hidden = program !== "keyscan";
  canvas.hidden = program === "keyscan";
  let files, makeModule;
  try {
    [files, makeModule] = await Promise.all([loadData(), loadProgram(program)]);
  } catch (error) {
    running = null;
    zanto.running = false;
    throw error;
  }
  const startMs = performance.now();
  const given = {}; // the levels as the run starts with them
  const stdout = [];
  const stderr = [];
  let ended;
  const end = new Promise((resolve) => (ended = resolve));
  const module = {
    arguments: commandLine(args, options),
    thisProgram: program,
    print(line) {
      stdout.push(line);
      if (program === "keyscan") {
        panel.textContent = stdout.slice(-40).join("\n");
      }
    },
    printErr(line) {
      stderr.push(line);
      console.log(`${program}: ${line}`);
    },
    page: {
      present(rgba) {
        picture.data.set(rgba);
        context.putImageData(picture, 0, 0);
        if (zanto.firstPictureMs === null) zanto.firstPictureMs = performance.now() - loadStart;
      },
      setMode(graphics) {
        canvas.hidden = !graphics || program === "keyscan";
        textScreen.hidden = graphics;
      },
      text(bytes) {
        textScreen.textContent += decodeText(bytes);
      },
    },
    preRun: [
      (m) => {
        m.FS.mkdir(kDirectory);
        for (const [name, bytes] of Object.entries(files)) {
          const level = storedLevel(name) || bytes;
          if (/^level\d\d\.dat$/.test(name)) given[name] = level;
          m.FS.writeFile(`${kDirectory}/${name}`, level);
        }
        if (options.keys) m.FS.writeFile(`${kDirectory}/${options.keys.name}`, options.keys.text);
        m.FS.chdir(kDirectory);
      },
    ],
    onExit(code) {
      ended(code);
    },
    onAbort(reason) {
      stderr.push(`aborted: ${reason}`);
      ended(134);
    },
  };
  // The module's promise comes once the program waits for the first time.
  const instance = await makeModule(module);
  running = instance;
  zanto.module = instance;
  const exitCode = await end;
  // A level the run changed (the editor's save) is kept for every run from now on.
  for (const [name, before] of Object.entries(given)) {
    let after;
    try {
      after = instance.FS.readFile(`${kDirectory}/${name}`);
    } catch (error) {
      continue;
    }
    if (!sameBytes(after, before)) localStorage.setItem(kStorage + name, toBase64(after));
  }
  const ms = performance.now() - startMs;
  zanto.runs.push({ program, args, exitCode, stdout, stderr, ms });
  running = null;
  zanto.running = false;
  canvas.hidden = false;
  showMenu(`${program} ended with exit code ${exitCode}.`);
  return exitCode;
}

function stop() {
  if (running && running !== true) running._zanto_close();
}

function selectedLevel() {
  return levelName(Number(levelChoice.value));
}

function exportLevel() {
  const name = selectedLevel();
  const bytes = storedLevel(name) || (dataFiles && dataFiles[name]);
  if (!bytes) return;
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
  link.download = name;
  link.click();
  URL.revokeObjectURL(link.href);
}

// Any file is taken as it is: the editor and the game check it as they check every file.
async function importLevel(file) {
  const bytes = new Uint8Array(await file.arrayBuffer());
  localStorage.setItem(kStorage + selectedLevel(), toBase64(bytes));
  statusLine.textContent = `${file.name} is ${selectedLevel()} now.`;
}

function setUpMenu() {
  for (let n = 0; n < 10; ++n) {
    const option = document.createElement("option");
    option.value = String(n);
    option.textContent = `${n + 1} (${levelName(n)})`;
    levelChoice.appendChild(option);
  }
  for (const button of menu.querySelectorAll("[data-program]")) {
    const program = button.dataset.program;
    button.addEventListener("click", () => {
      start(program, program === "leveledit" ? [selectedLevel()] : []);
    });
  }
  document.getElementById("export").addEventListener("click", exportLevel);
  document.getElementById("import").addEventListener("change", (event) => {
    if (event.target.files.length) importLevel(event.target.files[0]);
    event.target.value = "";
  });
  document.getElementById("forget").addEventListener("click", () => {
    localStorage.removeItem(kStorage + selectedLevel());
    statusLine.textContent = `${selectedLevel()} is the original again.`;
  });
  document.getElementById("stop").addEventListener("click", stop);
  document.getElementById("fullscreen").addEventListener("click", () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen();
  });
}

// The run the URL asks for.
async function startFromUrl() {
  const params = new URLSearchParams(location.search);
  if (params.has("menu")) {
    showMenu("");
    return;
  }
  const program = params.get("program") || "zanto";
  const args = (params.get("args") || "").split(/\s+/).filter((word) => word !== "");
  const options = {
    headless: params.has("headless"),
    frames: params.get("frames"),
    trace: params.get("trace"),
    record: params.get("record"),
    shots: params.getAll("shot"),
  };
  if (params.get("keys")) {
    const url = params.get("keys");
    const response = await fetch(url);
    if (!response.ok) throw new Error(`cannot load the key script ${url}`);
    options.keys = { name: url.split("/").pop(), text: await response.text() };
  }
  await start(program, args, options);
}

setUpMenu();
fitPicture();
window.addEventListener("resize", fitPicture);
startFromUrl().catch((error) => showMenu(String(error)));
