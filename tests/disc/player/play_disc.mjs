#!/usr/bin/env node
// Opens a disc's start page from a folder that holds the disc's files, as a browser opens it
// from the disc, and reports whether the web player loaded the movie.
//   node play_disc.mjs --root FOLDER --page Pictavo.html --screenshot PNG [--wait-ms 2500]
// Prints one JSON object: {"loaded", "width", "height", "frames", "errors": [...],
// "missing": [...], "log": [...], "failure"}.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const harness = process.env.PICTAVO_PLAYER_HARNESS_DIR || path.join(here, '..', '..', 'player');
const require = createRequire(path.join(harness, 'package.json'));
const { chromium } = require('playwright-core');
const chromiumPath = process.env.PICTAVO_CHROMIUM || '/usr/bin/chromium';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'application/javascript',
  '.wasm': 'application/wasm', '.swf': 'application/x-shockwave-flash',
  '.map': 'application/json', '.json': 'application/json', '.css': 'text/css',
  '.jpg': 'image/jpeg', '.png': 'image/png', '.mp3': 'audio/mpeg', '.xml': 'text/xml',
};

function options(argv) {
  const o = { waitMs: 2500 };
  for (let i = 2; i < argv.length; i += 2) {
    const v = argv[i + 1];
    switch (argv[i]) {
      case '--root': o.root = path.resolve(v); break;
      case '--page': o.page = v; break;
      case '--screenshot': o.screenshot = v; break;
      case '--wait-ms': o.waitMs = Number(v); break;
      default: throw new Error('unknown option ' + argv[i]);
    }
  }
  if (!o.root || !o.page) throw new Error('give --root and --page');
  return o;
}

// Serves the folder read-only, as the disc's file system would give its files.
function serve(root) {
  const server = http.createServer((req, res) => {
    const rel = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(root, path.normalize(rel));
    if (!file.startsWith(root + path.sep)) { res.writeHead(403); res.end(); return; }
    fs.readFile(file, (err, data) => {
      if (err) { res.writeHead(404); res.end(); return; }
      res.writeHead(200, { 'Content-Type': types[path.extname(file).toLowerCase()] || 'application/octet-stream' });
      res.end(data);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function main() {
  const o = options(process.argv);
  const result = { loaded: false, width: 0, height: 0, frames: 0, errors: [], missing: [], log: [], failure: '' };
  const server = await serve(o.root);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pictavo-disc-chromium-'));
  const browser = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath, headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run',
           '--disable-background-networking', '--disable-component-update',
           '--autoplay-policy=no-user-gesture-required'],
    viewport: { width: 800, height: 600 },
  });
  try {
    const page = await browser.newPage();
    page.on('console', (m) => {
      result.log.push(`${m.type()}: ${m.text()}`);
      // The browser's own request for /favicon.ico is the one 404 a disc may cause.
      if (m.type() === 'error' && !m.text().startsWith('Failed to load resource')) result.errors.push(m.text());
    });
    page.on('pageerror', (e) => result.errors.push(String(e)));
    page.on('response', (r) => { if (r.status() >= 400) result.missing.push(r.url()); });
    page.on('requestfailed', (r) => result.missing.push(r.url()));
    const base = `http://127.0.0.1:${server.address().port}/`;
    await page.goto(base + encodeURI(o.page), { waitUntil: 'load' });
    const deadline = Date.now() + 120000;
    while (Date.now() < deadline) {
      const meta = await page.evaluate(() => {
        const p = document.querySelector('ruffle-player, ruffle-object, ruffle-embed');
        if (!p) return null;
        const api = typeof p.ruffle === 'function' ? p.ruffle() : p;
        const m = api && api.metadata;
        return m ? { width: m.width, height: m.height, frames: m.numFrames } : null;
      }).catch(() => null);
      if (meta) {
        Object.assign(result, meta, { loaded: true });
        break;
      }
      await sleep(100);
    }
    if (!result.loaded) {
      result.failure = 'the player did not load the movie';
    } else {
      await sleep(o.waitMs);
      if (o.screenshot) await page.screenshot({ path: o.screenshot });
    }
  } catch (e) {
    result.failure = String(e.message || e);
  } finally {
    await browser.close().catch(() => {});
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  process.stdout.write(JSON.stringify(result) + '\n');
}

main().catch((e) => {
  process.stdout.write(JSON.stringify({ loaded: false, failure: String(e.message || e) }) + '\n');
  process.exit(1);
});
