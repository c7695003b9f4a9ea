#!/usr/bin/env node
// Plays SWF movies in Ruffle inside headless Chromium and reports what they did: their trace
// lines, the player's errors, screenshots at given times and clicks at stage coordinates.
// Times count from Ruffle's "Loaded SWF" log line, not from page load.
//
// One movie (or the page that plays it, opened from its file):
//   node play.mjs --swf movie.swf | --page page.html [--time-ms 1000] [--until-trace TEXT]
//                 [--screenshot-at MS:PATH]... [--click-at MS:X,Y]... [--json]
// Many movies in one browser (a JSON array of jobs, results written as a JSON array):
//   node play.mjs --jobs jobs.json [--out results.json] [--parallel N]
// A job is {"swf": path, "folder": path (optional: serve the movie with the files beside it),
// "timeMs": n, "untilTrace": text, "screenshots": [{"atMs": n,
// "path": p, "afterTrace": prefix}], "clicks": [{"atMs": n, "x": x, "y": y, "afterTrace":
// prefix}], "flashVars": {name: value}}; a result is {"swf", "loaded", "traces": [...],
// "errors": [...], "log": [...], "screenshots": [{"atMs", "path", "ok", "lateMs" (how long
// after its moment it was started), "tookMs"}], "failure": text}.
// With "afterTrace", atMs counts from the first trace line that starts with the prefix
// instead of from the load, so a busy machine cannot shift the moment against the movie's
// own clock; the event is dropped (a screenshot with ok false) when that line never comes.
// A job with "page": path (instead of "swf") opens that HTML page by its file:// address, as
// a recipient double-clicking it would: nothing is served and nothing is added to the page;
// the page loads its own player (its address gets "?trace" so the movie's trace output reaches
// the console). Every console error of the page, page error, failed load and request for
// anything but a file:// address is reported in "errors"; screenshots show the first player
// element of the page.

import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const ruffleDir = path.join(here, 'node_modules', '@ruffle-rs', 'ruffle');
const chromiumPath = process.env.PICTAVO_CHROMIUM || '/usr/bin/chromium';

const mimeTypes = {
  '.js': 'application/javascript',
  '.wasm': 'application/wasm',
  '.map': 'application/json',
  '.html': 'text/html; charset=utf-8',
  '.swf': 'application/x-shockwave-flash',
  '.xml': 'text/xml; charset=utf-8',
  '.jpg': 'image/jpeg',
  '.jpeg': 'image/jpeg',
  '.png': 'image/png',
  '.gif': 'image/gif',
  '.mp3': 'audio/mpeg',
  '.css': 'text/css',
};

// ---- SWF header: the stage size in pixels ----
function stageSize(bytes) {
  const signature = bytes.subarray(0, 3).toString('latin1');
  let body;
  if (signature === 'FWS') body = bytes.subarray(8);
  else if (signature === 'CWS') body = zlib.inflateSync(bytes.subarray(8));
  else throw new Error('not a SWF file (signature ' + JSON.stringify(signature) + ')');
  const nbits = body[0] >> 3;
  const read = (index) => {
    let value = 0;
    for (let i = 0; i < nbits; i++) {
      const bit = 5 + index * nbits + i;
      value = (value << 1) | ((body[bit >> 3] >> (7 - (bit & 7))) & 1);
    }
    if (nbits > 0 && value & (1 << (nbits - 1))) value -= 1 << nbits;  // signed
    return value;
  };
  const width = Math.round((read(1) - read(0)) / 20);
  const height = Math.round((read(3) - read(2)) / 20);
  return { width: Math.max(width, 1), height: Math.max(height, 1) };
}

// ---- the local server: the page, Ruffle's files and the movies of this run ----
// A file below a job's folder, or null when the path would leave it.
function folderFile(root, rel) {
  const file = path.resolve(root, '.' + path.sep + decodeURIComponent(rel));
  return file.startsWith(path.resolve(root) + path.sep) ? file : null;
}

function startServer(movies, folders) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const send = (status, type, data) => {
      // Ruffle's files may be cached so that later pages reuse the compiled WebAssembly.
      const cache = url.pathname.startsWith('/ruffle/') ? 'max-age=3600' : 'no-store';
      res.writeHead(status, { 'Content-Type': type, 'Cache-Control': cache });
      res.end(data);
    };
    if (url.pathname === '/favicon.ico') return send(204, 'image/x-icon', '');
    if (url.pathname === '/play.html') {
      return send(200, mimeTypes['.html'], pageHtml());
    }
    if (url.pathname === '/movie/warmup.swf') return send(200, mimeTypes['.swf'], warmupSwf());
    const shown = url.pathname.match(/^\/show\/(\d+)\/(.+)$/);
    if (shown) {
      const root = folders.get(Number(shown[1]));
      const file = root && folderFile(root, shown[2]);
      if (!file) return send(404, 'text/plain', 'no such file');
      return fs.readFile(file, (err, data) =>
        err ? send(404, 'text/plain', 'not found')
            : send(200, mimeTypes[path.extname(file).toLowerCase()] || 'application/octet-stream', data));
    }
    const movie = url.pathname.match(/^\/movie\/(\d+)\.swf$/);
    if (movie) {
      const file = movies.get(Number(movie[1]));
      if (!file) return send(404, 'text/plain', 'no such movie');
      return fs.readFile(file, (err, data) =>
        err ? send(404, 'text/plain', 'unreadable') : send(200, mimeTypes['.swf'], data));
    }
    if (url.pathname.startsWith('/ruffle/')) {
      const name = path.basename(url.pathname);  // flat folder: no sub-paths
      const file = path.join(ruffleDir, name);
      return fs.readFile(file, (err, data) =>
        err ? send(404, 'text/plain', 'not found')
            : send(200, mimeTypes[path.extname(name)] || 'application/octet-stream', data));
    }
    send(404, 'text/plain', 'not found');
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => resolve(server));
  });
}

// The smallest movie: a 1x1 stage and one empty frame. Each page plays it first, so Ruffle's
// WebAssembly is compiled before any timed movie starts.
function warmupSwf() {
  const body = Buffer.from([
    0x50, 0x00, 0x0a, 0x00, 0x00, 0xa0,  // RECT 0..20 twips by 0..20 twips (10 bits each)
    0x00, 0x0c, 0x01, 0x00,                    // 12 fps, 1 frame
    0x40, 0x00, 0x00, 0x00,                    // ShowFrame, End
  ]);
  const header = Buffer.from([0x46, 0x57, 0x53, 6, 0, 0, 0, 0]);
  header.writeUInt32LE(8 + body.length, 4);
  return Buffer.concat([header, body]);
}

function pageHtml() {
  return `<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>player</title>
<style>html,body{margin:0;padding:0;background:#808080}#stage{position:absolute;left:0;top:0}</style>
<script>
window.RufflePlayer = window.RufflePlayer || {};
window.RufflePlayer.config = {
  publicPath: '/ruffle/', polyfills: false, autoplay: 'on', unmuteOverlay: 'hidden',
  splashScreen: false, letterbox: 'off', logLevel: 'info', warnOnUnsupportedContent: false,
  contextMenu: 'off', showSwfDownload: false, openUrlMode: 'deny', allowNetworking: 'all',
  preferredRenderer: 'canvas', maxExecutionDuration: 15,
};
</script>
<script src="/ruffle/ruffle.js"></script>
</head><body><div id="stage"></div>
<script>
function stopMovie() {
  const player = document.getElementById('player');
  if (player) player.remove();
}
function startMovie(url, width, height, parameters, base) {
  stopMovie();
  const player = window.RufflePlayer.newest().createPlayer();
  player.id = 'player';
  player.style.width = width + 'px';
  player.style.height = height + 'px';
  player.style.display = 'block';
  document.getElementById('stage').appendChild(player);
  const options = { url, parameters };
  // Relative loads of a movie served from a folder resolve against that folder, as they do
  // against the page that sits beside the movie in a published show.
  if (base) options.base = base;
  player.load(options).catch((e) => console.error('PLAYER LOAD FAILED: ' + e));
}
</script></body></html>`;
}

// ---- one movie in one page ----
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Ruffle's logger writes "%cLEVEL%c source:line%c message" followed by three CSS strings.
// trace() output comes from its log adapter at INFO level; errors and warnings of the
// ActionScript runtime come from core/src/avm1.
const logLine = /^%c(\w+)%c (\S+)%c ([\s\S]*?) color: [^;]*; background: #444 color: gray; font-style: italic color: inherit$/;

function classify(type, text, result) {
  const m = text.match(logLine);
  if (!m) {
    result.log.push(`${type}: ${text}`);
    if (type === 'error') result.errors.push(text);
    return 'other';
  }
  const [, level, source, message] = m;
  result.log.push(`${level} ${source} ${message}`);
  if (level === 'INFO' && source.startsWith('web/src/log_adapter.rs')) {
    result.traces.push(message);
    return 'trace';
  }
  if ((level === 'ERROR' || level === 'WARN') && source.includes('avm1')) {
    result.errors.push(message);
  } else if (level === 'ERROR') {
    result.errors.push(`${source}: ${message}`);
  }
  return 'other';
}

// Ruffle's panic hook prints the panic as a console error ("panicked at file:line:col:" and
// its message); every later load in the page then fails with "Ruffle is panicking!". (A
// movie's trace() output is a console log line, so a movie cannot fake one.)
const isPanic = (text) => /panicked at |Ruffle is panicking/.test(text);
const isPanicLine = (msg) => msg.type() === 'error' && isPanic(msg.text());

// `watch`, given by a worker for its page, learns which movie the page plays and when that
// movie is being stopped.
async function playOne(page, id, job, size, opener, watch) {
  const result = {
    swf: job.swf, loaded: false, traces: [], errors: [], log: [], screenshots: [], failure: '',
  };
  if (watch) watch.owner = result;
  if (!opener) {
    await page.setViewportSize({ width: Math.max(size.width, 16), height: Math.max(size.height, 16) });
  }
  let loadedAt = 0;
  let untilSeen = false;
  // Trace prefixes that events are timed from, and when each was first seen (0: not yet).
  const anchors = new Map();
  for (const e of [...(job.screenshots || []), ...(job.clicks || [])]) {
    if (e.afterTrace !== undefined) anchors.set(e.afterTrace, 0);
  }
  let wake = null;
  // Resolves after `ms` or at the next console line, whichever comes first.
  const nextLineOr = (ms) => new Promise((resolve) => {
    const timer = setTimeout(() => { wake = null; resolve(); }, ms);
    wake = () => { clearTimeout(timer); wake = null; resolve(); };
  });
  const onConsole = (msg) => {
    const text = msg.text();
    // A worker's page watch reports panics, whenever they come.
    if (watch && isPanicLine(msg)) return;
    if (untilSeen) return;  // nothing else after the awaited line is reported
    if (!loadedAt && /Loaded SWF/.test(text)) {
      loadedAt = Date.now();
      result.loaded = true;
    }
    const kind = classify(msg.type(), text, result);
    if (kind === 'trace') {
      const line = result.traces.at(-1);
      for (const prefix of anchors.keys()) {
        if (!anchors.get(prefix) && line.startsWith(prefix)) anchors.set(prefix, Date.now());
      }
      if (job.untilTrace !== undefined && line === job.untilTrace) untilSeen = true;
    }
    if (wake) wake();
  };
  const onPageError = (err) => result.errors.push('page error: ' + err.message);
  page.on('console', onConsole);
  page.on('pageerror', onPageError);
  try {
    if (opener) {
      await opener(result);
    } else {
      const movieUrl = job.folder
        ? `/show/${id}/` + path.relative(job.folder, path.resolve(job.swf)).split(path.sep).map(encodeURIComponent).join('/')
        : `/movie/${id}.swf`;
      await page.evaluate(([url, w, h, vars, base]) => startMovie(url, w, h, vars, base),
                          [movieUrl, size.width, size.height, job.flashVars || {},
                           job.folder ? `/show/${id}/` : '']);
    }
    const loadDeadline = Date.now() + (job.loadTimeoutMs || 30000);
    while (!loadedAt && Date.now() < loadDeadline) {
      await nextLineOr(Math.min(250, loadDeadline - Date.now()));
    }
    if (!loadedAt) {
      result.failure = 'the movie did not load (no "Loaded SWF" line)';
      return result;
    }
    const player = opener
      ? await page.waitForSelector(playerElements, { timeout: 10000 })
      : await page.$('#player');
    const box = await player.boundingBox();
    const pending = [
      ...(job.screenshots || []).map((s) => ({ at: s.atMs, after: s.afterTrace, kind: 'shot', shot: s })),
      ...(job.clicks || []).map((c) => ({ at: c.atMs, after: c.afterTrace, kind: 'click', click: c })),
    ];
    const end = loadedAt + (job.timeMs ?? 1000);
    // When an event is due, or undefined while its trace has not come yet.
    const dueAt = (e) => {
      if (e.after === undefined) return loadedAt + e.at;
      const seen = anchors.get(e.after);
      return seen ? seen + e.at : undefined;
    };
    while (pending.length > 0) {
      let best = -1;
      let bestDue = Infinity;
      pending.forEach((e, i) => {
        const due = dueAt(e);
        // Clicks before screenshots of the same moment.
        if (due !== undefined && (due < bestDue || (due === bestDue && e.kind === 'click'))) {
          best = i;
          bestDue = due;
        }
      });
      if (best < 0) {
        // Only events whose trace has not come: wait for it while the movie plays.
        if (untilSeen || Date.now() >= end) break;
        await nextLineOr(Math.max(1, end - Date.now()));
        continue;
      }
      if (bestDue > Date.now()) {
        // Wake on every console line too, in case it is an awaited trace.
        await nextLineOr(Math.max(1, bestDue - Date.now()));
        continue;
      }
      const [event] = pending.splice(best, 1);
      if (event.kind === 'click') {
        await page.mouse.click(box.x + event.click.x, box.y + event.click.y);
      } else {
        const entry = { atMs: event.shot.atMs, path: event.shot.path, ok: false };
        const started = Date.now();
        try {
          // A starved browser can take many seconds for one picture.
          await player.screenshot({ path: event.shot.path, animations: 'allow', timeout: 60000 });
          entry.ok = true;
          // How late the picture may be against the moment asked for.
          entry.lateMs = started - bestDue;
          entry.tookMs = Date.now() - started;
        } catch (e) {
          entry.error = String(e.message || e);
        }
        result.screenshots.push(entry);
      }
    }
    // Screenshots whose trace never came are reported as not taken.
    for (const e of pending) {
      if (e.kind !== 'shot') continue;
      const why = `the trace "${e.after}" never came`;
      result.screenshots.push({ atMs: e.at, path: e.shot.path, ok: false, error: why });
    }
    while (!untilSeen && Date.now() < end) {
      await nextLineOr(Math.max(1, end - Date.now()));
    }
  } catch (e) {
    result.failure = String(e.message || e);
  } finally {
    if (watch) watch.stopping = true;
    if (!opener) await page.evaluate(() => stopMovie()).catch(() => {});
    page.off('console', onConsole);
    page.off('pageerror', onPageError);
    if (!opener) await settle(page);
    if (watch) {
      watch.owner = null;
      watch.stopping = false;
    }
  }
  return result;
}

// The elements the web player puts in a page for its object, embed or own player.
const playerElements = 'ruffle-object, ruffle-embed, ruffle-player';

// A page opened from its file, as a recipient opens it: no server, nothing added.
async function playPage(browser, job) {
  const page = await browser.newPage();
  await page.setViewportSize({ width: job.width || 1000, height: job.height || 760 });
  const opener = async (result) => {
    page.on('requestfailed', (r) => result.errors.push(`failed load: ${r.url()} ${r.failure()?.errorText || ''}`));
    page.on('request', (r) => {
      if (!r.url().startsWith('file:') && !r.url().startsWith('data:') && !r.url().startsWith('blob:')) {
        result.errors.push('network request: ' + r.url());
      }
    });
    const url = pathToFileURL(path.resolve(job.page));
    url.search = 'trace';
    await page.goto(url.href, { waitUntil: 'load' });
    // The page starts its movie itself: nothing that takes time (such as a first screenshot)
    // may come between here and the timed events, or they would start late.
    await page.waitForSelector(playerElements, { timeout: 60000 }).catch(() => {});
  };
  try {
    return await playOne(page, 'page', { loadTimeoutMs: 120000, ...job }, null, opener);
  } finally {
    await page.close().catch(() => {});
  }
}

// Lines a stopped movie still causes (a late 404 of a load it started) must not be counted
// against the next movie: wait until the page has been quiet for a moment.
async function settle(page, quietMs = 300, maxMs = 3000) {
  let last = Date.now();
  const onLine = () => { last = Date.now(); };
  page.on('console', onLine);
  page.on('pageerror', onLine);
  const start = Date.now();
  while (Date.now() - last < quietMs && Date.now() - start < maxMs) await sleep(50);
  page.off('console', onLine);
  page.off('pageerror', onLine);
}

async function playAll(jobs, parallel) {
  const movies = new Map();
  const folders = new Map();
  const sizes = [];
  jobs.forEach((job, i) => {
    if (job.page) {
      sizes[i] = {};
      return;
    }
    movies.set(i, path.resolve(job.swf));
    if (job.folder) folders.set(i, path.resolve(job.folder));
    try {
      sizes[i] = stageSize(fs.readFileSync(job.swf));
    } catch (e) {
      sizes[i] = { error: String(e.message || e) };
    }
  });
  // Pages need no server: they are opened from their files.
  const server = movies.size > 0 ? await startServer(movies, folders) : null;
  const baseUrl = server ? `http://127.0.0.1:${server.address().port}` : '';
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pictavo-chromium-'));
  const browser = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    args: [
      '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--autoplay-policy=no-user-gesture-required',
    ],
    viewport: { width: 800, height: 600 },
  });
  const results = new Array(jobs.length);
  try {
    let next = 0;
    // Each worker keeps one page, so Ruffle's WebAssembly is loaded once per worker.
    const movieJobs = jobs.filter((job) => !job.page).length;
    const worker = async () => {
      if (next >= jobs.length || movieJobs === 0) return;
      let page = null;
      // A panic leaves Ruffle unusable for the rest of its page: every later movie there fails
      // to load with "Ruffle is panicking!", so the next movie gets a new page. A panic while
      // a movie plays, before or after its awaited trace, is that movie's error; one while the
      // player is being taken out of the page is the player's own and only logged.
      const watch = { owner: null, stopping: false, panicked: false };
      const openPage = async () => {
        page = await browser.newPage();
        watch.panicked = false;
        page.on('console', (msg) => {
          if (!isPanicLine(msg)) return;
          watch.panicked = true;
          const owner = watch.owner;
          if (!owner) return;
          owner.log.push((watch.stopping ? 'panic while the player was removed: ' : 'panic: ') + msg.text());
          if (!watch.stopping && !owner.errors.some(isPanic)) owner.errors.push('Ruffle panicked: ' + msg.text());
        });
        await page.goto(`${baseUrl}/play.html`, { waitUntil: 'load' });
        const warm = await playOne(page, 'warmup', { swf: 'warmup', timeMs: 0, loadTimeoutMs: 180000 },
                                   { width: 1, height: 1 });
        if (!warm.loaded || watch.panicked) {
          await page.close().catch(() => {});
          throw new Error('Ruffle did not start: ' + (warm.failure || '') + ' ' + warm.log.join(' | '));
        }
        // A page's first screenshot takes a second or more; take it here, so that it does not
        // push a movie's first timed screenshots late.
        await page.screenshot({ timeout: 30000 }).catch(() => {});
      };
      await openPage();
      while (next < jobs.length) {
        const i = next++;
        if (jobs[i].page) continue;
        if (sizes[i].error) {
          results[i] = { swf: jobs[i].swf, loaded: false, traces: [], errors: [], log: [],
                         screenshots: [], failure: sizes[i].error };
          continue;
        }
        if (watch.panicked) {
          await page.close().catch(() => {});
          await openPage();
        }
        results[i] = await playOne(page, i, jobs[i], sizes[i], null, watch);
      }
      await page.close().catch(() => {});
    };
    const workers = Math.max(1, Math.min(parallel, movieJobs));
    await Promise.all(Array.from({ length: workers }, worker));
    // Pages one after the other, each in a page of its own.
    for (let i = 0; i < jobs.length; i++) {
      if (jobs[i].page) results[i] = await playPage(browser, jobs[i]);
    }
  } finally {
    await browser.close().catch(() => {});
    if (server) server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  return results;
}

// ---- command line ----
function parseArgs(argv) {
  const opts = { screenshots: [], clicks: [], parallel: 1, json: false };
  const value = (i) => {
    if (i + 1 >= argv.length) throw new Error(`${argv[i]} needs a value`);
    return argv[i + 1];
  };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    switch (a) {
      case '--swf': opts.swf = value(i++); break;
      case '--page': opts.page = value(i++); break;
      case '--time-ms': opts.timeMs = Number(value(i++)); break;
      case '--until-trace': opts.untilTrace = value(i++); break;
      case '--jobs': opts.jobs = value(i++); break;
      case '--out': opts.out = value(i++); break;
      case '--parallel': opts.parallel = Number(value(i++)); break;
      case '--json': opts.json = true; break;
      case '--screenshot-at': {
        const m = value(i++).match(/^(\d+):(.+)$/);
        if (!m) throw new Error('--screenshot-at wants MS:PATH');
        opts.screenshots.push({ atMs: Number(m[1]), path: m[2] });
        break;
      }
      case '--click-at': {
        const m = value(i++).match(/^(\d+):(-?\d+(?:\.\d+)?),(-?\d+(?:\.\d+)?)$/);
        if (!m) throw new Error('--click-at wants MS:X,Y');
        opts.clicks.push({ atMs: Number(m[1]), x: Number(m[2]), y: Number(m[3]) });
        break;
      }
      default: throw new Error(`unknown argument ${a}`);
    }
  }
  if ([opts.swf, opts.jobs, opts.page].filter(Boolean).length !== 1) {
    throw new Error('give one of --swf, --page or --jobs');
  }
  return opts;
}

async function main() {
  let opts;
  try {
    opts = parseArgs(process.argv.slice(2));
  } catch (e) {
    console.error(`play.mjs: ${e.message}`);
    process.exit(2);
  }
  if (opts.jobs) {
    const jobs = JSON.parse(fs.readFileSync(opts.jobs, 'utf8'));
    const results = await playAll(jobs, opts.parallel);
    const text = JSON.stringify(results, null, 1);
    if (opts.out) fs.writeFileSync(opts.out, text);
    else process.stdout.write(text + '\n');
    return;
  }
  const job = { swf: opts.swf, page: opts.page, timeMs: opts.timeMs, untilTrace: opts.untilTrace,
                screenshots: opts.screenshots, clicks: opts.clicks };
  const [result] = await playAll([job], 1);
  if (opts.json) {
    process.stdout.write(JSON.stringify(result, null, 1) + '\n');
  } else {
    for (const line of result.traces) process.stdout.write(line + '\n');
    for (const line of result.errors) process.stderr.write('error: ' + line + '\n');
    if (result.failure) process.stderr.write('failure: ' + result.failure + '\n');
  }
  if (result.failure) process.exitCode = 1;
}

main().catch((e) => {
  console.error(`play.mjs: ${e.stack || e}`);
  process.exit(1);
});
