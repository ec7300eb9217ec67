'use strict';
// What the browser tests share: their command-line options, and Chromium through npm
// playwright-core, skipped (exit 77) where either is not installed, except in CI.

const fs = require('fs');
const { spawn, execFileSync } = require('child_process');

const SKIP = 77;

// The value after `name` on the command line, or `def`.
function arg(name, def) {
    const args = process.argv.slice(2);
    const i = args.indexOf(name);
    return i >= 0 ? args[i + 1] : def;
}

function flag(name) {
    return process.argv.slice(2).includes(name);
}

function skipOrFail(message) {
    if (process.env.CI === 'true') {
        console.error('FAIL: ' + message);
        process.exit(1);
    }
    console.log('SKIP: ' + message + ' (run scripts/setup)');
    process.exit(SKIP);
}

// { chromium, chromiumPath }: Playwright's Chromium driver and Debian's browser.
function loadChromium() {
    const chromiumPath = process.env.MORVANE_CHROMIUM || '/usr/bin/chromium';
    let chromium;
    try {
        ({ chromium } = require('playwright-core'));
    } catch (e) {
        skipOrFail('npm package playwright-core is not installed');
    }
    if (!fs.existsSync(chromiumPath)) skipOrFail(chromiumPath + ' is not installed');
    return { chromium, chromiumPath };
}

// Options every test's browser starts with (Playwright adds a fresh --user-data-dir).
const BROWSER_ARGS = ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'];

// A 640×480 grey video of a few frames showing the QR code of `text`, drawn from
// qrencode's text picture (two characters a module), 6 pixels a module, centred where
// the camera screen looks.
function writeY4m(file, text) {
    const rows = execFileSync('qrencode', ['-t', 'ASCII', '-m', '2', text], { encoding: 'utf8' })
        .split('\n').filter((l) => l.length > 0);
    const modules = rows.map((l) => Array.from({ length: l.length / 2 }, (_, i) => l[2 * i] === '#'));
    const W = 640, H = 480, scale = 6;
    const size = modules.length * scale;
    const x0 = 400 - size / 2, y0 = 293 - size / 2;
    const luma = Buffer.alloc(W * H, 235);
    modules.forEach((row, my) => row.forEach((dark, mx) => {
        if (!dark) return;
        for (let y = 0; y < scale; y++)
            luma.fill(16, (y0 + my * scale + y) * W + x0 + mx * scale, (y0 + my * scale + y) * W + x0 + (mx + 1) * scale);
    }));
    const chroma = Buffer.alloc((W / 2) * (H / 2) * 2, 128);
    const parts = [Buffer.from('YUV4MPEG2 W640 H480 F10:1 Ip A1:1 C420jpeg\n')];
    for (let i = 0; i < 10; i++) parts.push(Buffer.from('FRAME\n'), luma, chroma);
    fs.writeFileSync(file, Buffer.concat(parts));
}

// Starts `cli shell` on a fresh home (with `env` added to the environment); resolves with
// the child and its first JSON line (the address).
function startShell(cli, home, env) {
    return new Promise((resolve, reject) => {
        const child = spawn(cli, ['--home', home, '--json', 'shell', '--no-browser'],
            { stdio: ['ignore', 'pipe', 'inherit'], env: Object.assign({}, process.env, env || {}) });
        let out = '';
        child.stdout.on('data', (d) => {
            out += d;
            const line = out.split('\n')[0];
            if (out.includes('\n')) resolve({ child, ...JSON.parse(line) });
        });
        child.on('exit', (code) => reject(new Error('the shell ended with ' + code + ': ' + out)));
    });
}

// Headless Chromium whose fake camera films `video` (a .y4m file), camera use allowed;
// its fake microphone hears `sound` (a .wav file) where one is given.
function launchFilming(chromium, chromiumPath, video, sound) {
    const hearing = sound ? ['--use-file-for-fake-audio-capture=' + sound] : [];
    return chromium.launch({
        executablePath: chromiumPath,
        headless: true,
        args: BROWSER_ARGS.concat(['--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream',
            '--use-file-for-fake-video-capture=' + video], hearing),
    });
}

// Stops child processes (the shell, a service) and, once they have ended, removes the
// test's scratch folder.
async function stopAndRemove(children, work) {
    await Promise.all(children.map((child) => new Promise((resolve) => {
        if (child.exitCode !== null || child.signalCode !== null) return resolve();
        const timer = setTimeout(resolve, 5000);
        child.once('exit', () => { clearTimeout(timer); resolve(); });
        child.kill('SIGTERM');
    })));
    fs.rmSync(work, { recursive: true, force: true });
}

// Ends a test with its closing line: "1 passed, 0 failed", or the problems and "0 passed, 1 failed".
function report(problems) {
    if (problems.length) console.error(problems.join('\n'));
    console.log(problems.length ? '0 passed, 1 failed' : '1 passed, 0 failed');
    process.exit(problems.length ? 1 : 0);
}

module.exports = { arg, flag, skipOrFail, loadChromium, BROWSER_ARGS, writeY4m, startShell, launchFilming, stopAndRemove,
    report };
